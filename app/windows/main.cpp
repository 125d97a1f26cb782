// zentavir.exe: the window of Зентавир on Windows, of the system's own controls.

#include <windows.h>

#include <commctrl.h>

#include <exception>
#include <optional>

#include "app/press_hosts/press_hosts.h"
#include "app/windows/Unit1.h"
#include "app/windows/error_box.h"
#include "app/windows/window_arguments.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    if (const std::optional<int> exit_code = zentavir::AnswerWithoutWindow()) return *exit_code;
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    std::optional<zentavir::PressHosts> hosts;
    try {
        hosts = zentavir::PressHosts::FromEnvironment();
    } catch (const std::exception& error) {
        // A host variable that is not a host: say so instead of ending without a word.
        zentavir::ShowErrorBox(nullptr, error.what());
        return 1;
    }

    try {
        zentavir::TForm1 Form1(instance, [&hosts] { return hosts->ForPress(); });
        Form1.Show(show);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            // The dialog keys: Tab and Shift+Tab between the controls, Enter for the default
            // button, Space on the button.
            if (IsDialogMessageW(Form1.Handle(), &message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return static_cast<int>(message.wParam);
    } catch (const std::exception& error) {
        zentavir::ShowErrorBox(nullptr, error.what());
        return 1;
    }
}
