// Moves and resizes a frameless BaseWindow by its title area and edge under a real X server.
// Started by the test suite with DISPLAY set to a private Xvfb; exit code 0 when both worked.
#include <SarvikChartLib/BaseWindow.h>

#include <QApplication>
#include <QTest>

#include <cstdio>

namespace {

int fail(const char* what, const QRect& r)
{
    std::fprintf(stderr, "%s: geometry %d,%d %dx%d\n", what, r.x(), r.y(), r.width(), r.height());
    return 1;
}

// Waits until the X server has confirmed the window's geometry.
bool settle(QWidget& w, const QRect& expected)
{
    for (int i = 0; i < 100 && w.geometry() != expected; ++i) QTest::qWait(20);
    QTest::qWait(50);
    return w.geometry() == expected;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "not on X: %s\n", qPrintable(QGuiApplication::platformName()));
        return 2;
    }
    BaseWindow w;
    w.setTitle(QStringLiteral("X check"));
    w.setGeometry(100, 100, 500, 360);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) return fail("never exposed", w.geometry());
    if (!settle(w, QRect(100, 100, 500, 360))) return fail("placed", w.geometry());

    // Drag by the title area (the press lands on the title label and reaches the window).
    const QPoint grab(300, 18);
    QTest::mouseMove(&w, grab);
    QTest::qWait(50);
    QTest::mousePress(&w, Qt::LeftButton, {}, grab);
    QTest::mouseMove(&w, grab + QPoint(40, 30));
    QTest::qWait(100); // the pointer's motion comes back from the server
    QTest::mouseRelease(&w, Qt::LeftButton, {}, grab + QPoint(40, 30));
    if (!settle(w, QRect(140, 130, 500, 360))) return fail("moved", w.geometry());

    // Pull the right edge 60 px inwards (the synthetic press has no pointer grab, so the pointer
    // must stay over the window for the server to report its motion to it). The edge follows
    // the pointer's column, which stays the window's last one.
    const QPoint edge(w.width() - 2, 200);
    QTest::mouseMove(&w, edge);
    QTest::qWait(50);
    QTest::mousePress(&w, Qt::LeftButton, {}, edge);
    QTest::mouseMove(&w, edge - QPoint(60, 0));
    QTest::qWait(100);
    QTest::mouseRelease(&w, Qt::LeftButton, {}, edge - QPoint(60, 0));
    if (!settle(w, QRect(140, 130, 500 - 1 - 60, 360))) return fail("resized", w.geometry());
    return 0;
}
