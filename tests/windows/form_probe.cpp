// form_probe.exe: reads the running window of zentavir.exe from outside, as a person's eyes
// would, for the window's test (window_test.py): the controls' texts (WM_GETTEXT, which the
// system carries between processes), where they stand, the selection, which has the focus,
// and the error box. Everything it prints is UTF-8, one fact a line.
//
//     form_probe wait-form MS          the form is there (exit 1 after MS milliseconds)
//     form_probe texts                 caption, then "ID<TAB>text" for each control
//     form_probe wait-text ID TEXT MS  the control's text contains TEXT
//     form_probe layout                "ID<TAB>left top width height" in the form's client area
//     form_probe selection ID          "start end" of the control's selection
//     form_probe focus                 the ID of the control with the keyboard focus
//     form_probe center ID             "x y": the middle of the control on the screen
//     form_probe wait-error-box MS     the error box: its caption, then its text
//     form_probe no-error-box          exit 1 when an error box is open
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

constexpr int kControls[] = {101, 102, 103, 104, 105};  // Button1, Memo1, Edit1, Memo2, Memo3

void PrintUtf8(const std::wstring& text) {
    std::string bytes(static_cast<std::size_t>(text.size()) * 4 + 1, '\0');
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                            static_cast<int>(bytes.size()), nullptr, nullptr);
    bytes.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    // Line ends inside a text would break the one-fact-a-line output: shown as \n.
    std::string shown;
    for (const char c : bytes) {
        if (c == '\r') continue;
        if (c == '\n') {
            shown += "\\n";
        } else {
            shown += c;
        }
    }
    std::fwrite(shown.data(), 1, shown.size(), stdout);
}

std::wstring Utf8ToWide(const char* text) {
    std::wstring wide(std::strlen(text) + 1, L'\0');
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), static_cast<int>(wide.size()));
    wide.resize(size > 0 ? static_cast<std::size_t>(size - 1) : 0);
    return wide;
}

std::wstring TextOf(HWND window) {
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT got = SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                     reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(got));
    return text;
}

HWND Form() { return FindWindowW(L"TForm1", nullptr); }

template <typename Found>
bool WaitFor(int ms, Found found) {
    const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(ms);
    while (true) {
        if (found()) return true;
        if (GetTickCount64() >= until) return false;
        Sleep(50);
    }
}

// The message box of the form's process: a dialog (class #32770) owned by the form.
HWND ErrorBox() {
    const HWND form = Form();
    if (form == nullptr) return nullptr;
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            wchar_t name[16]{};
            GetClassNameW(window, name, 16);
            auto* found = reinterpret_cast<HWND*>(data);
            if (std::wcscmp(name, L"#32770") == 0 && IsWindowVisible(window)) {
                *found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    if (found == nullptr) return nullptr;
    DWORD form_process = 0, box_process = 0;
    GetWindowThreadProcessId(form, &form_process);
    GetWindowThreadProcessId(found, &box_process);
    return form_process == box_process ? found : nullptr;
}

int Usage() {
    std::fputs(
        "usage: form_probe wait-form MS | texts | wait-text ID TEXT MS | layout | "
        "selection ID | focus | center ID | wait-error-box MS | no-error-box\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string verb = argv[1];
    if (verb == "wait-form" && argc == 3) {
        return WaitFor(std::atoi(argv[2]), [] { return Form() != nullptr; }) ? 0 : 1;
    }
    const HWND form = Form();
    if (form == nullptr) {
        std::fputs("form_probe: no window of class TForm1\n", stderr);
        return 1;
    }
    if (verb == "texts" && argc == 2) {
        PrintUtf8(TextOf(form));
        std::fputc('\n', stdout);
        for (const int id : kControls) {
            std::printf("%d\t", id);
            PrintUtf8(TextOf(GetDlgItem(form, id)));
            std::fputc('\n', stdout);
        }
        return 0;
    }
    if (verb == "wait-text" && argc == 5) {
        const HWND control = GetDlgItem(form, std::atoi(argv[2]));
        const std::wstring wanted = Utf8ToWide(argv[3]);
        const bool found = WaitFor(
            std::atoi(argv[4]), [&] { return TextOf(control).find(wanted) != std::wstring::npos; });
        if (!found) {
            PrintUtf8(TextOf(control));
            std::fputc('\n', stdout);
        }
        return found ? 0 : 1;
    }
    if (verb == "layout" && argc == 2) {
        for (const int id : kControls) {
            RECT bounds{};
            GetWindowRect(GetDlgItem(form, id), &bounds);
            MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT*>(&bounds), 2);
            std::printf("%d\t%ld %ld %ld %ld\n", id, bounds.left, bounds.top,
                        bounds.right - bounds.left, bounds.bottom - bounds.top);
        }
        return 0;
    }
    if (verb == "center" && argc == 3) {
        RECT bounds{};
        GetWindowRect(GetDlgItem(form, std::atoi(argv[2])), &bounds);
        std::printf("%ld %ld\n", (bounds.left + bounds.right) / 2,
                    (bounds.top + bounds.bottom) / 2);
        return 0;
    }
    if (verb == "selection" && argc == 3) {
        DWORD start = 0, end = 0;
        SendMessageW(GetDlgItem(form, std::atoi(argv[2])), EM_GETSEL,
                     reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        std::printf("%lu %lu\n", start, end);
        return 0;
    }
    if (verb == "focus" && argc == 2) {
        GUITHREADINFO thread{};
        thread.cbSize = sizeof thread;
        if (!GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &thread)) return 1;
        std::printf("%d\n", thread.hwndFocus != nullptr ? GetDlgCtrlID(thread.hwndFocus) : 0);
        return 0;
    }
    if (verb == "wait-error-box" && argc == 3) {
        HWND box = nullptr;
        if (!WaitFor(std::atoi(argv[2]), [&] { return (box = ErrorBox()) != nullptr; })) {
            return 1;
        }
        PrintUtf8(TextOf(box));
        std::fputc('\n', stdout);
        // The message: the box's static text (id 0xFFFF in the system's message box).
        PrintUtf8(TextOf(GetDlgItem(box, 0xFFFF)));
        std::fputc('\n', stdout);
        return 0;
    }
    if (verb == "no-error-box" && argc == 2) return ErrorBox() == nullptr ? 0 : 1;
    return Usage();
}
