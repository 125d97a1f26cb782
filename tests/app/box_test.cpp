#include <QPlainTextEdit>
#include <QTest>

#include "app/form/edit_box.h"
#include "app/form/memo_box.h"

namespace zentavir {

using namespace std::string_literals;

class BoxTest : public QObject {
    Q_OBJECT

  private slots:
    void memo_keeps_the_exact_text_it_was_given_data();
    void memo_keeps_the_exact_text_it_was_given();
    void memo_reads_the_user_edit_with_crlf_line_breaks();
    void memo_reads_its_designed_text_from_the_widget();
    void edit_converts_through_the_code_page();
};

void BoxTest::memo_keeps_the_exact_text_it_was_given_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("appended line") << QByteArray("Wait...\r\n") << QString("Wait...\n");
    QTest::newRow("lone line feed and carriage return")
        << QByteArray("a\nb\rc\r\n\r\n") << QString("a\nb\nc\n\n");
    // "Ёж" in Windows-1251, a no-break space (which toPlainText() shows as a space) and 0x98,
    // the one byte without a letter.
    QTest::newRow("code page") << QByteArray("\xA8\xE6\xA0\x98") << u"Ёж \u0098"_qs;
    QTest::newRow("empty") << QByteArray() << QString();
}

void BoxTest::memo_keeps_the_exact_text_it_was_given() {
    QFETCH(QByteArray, text);
    QFETCH(QString, shown);
    MemoBox memo;
    memo.setPlainText("before");

    memo.SetText(text.toStdString());

    QCOMPARE(memo.toPlainText(), shown);
    QCOMPARE(QByteArray::fromStdString(memo.GetText()), text);
}

void BoxTest::memo_reads_the_user_edit_with_crlf_line_breaks() {
    MemoBox memo;
    memo.SetText("a\xA0z\r\n");  // a no-break space, which must stay one
    memo.moveCursor(QTextCursor::End);

    // Letters beyond ASCII have no key of their own: typed as text.
    QTest::sendKeyEvent(QTest::Click, &memo, Qt::Key_unknown, u"ё→"_qs, Qt::NoModifier);
    QTest::keyClick(&memo, Qt::Key_Return);
    QTest::keyClicks(&memo, "x");

    // "ё" in Windows-1251, "?" for the arrow that the code page lacks.
    QCOMPARE(QByteArray::fromStdString(memo.GetText()), QByteArray("a\xA0z\r\n\xB8?\r\nx"));
}

void BoxTest::memo_reads_its_designed_text_from_the_widget() {
    MemoBox memo;
    memo.setPlainText("one\ntwo");
    QCOMPARE(QByteArray::fromStdString(memo.GetText()), QByteArray("one\r\ntwo"));
}

void BoxTest::edit_converts_through_the_code_page() {
    EditBox edit;
    edit.SetText("K4Fe(CN)6 \xC0");  // "А" in Windows-1251
    QCOMPARE(edit.text(), u"K4Fe(CN)6 А"_qs);

    edit.setText(u"α+Ж 😀"_qs);
    QCOMPARE(QByteArray::fromStdString(edit.GetText()), QByteArray("?+\xC6 ?"));
}

}  // namespace zentavir

QTEST_MAIN(zentavir::BoxTest)
#include "box_test.moc"
