/*
 * Keeps two records of what the program last set, the exact Text and the widget's own rendering of
 * it; reading compares the widget with the second to choose which source to return.
 */
#include "app/form/memo_box.h"

#include <QTextDocument>

#include "app/form/box_text.h"
#include "text/memo_line.h"

namespace zentavir {

MemoBox::MemoBox(QWidget* parent) : QPlainTextEdit(parent) {}

Text MemoBox::GetText() const {
    const QString shown = ShownText();
    if (shown == shown_) return exact_;
    QString text = shown;
    text.replace(u'\n', QString::fromLatin1(kLineBreak.data(), kLineBreak.size()));
    return WidgetTextToText(text);
}

void MemoBox::SetText(const Text& text) {
    exact_ = text;
    setPlainText(TextToWidgetText(text));
    // Read back from the widget rather than copied from the argument, since the widget may hold
    // the text in another form.
    shown_ = ShownText();
}

QString MemoBox::ShownText() const {
    // toPlainText() would also turn no-break spaces into spaces; the raw text keeps them.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

}  // namespace zentavir
