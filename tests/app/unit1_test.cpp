/*
 * Drives the real window with key and mouse events and checks what its boxes show, what was sent
 * and which error box came up. Most tests talk to a loopback server whose replies are scripted in
 * the order a press asks for them: the home page first, then the answer. The others let the window
 * use the service inside, through PressHosts. A press has finished when the simulated click or key
 * returns, so the checks follow at once; an ErrorBoxCloser must therefore exist before any press
 * that may end in an error box.
 */
#include <optional>
#include <string>
#include <utility>

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "answer/cut_equation.h"
#include "app/form/Unit1.h"
#include "app/form/edit_box.h"
#include "app/form/memo_box.h"
#include "app/press_hosts/press_hosts.h"
#include "tests/loopback/loopback_server.h"
#include "tests/support/answer_pages.h"
#include "text/code_page.h"

namespace zentavir {
namespace {

using loopback::Reply;

// The text Memo1 opens with. Tests also expect it after a failed press, which must leave that box
// as it was.
const QString kSampleLine = u"Пример реакции: K4Fe(CN)6+H2SO4+H2O=K2SO4+FeSO4+(NH4)2SO4+CO"_qs;

const std::string kAnswerPage = support::BalancedPage(
    "K<sub>4</sub>Fe(CN)<sub>6</sub> + 6 H<sub>2</sub>SO<sub>4</sub> + 6 H<sub>2</sub>O = 2 "
    "K<sub>2</sub>SO<sub>4</sub> + FeSO<sub>4</sub> + 3 (NH<sub>4</sub>)<sub>2</sub>SO<sub>4</sub> "
    "+ 6 CO");
// The equation of kAnswerPage without its tags and spaces. A coefficient of one is not written, as
// before K4Fe(CN)6 and FeSO4. The service inside must give the same bytes for this reaction.
const QByteArray kBalancedEquation = "K4Fe(CN)6+6H2SO4+6H2O=2K2SO4+FeSO4+3(NH4)2SO4+6CO";

/// The error box as a test saw it before closing it.
struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;
    // Whether an override cursor was still set while the box was open; a press has to take its
    // wait cursor down before it reports an error.
    bool wait_cursor = false;
};

/// Watches for the error box while a press runs, notes what it shows and closes it with OK,
/// so that a press that ends in an error box does not block the test.
class ErrorBoxCloser {
  public:
    ErrorBoxCloser() {
        // A modal box runs an event loop of its own inside the press, and the timer goes on firing
        // there. That is how the box can be read and closed while the test's own code is still
        // waiting for the click to return.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // Null both when nothing modal is open and when the modal widget is not a message box;
            // the next tick looks again.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            SeenBox seen;
            seen.caption = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            seen.buttons = box->standardButtons();
            seen.format = box->textFormat();
            seen.wait_cursor = QApplication::overrideCursor() != nullptr;
            // Stored before the click, which ends the box. A later box overwrites an earlier one,
            // so Seen() tells of the last box and stays set through later presses that show none.
            seen_ = seen;
            box->button(QMessageBox::Ok)->click();
        });
        timer_.start(10);
    }

    const std::optional<SeenBox>& Seen() const { return seen_; }

  private:
    QTimer timer_;
    std::optional<SeenBox> seen_;
};

QByteArray Bytes(const Reply& reply) { return QByteArray::fromStdString(reply.bytes); }

// One server plays both the home site and the balance site, so its requests and scripted replies
// form a single sequence.
ServiceHosts HostsOf(const loopback::Server& server) {
    return ServiceHosts{server.Host(), server.Host()};
}

// Without a line break find() gives npos, and substr() then returns the whole request.
QByteArray FirstLine(const std::string& request) {
    return QByteArray::fromStdString(request.substr(0, request.find("\r\n")));
}

/// Shows the window and waits until it has the keyboard focus.
[[nodiscard]] bool Open(TForm1& form) {
    form.show();
    // Without an active window QApplication::focusWidget() may be null, and the tests send keys to
    // that widget.
    return QTest::qWaitForWindowActive(&form);
}

}  // namespace

class Unit1Test : public QObject {
    Q_OBJECT

