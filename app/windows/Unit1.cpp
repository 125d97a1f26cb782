#include "app/windows/Unit1.h"

#include <commctrl.h>

#include <exception>
#include <stdexcept>
#include <utility>

#include "app/placement/window_placement.h"
#include "app/windows/error_box.h"
#include "command/balance_command.h"
#include "text/wide_text.h"

namespace zentavir {
namespace {

// The window as designed, at 96 pixels per inch: its outer rectangle, frame included.
constexpr ScreenRect kDesigned{330, 374, 997, 437};
constexpr const wchar_t* kCaption = L"Зентавир v1.2b by Quorlan";

// The client area opens scrolled down by this much; the controls were placed as seen in that
// view. The page below reaches to the lowest control (Memo3), and across to the widest (Memo1).
constexpr int kInitialScroll = 97;
constexpr SIZE kPage{285 + 666, 591 + 49 + kInitialScroll};
// A line of the scroll bars' arrows.
constexpr int kScrollLine = 8;

// Posted to the window once it is shown, to ask for the hosts then.
constexpr UINT kReadyHosts = WM_APP + 1;

// One control of the form as designed: where it stands as the window opens, in client pixels.
struct ControlDesign {
    FormControl id;
    bool edit;  // an edit control, or else a button
    DWORD style;
    const wchar_t* text;
    RECT bounds;  // left, top, width, height
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kMemo = kChild | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL;

// In the tab order, which is the order of making them.
constexpr ControlDesign kControls[] = {
    {kButton1, false, kChild | BS_DEFPUSHBUTTON, L"Уравнять", {518, 334, 115, 39}},
    // Both scroll bars; no word wrap.
    {kMemo1,
     true,
     kMemo | ES_AUTOHSCROLL | WS_HSCROLL | WS_VSCROLL,
     L"Пример реакции: K4Fe(CN)6+H2SO4+H2O=K2SO4+FeSO4+(NH4)2SO4+CO",
     {285, 55, 666, 200}},
    {kEdit1, true, kChild | ES_AUTOHSCROLL, L"Введите реакцию сюда", {415, 276, 383, 28}},
    // No scroll bars; word wrap.
    {kMemo2, true, kMemo, L"Wait...", {156, 54, 113, 38}},
    {kMemo3,
     true,
     kMemo,
     L"Created by Quorlan. Alpha-tested by Telvik and Marrondo",
     {296, 591, 641, 49}},
};

/// The wait cursor for as long as it lives.
class WaitCursor {
  public:
    WaitCursor() : old_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(old_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

  private:
    HCURSOR old_;
};

int ScreenDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// The free area (without task bars) of the screen that holds `point`, or of the nearest one.
ScreenRect FreeAreaAround(POINT point) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &monitor)) return {};
    const RECT& work = monitor.rcWork;
    return {work.left, work.top, work.right - work.left, work.bottom - work.top};
}

void RegisterFormClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = procedure;
    form.hInstance = instance;
    // The program's icon is resource 1 (the resource script of the build).
    form.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXICON),
                                               GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    form.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The button face colour, all over the client area.
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = kFormClass;
    RegisterClassExW(&form);
}

}  // namespace

TForm1::TForm1(HINSTANCE instance, HostsForPress hosts)
    : hosts_(std::move(hosts)), dpi_(ScreenDpi()), font_(CreateFormFont(dpi_)) {
    RegisterFormClass(instance, &TForm1::WindowProcedure);
    const ScreenRect designed{Scaled(kDesigned.x), Scaled(kDesigned.y), Scaled(kDesigned.width),
                              Scaled(kDesigned.height)};
    const ScreenRect placed = PlaceWindow(designed, FreeAreaAround({designed.x, designed.y}));
    window_ = CreateWindowExW(
        0, kFormClass, kCaption, WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_CLIPCHILDREN,
        placed.x, placed.y, placed.width, placed.height, nullptr, nullptr, instance, this);
    if (window_ == nullptr) throw std::runtime_error("the window cannot be made");
    CreateControls(instance);
    scroll_.Attach(window_, {Scaled(kPage.cx), Scaled(kPage.cy)}, {0, Scaled(kInitialScroll)},
                   Scaled(kScrollLine));
}

