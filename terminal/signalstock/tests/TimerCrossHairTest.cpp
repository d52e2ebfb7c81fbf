// The time-share cross-hair as a user drives it: the pointer over the price chart, the arrow
// keys, and the pointer leaving, on the time-share page and in the history time-share window.

#include "SignalStockFakes.h"

#include "FakeQuoteCentre.h"

#include "HistoryTimer.h"
#include "HistoryTimerWindow.h"
#include "TimerMainWidget.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/TargetArgCache.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <KLineViewKit/TimerPannal.h>
#include <KLineViewKit/TimerTargetPannal.h>
#include <KLineViewKit/TimerThumb.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace crosshair {

const QColor kCrossColour(87, 107, 131);
const QColor kAxisBoxColour(84, 96, 107);
const QDate kDay(2024, 5, 28);

Market::QuoteDef::TimeLine minuteOf(int minute, double price)
{
    Market::QuoteDef::TimeLine p;
    p.date = kDay.year() * 10000 + kDay.month() * 100 + kDay.day();
    p.time = (9 * 60 + 30 + minute) / 60 * 10000000 + (9 * 60 + 30 + minute) % 60 * 100000;
    p.price = price;
    p.avgPrice = price;
    p.volume = 100 + minute;
    return p;
}

// 120 minutes from 9:30 on the axis, prices for all of them.
class CrossHairCentre : public FakeQuoteCentre {
public:
    CrossHairCentre()
    {
        for (const char* code : {"600000", "00700"}) {
            const int exchange = code[0] == '6' ? 5 : 7;
            addInstrument(QString::fromLatin1(code), exchange, 10, 2);
            auto& p = points[keyText(Utility::convertKey(QString::fromLatin1(code), exchange))];
            for (int m = 0; m < 120; ++m) p.push_back(minuteOf(m, 10 + (m % 17) * 0.01));
        }
        for (int m = 0; m < 120; ++m) axis.push_back(QDateTime(kDay, QTime(9, 30).addSecs(60 * m)));
    }
    ~CrossHairCentre() override { install(nullptr); }
};

class CrossHair : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = StockDataCenter::getInstance();
        centre = std::make_unique<CrossHairCentre>();
        LocalMemoryCache::getInstance()->getTargetCache()->loadData();
    }
    void TearDown() override
    {
        drainEvents();
        centre.reset();
        IQuoteDataCenter::install(previous);
    }

    // The pointer moves to `at` in `w`, as the window system delivers it: the global cursor is
    // there and the move goes to the widget, and from it, unhandled, to its parents.
    static void pointerTo(QWidget& w, const QPoint& at)
    {
        QCursor::setPos(w.mapToGlobal(at));
        QMouseEvent move(QEvent::MouseMove, at, w.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &move);
    }
    static void enter(QWidget& w, const QPoint& at)
    {
        QEnterEvent e(at, w.mapTo(w.window(), at), w.mapToGlobal(at));
        QApplication::sendEvent(&w, &e);
    }
    // The pointer leaves `inner` and every widget up to `outer`, as it does leaving the window.
    static void leave(QWidget* inner, QWidget* outer)
    {
        for (QWidget* w = inner; w; w = w->parentWidget()) {
            QEvent e(QEvent::Leave);
            QApplication::sendEvent(w, &e);
            if (w == outer) break;
        }
    }
    // The column holding the cross-hair's dashed vertical line, or -1.
    static int crossColumn(const QImage& img)
    {
        int best = -1;
        int most = img.height() / 4;
        for (int x = 0; x < img.width(); ++x) {
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                if (QColor(img.pixel(x, y)) == kCrossColour) ++n;
            if (n > most) {
                most = n;
                best = x;
            }
        }
        return best;
    }
    static int pixelsOf(const QImage& img, const QColor& c)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (QColor(img.pixel(x, y)) == c) ++n;
        return n;
    }
    static QImage shot(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The x of the axis point nearest to the pointer's x (the earlier of two equally near).
    static int pointNear(const TimerThumbArg& arg, int x)
    {
        int best = -1;
        for (const auto& [t, px] : arg.timeX)
            if (best == -1 || std::abs(px - x) < std::abs(best - x)) best = px;
        return best;
    }

    std::unique_ptr<CrossHairCentre> centre;
    IQuoteDataCenter* previous = nullptr;
};

}  // namespace crosshair

using crosshair::CrossHair;

