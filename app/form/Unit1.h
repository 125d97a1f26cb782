#pragma once

#include <functional>
#include <memory>

#include <QRect>
#include <QWidget>

#include "client/http_client.h"
#include "client/service_hosts.h"

class QPushButton;
class QScrollArea;

namespace zentavir {

namespace Ui {
class TForm1;
}

class EditBox;
class MemoBox;

/// The tool's one window: the reaction field, the button that balances it, the result, status
/// and credits boxes, and the HTTP client that the presses share.
class TForm1 : public QWidget {
    Q_OBJECT

  public:
    /// Gives the hosts for each press; what it throws ends the press in the error box.
    using HostsForPress = std::function<ServiceHosts()>;

    /// The window as designed, talking to `hosts`.
    explicit TForm1(ServiceHosts hosts, QWidget* parent = nullptr);
    /// The window as designed, asking `hosts` once as it opens (an error is shown in the error
    /// box over the open window) and again for each press.
    explicit TForm1(HostsForPress hosts, QWidget* parent = nullptr);
    ~TForm1() override;

    /// The scrolled client area that holds the controls.
    QScrollArea* ClientArea() const;

  private:
    std::unique_ptr<Ui::TForm1> ui_;

  public:
    // The form's components, in the order the form declares them.
    QPushButton* Button1;
    MemoBox* Memo1;
    HttpClient IdHTTP1;
    EditBox* Edit1;
    MemoBox* Memo2;
    MemoBox* Memo3;

  public slots:
    /// The balance command: one press, as one straight sequence; an error ends it and is shown
    /// in the error box.
    void Button1Click();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    /// Moves the window where it was designed to be, or the least needed to fit the screen.
    void PlaceOnScreen();

    /// Asks for the hosts as the window opens, so that a service they need starts then.
    void ReadyHosts();

    HostsForPress hosts_;
    QRect placed_;  // the window's outer rectangle on this screen
    bool shown_ = false;
};

}  // namespace zentavir