TForm1::~TForm1() {
    if (window_ != nullptr) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

void TForm1::CreateControls(HINSTANCE instance) {
    for (const ControlDesign& design : kControls) {
        // Edit controls with the sunken edge of a form's boxes.
        const HWND control = CreateWindowExW(
            design.edit ? WS_EX_CLIENTEDGE : 0, design.edit ? WC_EDITW : WC_BUTTONW, design.text,
            design.style, Scaled(design.bounds.left), Scaled(design.bounds.top),
            Scaled(design.bounds.right), Scaled(design.bounds.bottom), window_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(design.id)), instance, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
        switch (design.id) {
            case kButton1:
                Button1 = control;
                break;
            case kMemo1:
                Memo1.Attach(control);
                break;
            case kEdit1:
                Edit1.Attach(control);
                break;
            case kMemo2:
                Memo2.Attach(control);
                break;
            case kMemo3:
                Memo3.Attach(control);
                break;
        }
        // The memos take as much as the program or the user puts in them; the reaction field
        // keeps the edit control's own limit of typed text (32767 characters).
        if (design.style & ES_MULTILINE) SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
    }
}

void TForm1::Show(int how) {
    ShowWindow(window_, how);
    UpdateWindow(window_);
    SetFocus(Button1);
    // Once the window is on the screen, so that an error box opens over it.
    PostMessageW(window_, kReadyHosts, 0, 0);
}

void TForm1::Button1Click() {
    try {
        const WaitCursor wait;
        RunBalanceCommand(PressBoxes{Edit1, Memo1, Memo2}, IdHTTP1, hosts_());
    } catch (const std::exception& error) {
        ShowErrorBox(window_, error.what());
    }
}

void TForm1::ReadyHosts() {
    try {
        const WaitCursor wait;
        hosts_();
    } catch (const std::exception& error) {
        ShowErrorBox(window_, error.what());
    }
}

void TForm1::MoveFocus(WPARAM wparam, LPARAM lparam) {
    // As a dialog does: lparam set, wparam is the control; otherwise wparam set is backwards.
    const HWND next = LOWORD(lparam) != 0
                          ? reinterpret_cast<HWND>(wparam)
                          : GetNextDlgTabItem(window_, GetFocus(), wparam != 0 ? TRUE : FALSE);
    if (next == nullptr) return;
    SetFocus(next);
    // The reaction field comes with its text selected, so that typing replaces it.
    if (next == Edit1.Control()) SendMessageW(next, EM_SETSEL, 0, -1);
}

LRESULT CALLBACK TForm1::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form == nullptr || form->window_ == nullptr) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    return form->OnMessage(message, wparam, lparam);
}

LRESULT TForm1::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
    if (scroll_.Handle(message, wparam, lparam)) return 0;
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wparam) == kButton1 && HIWORD(wparam) == BN_CLICKED) Button1Click();
            return 0;
        // The dialog keys (IsDialogMessage in the message loop) ask for these: Button1 is the
        // form's default button, so Enter in the reaction field presses it, and Tab moves on.
        case DM_GETDEFID:
            return MAKELRESULT(kButton1, DC_HASDEFID);
        case WM_NEXTDLGCTL:
            MoveFocus(wparam, lparam);
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wparam) == WA_INACTIVE) {
                const HWND focus = GetFocus();
                if (focus != nullptr && IsChild(window_, focus)) focus_ = focus;
            } else {
                SetFocus(focus_ != nullptr ? focus_ : Button1);
            }
            return 0;
        case kReadyHosts:
            ReadyHosts();
            return 0;
        case WM_DESTROY:
            window_ = nullptr;
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window_, message, wparam, lparam);
    }
}

}  // namespace zentavir
