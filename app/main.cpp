/*
 * Starts the Qt program: command lines that need no window are answered first, then come the
 * application object, the choice of press hosts and the form, which asks for its hosts through a
 * callback.
 */
#include <exception>
#include <optional>

#include <QApplication>
#include <QIcon>

#include "app/form/Unit1.h"
#include "app/form/error_box.h"
#include "app/press_hosts/press_hosts.h"
#include "app/window_arguments.h"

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
    if (const std::optional<int> exit_code = zentavir::AnswerWithoutWindow(argc, argv)) {
        return *exit_code;
    }
    QApplication application(argc, argv);
    QApplication::setWindowIcon(ApplicationIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("zentavir"));

    // Declared before the form, so that it outlives the form whose callback refers to it;
    // optional, because it is filled inside the try block yet used after it.
    std::optional<zentavir::PressHosts> hosts;
    try {
        hosts = zentavir::PressHosts::FromEnvironment();
    } catch (const std::exception& error) {
        // A host variable that is not a host: say so instead of ending without a word.
        zentavir::ShowErrorBox(nullptr, error.what());
        return 1;
    }

    zentavir::TForm1 Form1([&hosts] { return hosts->ForPress(); });
    Form1.show();
    return QApplication::exec();
}
