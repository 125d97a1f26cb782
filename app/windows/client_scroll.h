#pragma once

#include <windows.h>

namespace zentavir {

/// A window's client area that shows part of a larger page holding its controls, and scrolls
/// it with the window's own scroll bars (the mouse wheel too), as a form whose controls do not
/// all fit does. A scroll bar shows only while the page does not fit that way.
class ClientScroll {
  public:
    /// Scrolls `window`'s client area over a page of `page` pixels, whose controls stand where
    /// they are seen with the view at `position` (they are placed so already).
    void Attach(HWND window, SIZE page, POINT position, int line);

    /// Handles WM_SIZE, WM_HSCROLL, WM_VSCROLL and WM_MOUSEWHEEL; false for any other message.
    bool Handle(UINT message, WPARAM wparam, LPARAM lparam);

    /// Where the view stands on the page.
    POINT Position() const { return position_; }

  private:
    /// Fits the scroll bars to the client area, and the view to the page.
    void Fit();
    void ScrollTo(int x, int y);
    /// Where a scroll bar's request moves the view, along one bar.
    int Requested(int bar, WORD request, int position) const;

    HWND window_ = nullptr;
    SIZE page_{};
    POINT position_{};
    int line_ = 8;
    bool fitting_ = false;
};

}  // namespace zentavir
