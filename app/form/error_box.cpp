#include "app/form/error_box.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

#include "app/form/box_text.h"
#include "command/error_box_text.h"

namespace zentavir {

QString ApplicationTitle() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void ShowErrorBox(QWidget* parent, std::string_view message) {
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(),
                    TextToWidgetText(ErrorBoxText(message)), QMessageBox::Ok, parent);
    // The message may carry a server's status line: it is never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace zentavir
