#pragma once

#include <QPlainTextEdit>
#include <QString>

#include "command/text_box.h"

namespace zentavir {

/// A multi-line text box. QPlainTextEdit turns every "\r\n" into a paragraph break and gives it
/// back as "\n", so the box keeps the exact Text the program set and shows a copy of it; once
/// the user has changed what is shown, the shown text is what counts, its line breaks read back
/// as "\r\n".
class MemoBox : public QPlainTextEdit, public TextBox {
    Q_OBJECT

  public:
    explicit MemoBox(QWidget* parent = nullptr);

    /// The Text last set, unless the user has edited the box since; then the shown text in
    /// Windows-1251 with "\r\n" line breaks.
    Text GetText() const override;
    /// Keeps `text` exactly and shows it.
    void SetText(const Text& text) override;

  private:
    /// What the widget holds now, paragraph breaks as "\n" and nothing else changed.
    QString ShownText() const;

    Text exact_;
    QString shown_;  ///< ShownText() right after the last SetText
};

}  // namespace zentavir
