// The window on a screen too small for its designed rectangle (330, 374; 997×437): run on an
// offscreen screen of 1280×800, like a small laptop's.

#include <QApplication>
#include <QRect>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include "app/form/Unit1.h"
#include "app/form/window_placement.h"

namespace zentavir {

class SmallScreenTest : public QObject {
    Q_OBJECT

  private slots:
    void placement_data();
    void placement();
    void window_moves_the_least_needed_to_fit();
};

// A row pairs a free area with the place expected in it for the designed rectangle. That rectangle
// ends at 330 + 997 = 1327 and 374 + 437 = 811, so an area starting at 0, 0 has to reach those
// edges for nothing to change.
void SmallScreenTest::placement_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("placed");
    const QRect designed(330, 374, 997, 437);
    QTest::newRow("fits: as designed") << QRect(0, 0, 1920, 1080) << designed;
    QTest::newRow("fits exactly to the last pixel") << QRect(0, 0, 1327, 811) << designed;
    // Overhangs by 1327 - 1280 = 47 pixels on the right and 811 - 800 = 11 at the bottom, so 330
    // becomes 283 and 374 becomes 363.
    QTest::newRow("1280x800 laptop: moved up and left")
        << QRect(0, 0, 1280, 800) << QRect(283, 363, 997, 437);
    QTest::newRow("only the bottom cut: moved up only")
        << QRect(0, 0, 1920, 800) << QRect(330, 363, 997, 437);
    QTest::newRow("a panel on top and one on the left: moved into the free area")
        << QRect(400, 400, 1520, 680) << QRect(400, 400, 997, 437);
    // 997 does not go into 800, so the window starts at the area's left edge and takes its width;
    // the bottom at 811 still fits into 1080, so the top stays at 374.
    QTest::newRow("narrower than the window: shrunk in width only")
        << QRect(0, 0, 800, 1080) << QRect(0, 374, 800, 437);
    QTest::newRow("800x600: shrunk in width, moved up")
        << QRect(0, 0, 800, 600) << QRect(0, 163, 800, 437);
    QTest::newRow("smaller both ways: the whole free area")
        << QRect(10, 20, 640, 400) << QRect(10, 20, 640, 400);
    QTest::newRow("a second screen to the right")
        << QRect(1920, 0, 1280, 800) << QRect(1920, 363, 997, 437);
}

void SmallScreenTest::placement() {
    QFETCH(QRect, available);
    QFETCH(QRect, placed);
    QCOMPARE(PlaceWindow(QRect(330, 374, 997, 437), available), placed);
}

void SmallScreenTest::window_moves_the_least_needed_to_fit() {
    // The rectangle expected below holds for this screen size alone, so a run on another screen
    // stops here.
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1280, 800));
    TForm1 form(ServiceHosts{"127.0.0.1:1", "127.0.0.1:1"});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Kept its size; its right edge at the screen's right, its bottom at the screen's bottom.
    QCOMPARE(form.frameGeometry(), QRect(283, 363, 997, 437));
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(form.frameGeometry()));
}

}  // namespace zentavir

QTEST_MAIN(zentavir::SmallScreenTest)
#include "small_screen_test.moc"
