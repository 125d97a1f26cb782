/*
 * Looks through the command line for an option that is answered with text alone, and delivers that
 * text. AnswerWithoutWindow finds the option and passes UTF-8 to Say, which tries a redirected
 * output, then the parent's console, then a message box. An empty result tells the caller to go on
 * and open the window.
 */
#include "app/windows/window_arguments.h"

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <string_view>

#include "version/version.h"

namespace zentavir {
namespace {

constexpr std::string_view kUsage =
    R"(Usage: zentavir [--help | --version]

Opens the window of Зентавир: type a reaction, e.g. "K4Fe(CN)6+H2SO4+H2O=K2SO4+FeSO4+(NH4)2SO4+CO",
press "Уравнять", and the balanced equation appears. zentavir-cli does the same in a console.

Each press asks a balancing web service over HTTP. With neither variable below set, the window
runs our own balancing service inside its own process, on 127.0.0.1 at a port the system picks,
and needs no network and no other program.

Environment:
  ZENTAVIR_BALANCE_HOST  balancing service, host or host:port (a zentavir-service, e.g. in a lab)
  ZENTAVIR_HOME_HOST     home site visited first, host or host:port
  With either set, nothing is started inside the window; the other one is the same host.

Options:
  --help     print this text
  --version  print the name and version
)";

std::wstring Wide(std::string_view utf8) {
    // The first call only measures. With the length given explicitly, neither call counts or
    // writes a terminating NUL, so `size` is exactly the text's length.
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

// A program of the window's kind has no console of its own: the text goes where it can.
void Say(std::string_view utf8) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails for a handle that is not a console, which is how a pipe or file is told
    // apart; it gets the UTF-8 bytes unchanged.
    if (out != nullptr && out != INVALID_HANDLE_VALUE && !GetConsoleMode(out, &mode)) {
        DWORD written = 0;
        WriteFile(out, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
        return;
    }
    // This fails when the parent process has no console, as when started from the desktop.
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, 0, nullptr);
        const std::wstring wide = Wide(utf8);
        DWORD written = 0;
        WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        CloseHandle(console);
        FreeConsole();
        return;
    }
    MessageBoxW(nullptr, Wide(utf8).c_str(), L"zentavir", MB_OK | MB_ICONINFORMATION);
}

}  // namespace

std::optional<int> AnswerWithoutWindow() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::optional<int> answered;
    // Index 0 is the program's name. The first option recognised ends the loop, so "--version
    // --help" prints only the version.
    for (int i = 1; arguments != nullptr && i < count && !answered; ++i) {
        const std::wstring_view argument = arguments[i];
        if (argument == L"--") break;
        if (argument == L"--help" || argument == L"-h") {
            Say(kUsage);
            answered = 0;
        } else if (argument == L"--version") {
            Say("zentavir " + std::string(kVersion) + "\n");
            answered = 0;
        }
    }
    // The argument strings lie in this one block, so it is freed only after the loop has finished
    // with its views.
    LocalFree(arguments);
    return answered;
}

}  // namespace zentavir