  private slots:
    void opens_as_designed();
    void tab_moves_the_focus_through_the_controls_in_order();
    void keys_press_the_button_data();
    void keys_press_the_button();
    void enter_in_a_memo_is_a_new_line();
    void press_data();
    void press();
    void window_goes_on_after_an_error_box();
    void balances_with_the_service_inside();
    void sends_what_the_code_page_lacks_in_its_plain_form_data();
    void sends_what_the_code_page_lacks_in_its_plain_form();
    void service_inside_that_cannot_start_shows_the_error_box();
};

void Unit1Test::opens_as_designed() {
    loopback::Server server;
    TForm1 form(HostsOf(server));
    QVERIFY(Open(form));

    QCOMPARE(form.windowTitle(), u"Зентавир v1.2b by Quorlan"_qs);
    QCOMPARE(form.frameGeometry(), QRect(330, 374, 997, 437));
    QCOMPARE(QApplication::focusWidget(), form.Button1);

    QCOMPARE(form.Button1->text(), u"Уравнять"_qs);
    QCOMPARE(form.Memo1->toPlainText(), kSampleLine);
    QCOMPARE(form.Edit1->text(), u"Введите реакцию сюда"_qs);
    QCOMPARE(form.Memo2->toPlainText(), u"Wait..."_qs);
    QCOMPARE(form.Memo3->toPlainText(),
             u"Created by Quorlan. Alpha-tested by Telvik and Marrondo"_qs);

    // Opened scrolled down, the controls where the designer saw them in that view.
    QScrollArea* client = form.ClientArea();
    QCOMPARE(client->verticalScrollBar()->value(), 97);
    // Positions are relative to the viewport after scrolling, not to the scrolled content: Button1
    // at 334 in view lies at 334 + 97 = 431 in the content. A changed scroll position would shift
    // all five.
    const std::pair<QWidget*, QRect> controls[] = {
        {form.Button1, {518, 334, 115, 39}}, {form.Memo1, {285, 55, 666, 200}},
        {form.Edit1, {415, 276, 383, 28}},   {form.Memo2, {156, 54, 113, 38}},
        {form.Memo3, {296, 591, 641, 49}},
    };
    for (const auto& [control, designed] : controls) {
        QCOMPARE(QRect(control->mapTo(client->viewport(), QPoint()), control->size()), designed);
        QCOMPARE(QFontMetrics(control->font()).height(), 20);
    }
    // Memo3 starts below the visible part: its top is at 591, while the whole window is 437 high.
    // The tab test relies on this to see the area scroll.
    QVERIFY(form.Memo3->mapTo(client->viewport(), QPoint()).y() >= client->viewport()->height());

    QVERIFY(form.Memo1->horizontalScrollBar()->isVisible());
    QVERIFY(form.Memo1->verticalScrollBar()->isVisible());
    QCOMPARE(form.Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
    for (const MemoBox* memo : {form.Memo2, form.Memo3}) {
        QVERIFY(!memo->horizontalScrollBar()->isVisible());
        QVERIFY(!memo->verticalScrollBar()->isVisible());
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    }

    // The client area shows the button face, not the window colour.
    QPalette palette = form.palette();
    // Two colours that differ from each other show which palette role paints the background. The
    // pixel at 20, 20 lies above and to the left of all the controls, so none of them covers it.
    palette.setColor(QPalette::Window, Qt::cyan);
    palette.setColor(QPalette::Button, Qt::magenta);
    form.setPalette(palette);
    QCOMPARE(form.grab().toImage().pixelColor(20, 20), QColor(Qt::magenta));
}

void Unit1Test::tab_moves_the_focus_through_the_controls_in_order() {
    loopback::Server server;
    TForm1 form(HostsOf(server));
    QVERIFY(Open(form));

    // The button has the focus at the start, and the list ends with it again, so the loop checks a
    // full round. The key goes to whichever widget the previous step reached.
    for (QWidget* next : {static_cast<QWidget*>(form.Memo1), static_cast<QWidget*>(form.Edit1),
                          static_cast<QWidget*>(form.Memo2), static_cast<QWidget*>(form.Memo3),
                          static_cast<QWidget*>(form.Button1)}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
        if (next == form.Memo3) {
            // Reached: the client area has scrolled to show it.
            const QWidget* view = form.ClientArea()->viewport();
            QVERIFY(view->rect().contains(
                QRect(form.Memo3->mapTo(view, QPoint()), form.Memo3->size())));
        }
    }
    QCOMPARE(form.Memo1->toPlainText(), kSampleLine);  // no tab typed into a memo
}

void Unit1Test::keys_press_the_button_data() {
    QTest::addColumn<bool>("in_the_field");
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("space on the button") << false << Qt::Key_Space;
    QTest::newRow("return on the button") << false << Qt::Key_Return;
    QTest::newRow("keypad enter on the button") << false << Qt::Key_Enter;
    // The button is the form's default button, pressed by Enter in the reaction field.
    QTest::newRow("return in the field") << true << Qt::Key_Return;
    QTest::newRow("keypad enter in the field") << true << Qt::Key_Enter;
}

// For a row on the button nothing has to be focused, since the window opens with the focus there.
void Unit1Test::keys_press_the_button() {
    QFETCH(bool, in_the_field);
    QFETCH(Qt::Key, key);
    loopback::Server server;
    server.Script(Reply::Ok("<p>home</p>"));
    server.Script(Reply::Ok(kAnswerPage));
    TForm1 form(HostsOf(server));
    QVERIFY(Open(form));
    QVERIFY(form.Button1->isDefault());
    if (in_the_field) form.Edit1->setFocus();

    QTest::keyClick(QApplication::focusWidget(), key);

    // The field's initial text, spaces dropped, its letters as Windows-1251 bytes.
    const auto requests = server.Requests();
    // The home page is request 0 and the balance request is 1. QCOMPARE leaves the test on a
    // mismatch, so requests[1] is not read when it is missing.
    QCOMPARE(requests.size(), 2u);
    QCOMPARE(FirstLine(requests[1].bytes),
             "GET /balance.php?reaction=%C2%E2%E5%E4%E8%F2%E5%F0%E5%E0%EA%F6%E8%FE%F1%FE%E4%E0 "
             "HTTP/1.1");
    QCOMPARE(QByteArray::fromStdString(form.Memo1->GetText()), kBalancedEquation);
    QCOMPARE(form.Edit1->text(), u"Введите реакцию сюда"_qs);
}

void Unit1Test::enter_in_a_memo_is_a_new_line() {
    loopback::Server server;
    TForm1 form(HostsOf(server));
    QVERIFY(Open(form));

    for (MemoBox* memo : {form.Memo1, form.Memo2, form.Memo3}) {
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        const int lines = memo->blockCount();
        QTest::keyClick(memo, Qt::Key_Return);
        QCOMPARE(memo->blockCount(), lines + 1);
    }
    // Enter in a memo must not reach the default button, which would have started a press and
    // connected to the server.
    QCOMPARE(server.ConnectionCount(), 0u);
}

// An empty error_box means that no box may appear. The memo columns hold code page bytes, as
// GetText() returns them, while the box text is a QString.
void Unit1Test::press_data() {
    QTest::addColumn<bool>("home_reachable");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("memo1");
    QTest::addColumn<QByteArray>("memo2");
    QTest::addColumn<QString>("error_box");

    const QByteArray sample = QByteArray::fromStdString(Utf8ToText(kSampleLine.toStdString()));
    // The status box keeps the first cut of the page as it held it, with its line break.
    const QByteArray first_cut = QByteArray::fromStdString(FirstCut(kAnswerPage + "\r\n"));
    QTest::newRow("equation") << true << Bytes(Reply::Ok(kAnswerPage)) << kBalancedEquation
                              << first_cut << QString();
    QTest::newRow("fail") << true << Bytes(Reply::Ok("<p>error: no such element Xx</p>")) << sample
                          << QByteArray("Fail") << QString();
    // The reason phrase is in the server's own code page and looks like markup.
    QTest::newRow("not found") << true << Bytes(Reply::Status("HTTP/1.1 404 <b>\xCD\xE5\xF2</b>"))
                               << sample << QByteArray() << u"HTTP/1.1 404 <b>Нет</b>."_qs;
    QTest::newRow("home site unreachable")
        << false << QByteArray() << sample << QByteArray("Wait...")
        << u"Socket Error # 111\r\nConnection refused."_qs;
}

void Unit1Test::press() {
    QFETCH(bool, home_reachable);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, memo1);
    QFETCH(QByteArray, memo2);
    QFETCH(QString, error_box);

    loopback::Server server;
    server.Script(Reply::Ok("<p>home</p>"));
    server.Script(Reply::Raw(answer.toStdString()));
    ServiceHosts hosts = HostsOf(server);
    // Only the home address is broken; the balance address still leads to the server. The count of
    // 0 requests at the end thus shows that the press stops after the first failure.
    if (!home_reachable) hosts.home = "127.0.0.1:" + std::to_string(loopback::ClosedPort());
    TForm1 form(hosts);
    QVERIFY(Open(form));
    form.Edit1->setText(u"K4Fe(CN)6 + H2SO4+H2O=K2SO4+FeSO4+(NH4)2SO4+CO"_qs);

    // The status box changes only while the press runs: the wait cursor must be up by then.
    bool waited = false;
    // Connected after the window has opened, so the texts set while building the form do not
    // count. Each change overwrites the flag, and the last one decides.
    connect(form.Memo2, &QPlainTextEdit::textChanged, [&waited] {
        waited = QApplication::overrideCursor() != nullptr &&
                 QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });
    // Has to be made before the click, which does not return until the error box is closed.
    const ErrorBoxCloser closer;
    QTest::mouseClick(form.Button1, Qt::LeftButton);

    // With the home site unreachable the status box never changes, so the slot does not run and
    // the flag stays false.
    QCOMPARE(waited, home_reachable);
    QCOMPARE(QByteArray::fromStdString(form.Memo1->GetText()), memo1);
    QCOMPARE(QByteArray::fromStdString(form.Memo2->GetText()), memo2);
    if (error_box.isEmpty()) {
        QVERIFY(!closer.Seen());
    } else {
        QVERIFY(closer.Seen());
        const SeenBox& box = *closer.Seen();
        QCOMPARE(box.caption, u"unit1_test"_qs);  // the program file's name
        QCOMPARE(box.text, error_box);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // Plain text makes the box show the tags of the server's reason phrase as characters
        // instead of rendering them.
        QCOMPARE(box.format, Qt::PlainText);
        QVERIFY(!box.wait_cursor);
    }
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(server.Requests().size(), home_reachable ? 2u : 0u);
}

