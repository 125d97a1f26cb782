#include <QApplication>
#include <QIcon>

#include "app/form/Unit1.h"

namespace {

QIcon ApplicationIcon() {
    QIcon icon(QStringLiteral(":/icons/zentavir.svg"));
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/zentavir-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setWindowIcon(ApplicationIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("zentavir"));

    zentavir::TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