TEST_F(CrossHair, TimeSharePageLineFollowsThePointerAndTheKeysAndGoesWhenThePointerLeaves)
{
    TimerMainWidget page;
    page.resize(900, 640);
    page.show();
    TimerThumbArg arg;
    QObject::connect(page.axis(), &TimerThumb::sendTimerArg, &page, [&](const TimerThumbArg& a) { arg = a; });
    page.setActivate(true);
    StockSearch s = stockOf(QStringLiteral("600000"), 5);
    s.target = 1;
    page.setStock(s);
    ASSERT_TRUE(waitUntil([&] { return page.axisEnd().isValid(); }));
    drainEvents();
    TimerPannal* price = page.pricePanel();
    TimerTargetPannal* volume = page.volumePanel();
    page.getTarget();
    ASSERT_TRUE(waitUntil([&] { return arg.timeX.size() == 120; }));

    enter(page, QPoint(400, 100));
    // Each move draws the line on the point under the pointer, not on the one before it.
    for (int x : {300, 520, 521, 180}) {
        SCOPED_TRACE(x);
        pointerTo(*price, QPoint(x, 100));
        shot(page.axis());  // the axis paints between moves, as in the window
        const int expected = pointNear(arg, x);
        EXPECT_EQ(arg.curX, expected);
        EXPECT_EQ(crossColumn(shot(price)), expected);
        EXPECT_EQ(crossColumn(shot(volume)), expected);
    }
    // The arrow keys step the line one point each press, from where the pointer left it.
    const int from = arg.curX;
    std::vector<int> xs;
    for (const auto& [t, px] : arg.timeX) xs.push_back(px);
    const auto at = std::find(xs.begin(), xs.end(), from);
    ASSERT_TRUE(at != xs.end() && at + 2 < xs.end());
    QTest::keyClick(&page, Qt::Key_Right);
    EXPECT_EQ(crossColumn(shot(price)), *(at + 1));
    shot(page.axis());
    QTest::keyClick(&page, Qt::Key_Right);
    EXPECT_EQ(crossColumn(shot(price)), *(at + 2));
    EXPECT_EQ(crossColumn(shot(volume)), *(at + 2));
    QTest::keyClick(&page, Qt::Key_Left);
    EXPECT_EQ(crossColumn(shot(price)), *(at + 1));
    EXPECT_GT(pixelsOf(shot(page.axis()), crosshair::kAxisBoxColour), 0);  // the axis box shows the point

    // The pointer leaves the chart: the line, the value boxes and the axis box go with it.
    pointerTo(*price, QPoint(500, 200));
    leave(price, &page);
    EXPECT_EQ(crossColumn(shot(price)), -1);
    EXPECT_EQ(pixelsOf(shot(price), crosshair::kCrossColour), 0);
    EXPECT_EQ(pixelsOf(shot(volume), crosshair::kCrossColour), 0);
    EXPECT_EQ(pixelsOf(shot(page.axis()), crosshair::kAxisBoxColour), 0);
    // Back over the chart, the cross-hair returns at the pointer.
    enter(page, QPoint(400, 100));
    pointerTo(*price, QPoint(400, 100));
    EXPECT_EQ(crossColumn(shot(price)), pointNear(arg, 400));
}

TEST_F(CrossHair, HistoryWindowArrowKeysMoveTheLineAndTheAxisBoxTogether)
{
    HistoryTimerWindow window;
    window.resize(1000, 700);
    window.show();
    HistoryTimer* chart = window.chart();
    TimerThumbArg arg;
    QObject::connect(chart->axis(), &TimerThumb::sendTimerArg, chart, [&](const TimerThumbArg& a) { arg = a; });
    TimerKLineSendData day;
    day.code = QStringLiteral("00700");
    day.exchange = 7;
    day.dayCount = 1;
    day.flag = true;
    day.day = QDateTime(crosshair::kDay, QTime());
    window.setSendData(day);
    ASSERT_TRUE(waitUntil([&] { return arg.timeX.size() == 120; }));
    drainEvents();
    TimerPannal* price = chart->pricePanel();
    std::vector<int> xs;
    for (const auto& [t, px] : arg.timeX) xs.push_back(px);

    enter(*chart, QPoint(10, 10));
    // From no cursor Right takes the first point; each press after it steps one point.
    QTest::keyClick(chart, Qt::Key_Right);
    EXPECT_EQ(arg.curX, xs[0]);
    EXPECT_EQ(crossColumn(shot(price)), xs[0]);
    for (int i = 1; i <= 3; ++i) QTest::keyClick(chart, Qt::Key_Right);
    EXPECT_EQ(arg.curX, xs[3]);
    EXPECT_EQ(crossColumn(shot(price)), xs[3]);
    EXPECT_EQ(crossColumn(shot(chart->volumePanel())), xs[3]);
    QTest::keyClick(chart, Qt::Key_Left);
    EXPECT_EQ(crossColumn(shot(price)), xs[2]);
    // The axis box stands at the same point as the line.
    const QImage axis = shot(chart->axis());
    EXPECT_EQ(QColor(axis.pixel(xs[2] + 2, axis.height() / 2)), crosshair::kAxisBoxColour);
    EXPECT_NE(QColor(axis.pixel(xs[2] - 2, axis.height() / 2)), crosshair::kAxisBoxColour);
}
