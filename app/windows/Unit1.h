#pragma once

#include <windows.h>

#include <functional>

#include "app/windows/client_scroll.h"
#include "app/windows/edit_control_box.h"
#include "app/windows/form_font.h"
#include "client/http_client.h"
#include "client/service_hosts.h"

namespace zentavir {

/// The control identifiers of the form's components, for the dialog keys and for tests that
/// find a control in the running window (GetDlgItem). None is IDOK or IDCANCEL, so that Escape
/// presses nothing.
enum FormControl : int {
    kButton1 = 101,
    kMemo1 = 102,
    kEdit1 = 103,
    kMemo2 = 104,
    kMemo3 = 105,
};

/// The class name of the window, "TForm1", by which tests find it.
inline constexpr const wchar_t* kFormClass = L"TForm1";

/// The tool's one window, of the system's own controls (user32 and comctl32): the reaction
/// field, the button that balances it, the result, status and credits boxes, and the HTTP
/// client that the presses share. The same form as the Qt window of Linux, and the same press.
class TForm1 {
  public:
    /// Gives the hosts for each press; what it throws ends the press in the error box.
    using HostsForPress = std::function<ServiceHosts()>;

    /// The window as designed, not shown yet, asking `hosts` once as it opens (an error is
    /// shown in the error box over the open window) and again for each press.
    TForm1(HINSTANCE instance, HostsForPress hosts);
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    /// Shows the window (`how` as WinMain got it) with the keyboard focus on Button1.
    void Show(int how);
    /// The window's handle, for the message loop's dialog keys.
    HWND Handle() const { return window_; }

    // The form's components, in the order the form declares them.
    HWND Button1 = nullptr;
    EditControlBox Memo1;
    HttpClient IdHTTP1;
    EditControlBox Edit1{EditControlBox::Typing::kPlainNotation};
    EditControlBox Memo2;
    EditControlBox Memo3;

    /// The balance command: one press, as one straight sequence; an error ends it and is shown
    /// in the error box.
    void Button1Click();

  private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam);
    LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam);

    /// Makes the five controls, in the tab order, where they stand as the window opens.
    void CreateControls(HINSTANCE instance);
    /// Moves the keyboard focus as the Tab keys do in a dialog.
    void MoveFocus(WPARAM wparam, LPARAM lparam);
    /// Asks for the hosts as the window opens, so that a service they need starts then.
    void ReadyHosts();
    /// Pixels at 96 per inch in this screen's pixels.
    int Scaled(int pixels) const { return MulDiv(pixels, dpi_, 96); }

    HostsForPress hosts_;
    HWND window_ = nullptr;
    int dpi_ = 96;
    FontHandle font_;
    ClientScroll scroll_;
    HWND focus_ = nullptr;  ///< the control that had the focus when the window went inactive
};

}  // namespace zentavir