void Unit1Test::window_goes_on_after_an_error_box() {
    loopback::Server server;
    server.Script(Reply::Ok("<p>home</p>"));
    server.Script(Reply::Status("HTTP/1.1 404 Not Found"));
    server.Script(Reply::Ok("<p>home</p>"));
    server.Script(Reply::Ok(kAnswerPage));
    TForm1 form(HostsOf(server));
    QVERIFY(Open(form));

    const ErrorBoxCloser closer;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QVERIFY(closer.Seen());
    QTest::mouseClick(form.Button1, Qt::LeftButton);

    // The closer still holds the box of the first press, so the equation and the four requests,
    // two for each press, are what prove that the second press worked.
    QCOMPARE(QByteArray::fromStdString(form.Memo1->GetText()), kBalancedEquation);
    QCOMPARE(server.Requests().size(), 4u);
}

void Unit1Test::balances_with_the_service_inside() {
    PressHosts hosts(EmbeddedServiceOptions());
    // The lambda keeps a reference to hosts, so hosts is declared first and outlives the form. The
    // form asks for the addresses through it instead of being given fixed ones.
    TForm1 form([&hosts] { return hosts.ForPress(); });
    const ErrorBoxCloser closer;
    QVERIFY(Open(form));
    // Started as the window opened.
    QTRY_VERIFY(hosts.ForPress().balance != ServiceHosts().balance);

    form.Edit1->SetText("K4Fe(CN)6+H2SO4+H2O=K2SO4+FeSO4+(NH4)2SO4+CO");
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(QByteArray::fromStdString(form.Memo1->GetText()), kBalancedEquation);

    // Typed on a Russian keyboard: Cyrillic Н and О, which look like H and O, then Enter.
    form.Edit1->clear();
    form.Edit1->setFocus();
    for (const QChar c : u"Н2+О2=Н2О"_qs) {
        QTest::sendKeyEvent(QTest::Click, form.Edit1, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // The field keeps the Cyrillic letters as typed; only the answer below comes back in Latin
    // ones.
    QCOMPARE(form.Edit1->text(), u"Н2+О2=Н2О"_qs);
    QTest::keyClick(form.Edit1, Qt::Key_Return);
    QCOMPARE(QByteArray::fromStdString(form.Memo1->GetText()), QByteArray("2H2+O2=2H2O"));
    QVERIFY(!closer.Seen());
}

// An empty memo2 stands here for a successful press whose status text is not compared, unlike in
// press_data, where empty means an empty box.
void Unit1Test::sends_what_the_code_page_lacks_in_its_plain_form_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("memo1");
    QTest::addColumn<QByteArray>("memo2");

    const QByteArray sample = QByteArray::fromStdString(Utf8ToText(kSampleLine.toStdString()));
    QTest::newRow("subscripts") << u"H₂+O₂=H₂O"_qs << QByteArray("2H2+O2=2H2O") << QByteArray();
    QTest::newRow("arrow") << u"Ca(OH)2 + CO2 → CaCO3 + H2O"_qs
                           << QByteArray("Ca(OH)2+CO2=CaCO3+H2O") << QByteArray();
    QTest::newRow("harpoons") << u"N2+H2⇌NH3"_qs << QByteArray("N2+3H2=2NH3") << QByteArray();
    QTest::newRow("gas given off")
        << u"Zn+HCl=ZnCl2+H2↑"_qs << QByteArray("Zn+2HCl=ZnCl2+H2") << QByteArray();
    // The dot joins five waters to the salt: the answer writes them as a group, CuSO4(H2O)5, and
    // balances them with 5H2O on the right.
    QTest::newRow("bullet operator")
        << u"CuSO4∙5H2O=CuSO4+H2O"_qs << QByteArray("CuSO4(H2O)5=CuSO4+5H2O") << QByteArray();
    // Read, and refused as every charge is: the tool cannot show one.
    QTest::newRow("superscript charges") << u"Fe³⁺+e⁻=Fe²⁺"_qs << sample << QByteArray("Fail");
}

void Unit1Test::sends_what_the_code_page_lacks_in_its_plain_form() {
    QFETCH(QString, typed);
    QFETCH(QByteArray, memo1);
    QFETCH(QByteArray, memo2);
    PressHosts hosts(EmbeddedServiceOptions());
    TForm1 form([&hosts] { return hosts.ForPress(); });
    const ErrorBoxCloser closer;
    QVERIFY(Open(form));

    form.Edit1->setText(typed);
    // Pressed without waiting for the service to be up, so the press itself has to cope with one
    // that is still starting.
    QTest::mouseClick(form.Button1, Qt::LeftButton);

    QCOMPARE(QByteArray::fromStdString(form.Memo1->GetText()), memo1);
    if (memo2.isEmpty()) {
        QVERIFY(!form.Memo2->GetText().empty());  // the first cut of the answer
    } else {
        QCOMPARE(QByteArray::fromStdString(form.Memo2->GetText()), memo2);
    }
    QCOMPARE(form.Edit1->text(), typed);  // the field keeps what was typed
    QVERIFY(!closer.Seen());
}

void Unit1Test::service_inside_that_cannot_start_shows_the_error_box() {
    balancer::ServiceOptions options = EmbeddedServiceOptions();
    options.bind = "192.0.2.1";  // not this machine's: listening there fails
    PressHosts hosts(options);
    TForm1 form([&hosts] { return hosts.ForPress(); });
    {
        // Lives in a block of its own, so that the closer made for the press below starts with
        // nothing seen and its box can only be the second one.
        const ErrorBoxCloser closer;
        form.show();
        // Waits for the window to be exposed, not active as Open() does, because the error box
        // shown at the start can take the activation away.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY(closer.Seen());
        QVERIFY(closer.Seen()->text.contains(u"could not start"_qs));
        QVERIFY(closer.Seen()->text.contains(u"ZENTAVIR_BALANCE_HOST"_qs));
    }
    QVERIFY(form.isVisible());

    // The next press tries again and says the same; the boxes are left as they were.
    const ErrorBoxCloser closer;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QVERIFY(closer.Seen());
    QVERIFY(closer.Seen()->text.contains(u"could not start"_qs));
    QCOMPARE(form.Memo1->toPlainText(), kSampleLine);
    QCOMPARE(form.Memo2->toPlainText(), u"Wait..."_qs);
    QVERIFY(form.isVisible());
}

}  // namespace zentavir

// Creates the application and runs the slots in the order declared, a slot with a _data partner
// once per row. The application name defaults to the program file's name, so renaming the
// executable breaks the caption check in press().
QTEST_MAIN(zentavir::Unit1Test)
#include "unit1_test.moc"
