#include "app/form/Unit1.h"

#include <exception>
#include <utility>

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

#include "app/form/error_box.h"
#include "app/form/form_font.h"
#include "app/form/window_placement.h"
#include "command/balance_command.h"
#include "ui_Unit1.h"

namespace zentavir {
namespace {

// The window's designed size is its outer size, frame included.
constexpr QSize kOuterSize(997, 437);
constexpr QPoint kOuterPosition(330, 374);

// The client area opens scrolled down by this much. The controls were placed as seen in that
// view, so the form file holds them this much lower.
constexpr int kInitialScroll = 97;

/// The wait cursor over the whole application for as long as it lives.
class WaitCursor {
  public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

TForm1::TForm1(ServiceHosts hosts, QWidget* parent)
    : TForm1(HostsForPress([hosts = std::move(hosts)] { return hosts; }), parent) {}

TForm1::TForm1(HostsForPress hosts, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::TForm1>()),
      Button1(nullptr),
      Memo1(nullptr),
      Edit1(nullptr),
      Memo2(nullptr),
      Memo3(nullptr),
      hosts_(std::move(hosts)) {
    ui_->setupUi(this);
    Button1 = ui_->Button1;
    Memo1 = ui_->Memo1;
    Edit1 = ui_->Edit1;
    Memo2 = ui_->Memo2;
    Memo3 = ui_->Memo3;

    setBackgroundRole(QPalette::Button);  // the button face colour, all over the client area
    setFont(FormFont());
    PlaceOnScreen();
    Button1->setFocus();
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    // Button1 is the form's default button: Enter in the reaction field presses it. Qt gives a
    // default button its Enter only inside a dialog, so the field hands it on; the memos keep
    // Enter as a new line.
    connect(Edit1, &QLineEdit::returnPressed, Button1, &QPushButton::click);
}

TForm1::~TForm1() = default;

void TForm1::PlaceOnScreen() {
    const QRect designed(kOuterPosition, kOuterSize);
    QScreen* screen = QGuiApplication::screenAt(designed.topLeft());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    placed_ = screen != nullptr ? PlaceWindow(designed, screen->availableGeometry()) : designed;
    // The frame is not known yet: the outer size is set again once it is (eventFilter).
    move(placed_.topLeft());
    resize(placed_.size());
}

QScrollArea* TForm1::ClientArea() const { return ui_->ClientArea; }

void TForm1::Button1Click() {
    try {
        const WaitCursor wait;
        RunBalanceCommand(PressBoxes{*Edit1, *Memo1, *Memo2}, IdHTTP1, hosts_());
    } catch (const std::exception& error) {
        ShowErrorBox(this, error.what());
    }
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // The children have their sizes by now, so the scroll range is known.
    ui_->ClientArea->verticalScrollBar()->setValue(kInitialScroll);
    // The frame is known only once the window manager has framed the window.
    if (QWindow* window = windowHandle()) window->installEventFilter(this);
    // Once the window is on the screen, so that an error box opens over it.
    QTimer::singleShot(0, this, &TForm1::ReadyHosts);
}

void TForm1::ReadyHosts() {
    try {
        const WaitCursor wait;
        hosts_();
    } catch (const std::exception& error) {
        ShowErrorBox(this, error.what());
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    QWindow* window = windowHandle();
    if (watched == window && event->type() == QEvent::Expose && window->isExposed()) {
        window->removeEventFilter(this);
        const QMargins frame = window->frameMargins();
        if (!frame.isNull()) resize(placed_.size().shrunkBy(frame));
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zentavir
