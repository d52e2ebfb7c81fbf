// The application's frame pacer: a window repaints at once after a quiet spell, asks within a
// frame wait for the frame's end and paint the last state once, and a stream of asks paints
// once a frame.

#include <SarvikChartLib/FramePacer.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

class CountingWindow : public QWidget {
public:
    int paints = 0;
    int value = 0;
    int paintedValue = -1;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        paintedValue = value;
        QPainter(this).fillRect(rect(), QColor(value % 256, 0, 0));
    }
};

struct PacedWindow {
    explicit PacedWindow(int frameMs) : pacer(frameMs)
    {
        qApp->installEventFilter(&pacer);
        window.resize(120, 80);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The first show's paints come from the window system, not from requests.
        QTest::qWait(0);
    }
    ~PacedWindow() { qApp->removeEventFilter(&pacer); }
    FramePacer pacer;
    CountingWindow window;
};

TEST(FramePacer, AsksWithinAFrameWaitForItsEndAndPaintTheLastState)
{
    // A frame far longer than anything the test does, so that no load can end it early.
    PacedWindow paced(800);
    CountingWindow& w = paced.window;
    QTest::qWait(850); // a quiet spell: the next ask paints at once
    const int before = w.paints;
    w.value = 1;
    w.update();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.paints, before + 1) << "an ask after a quiet spell paints in the same turn";
    EXPECT_EQ(w.paintedValue, 1);

    for (int i = 2; i <= 50; ++i) {
        w.value = i;
        w.update();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(w.paints, before + 1) << "asks within the frame are held";
    EXPECT_EQ(paced.pacer.requestsHeld(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.paints == before + 2; }, 5000)) << "the frame's end paints";
    EXPECT_EQ(w.paintedValue, 50) << "once, with the last state";
    QTest::qWait(50);
    EXPECT_EQ(w.paints, before + 2) << "nothing more was asked";
}

TEST(FramePacer, AStreamOfAsksPaintsOnceAFrame)
{
    PacedWindow paced(50);
    CountingWindow& w = paced.window;
    QTest::qWait(60);
    const int before = w.paints;
    const long long passedBefore = paced.pacer.paintsPassed();
    QElapsedTimer t;
    t.start();
    int asks = 0;
    while (t.elapsed() < 600) {
        w.value = ++asks;
        w.update();
        QCoreApplication::processEvents();
    }
    const qint64 spent = t.elapsed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.paintedValue == asks; }, 5000)) << "the last state is painted";
    const int paints = w.paints - before;
    EXPECT_GT(asks, 1000);
    // At most one paint per started frame (plus the last one), however many asks.
    EXPECT_LE(paints, spent / 50 + 2) << paints << " paints for " << asks << " asks in " << spent << " ms";
    EXPECT_GE(paints, 2);
    EXPECT_EQ(paced.pacer.paintsPassed() - passedBefore, paints);
}

TEST(FramePacer, AWindowClosedWhileItsPaintWaitsIsLetGo)
{
    FramePacer pacer(30);
    qApp->installEventFilter(&pacer);
    auto* w = new CountingWindow;
    w->resize(50, 50);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QTest::qWait(40);
    w->update();
    QCoreApplication::processEvents();
    w->update();
    QCoreApplication::processEvents();
    delete w; // its held paint must not reach it
    QTest::qWait(80);
    CountingWindow other;
    other.resize(50, 50);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QTest::qWait(40);
    const int before = other.paints;
    other.update();
    QCoreApplication::processEvents();
    EXPECT_EQ(other.paints, before + 1);
    qApp->removeEventFilter(&pacer);
}

// Nobody working in the application: the long frame holds repaints; the first key brings the
// short frame back and the held repaint comes at once.
TEST(FramePacer, TheUnattendedFrameHoldsRepaintsUntilTheNextInput)
{
    PacedWindow paced(50);
    // Frames far longer than anything the test does, so that no load can end them early.
    paced.pacer.setUnattendedFrame(5000, 300);
    CountingWindow& w = paced.window;
    EXPECT_EQ(paced.pacer.frameMs(), 50) << "setting it up counts as the user's doing";
    QTest::qWait(400);
    EXPECT_EQ(paced.pacer.frameMs(), 5000);
    w.value = 1;
    w.update();
    QCoreApplication::processEvents();
    w.value = 2;
    w.update();
    QCoreApplication::processEvents();
    QTest::qWait(800);
    EXPECT_NE(w.paintedValue, 2) << "held for the long frame";
    QTest::keyClick(&w, Qt::Key_Shift);
    EXPECT_EQ(paced.pacer.frameMs(), 50);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.paintedValue == 2; }, 2000)) << "the input releases the held paint";
}

} // namespace
