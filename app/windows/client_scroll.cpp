/*
 * Scrolls a window's child controls over a page that may be larger than the client area. Attach
 * records the page and the current position; after that Handle turns size, scroll bar and wheel
 * messages into a new position. Fit and Requested limit that position to the page, and ScrollTo
 * moves the children and the bars together, so position_ matches where the children stand.
 */
#include "app/windows/client_scroll.h"

#include <algorithm>

namespace zentavir {

// The children must already stand as seen at `position`: nothing is moved here unless Fit finds
// that position out of range.
void ClientScroll::Attach(HWND window, SIZE page, POINT position, int line) {
    window_ = window;
    page_ = page;
    position_ = position;
    line_ = line;
    Fit();
}

void ClientScroll::Fit() {
    // Showing or hiding a bar resizes the client area, which comes back here: the outer call
    // finishes the work.
    if (fitting_ || window_ == nullptr) return;
    fitting_ = true;
    // One bar takes room from the other direction and may make the second bar necessary, so the
    // ranges are set again until the client size holds still, three times at most.
    for (int pass = 0; pass < 3; ++pass) {
        RECT client{};
        GetClientRect(window_, &client);
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE;
        // The range is inclusive: a page 951 wide has positions 0 to 950, and a client area of 951
        // or more needs no bar.
        info.nMax = page_.cx - 1;
        info.nPage = static_cast<UINT>(client.right);
        SetScrollInfo(window_, SB_HORZ, &info, TRUE);
        info.nMax = page_.cy - 1;
        info.nPage = static_cast<UINT>(client.bottom);
        SetScrollInfo(window_, SB_VERT, &info, TRUE);
        RECT now{};
        GetClientRect(window_, &now);
        if (EqualRect(&now, &client)) break;
    }
    RECT client{};
    GetClientRect(window_, &client);
    fitting_ = false;
    // A grown client area can leave the old position past the end: with a page 737 high, a client
    // height of 700 allows at most 37, so 97 becomes 37.
    ScrollTo(std::clamp<int>(position_.x, 0, std::max<int>(0, page_.cx - client.right)),
             std::clamp<int>(position_.y, 0, std::max<int>(0, page_.cy - client.bottom)));
}

void ClientScroll::ScrollTo(int x, int y) {
    SetScrollPos(window_, SB_HORZ, x, TRUE);
    SetScrollPos(window_, SB_VERT, y, TRUE);
    if (x == position_.x && y == position_.y) return;
    // Old minus new, as the contents move against the scrolling: going from 97 to 37 shifts the
    // children down by 60.
    ScrollWindowEx(window_, position_.x - x, position_.y - y, nullptr, nullptr, nullptr, nullptr,
                   SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
    position_ = {x, y};
}

int ClientScroll::Requested(int bar, WORD request, int position) const {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(window_, bar, &info);
    // Equals page size minus client size: 736 - 700 + 1 = 37.
    const int last = std::max(0, info.nMax - static_cast<int>(info.nPage) + 1);
    int wanted = position;
    switch (request) {
        case SB_LINEUP:
            wanted -= line_;
            break;
        case SB_LINEDOWN:
            wanted += line_;
            break;
        case SB_PAGEUP:
            wanted -= static_cast<int>(info.nPage);
            break;
        case SB_PAGEDOWN:
            wanted += static_cast<int>(info.nPage);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            // Taken from the scroll info because the message itself carries only 16 bits of the
            // position.
            wanted = info.nTrackPos;
            break;
        case SB_TOP:
            wanted = 0;
            break;
        case SB_BOTTOM:
            wanted = last;
            break;
        default:
            break;
    }
    return std::clamp(wanted, 0, last);
}

bool ClientScroll::Handle(UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_SIZE:
            Fit();
            return true;
        case WM_VSCROLL:
            ScrollTo(position_.x, Requested(SB_VERT, LOWORD(wparam), position_.y));
            return true;
        case WM_HSCROLL:
            ScrollTo(Requested(SB_HORZ, LOWORD(wparam), position_.x), position_.y);
            return true;
        case WM_MOUSEWHEEL: {
            // Three lines a notch, as the system's edit controls scroll.
            const int notches = GET_WHEEL_DELTA_WPARAM(wparam);
            RECT client{};
            GetClientRect(window_, &client);
            const int last = std::max<int>(0, page_.cy - client.bottom);
            // `notches` is the raw wheel delta, so multiplying before dividing keeps partial
            // notches: with a line of 8, a delta of 120 moves 24 pixels up and 40 moves 8.
            ScrollTo(position_.x,
                     std::clamp<int>(position_.y - notches * 3 * line_ / WHEEL_DELTA, 0, last));
            return true;
        }
        default:
            return false;
    }
}

}  // namespace zentavir
