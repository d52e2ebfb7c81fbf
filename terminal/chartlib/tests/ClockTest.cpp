#include <SarvikChartLib/CustomEventFilter.h>
#include <SarvikChartLib/DateTimeClass.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimerEvent>
#include <QWidget>

namespace {

// Ticks the clock as its one-second timer would, without waiting.
void tick(int n)
{
    for (int i = 0; i < n; ++i) {
        QTimerEvent e(0);
        QCoreApplication::sendEvent(&DateTimeClass::getInstance(), &e);
    }
}

qint64 at(const QTime& t) { return QDateTime(QDate(2026, 3, 2), t).toMSecsSinceEpoch(); }

} // namespace

TEST(DateTimeClassTest, StoredTimeMovesOnlyAtTheMinuteChange)
{
    DateTimeClass& clock = DateTimeClass::getInstance();
    QSignalSpy spy(&clock, &DateTimeClass::sigMinutesChange);
    const QDateTime start = clock.setDateTimeMSecs(at(QTime(10, 30, 12, 400)));
    tick(47);
    EXPECT_EQ(clock.getDateTime(), start);
    EXPECT_EQ(spy.count(), 0);
    tick(1);
    EXPECT_EQ(clock.getDateTime().time(), QTime(10, 31, 0, 400));
    EXPECT_EQ(spy.count(), 1);
}

TEST(DateTimeClassTest, SettingAgainRestartsTheCount)
{
    DateTimeClass& clock = DateTimeClass::getInstance();
    QSignalSpy spy(&clock, &DateTimeClass::sigMinutesChange);
    clock.setDateTimeMSecs(at(QTime(9, 0, 50)));
    tick(5);
    clock.setDateTimeMSecs(at(QTime(9, 0, 50)));
    clock.setDateTimeMSecs(at(QTime(9, 0, 50))); // the same time twice raises nothing
    tick(9);
    EXPECT_EQ(spy.count(), 0);
    tick(1);
    EXPECT_EQ(spy.count(), 1);
}

TEST(CustomEventFilterTest, RelaysEveryEventAndConsumesNone)
{
    QWidget w;
    CustomEventFilter relay;
    w.installEventFilter(&relay);
    QList<QEvent::Type> seen;
    QObject::connect(&relay, &CustomEventFilter::eventHappened, [&](QEvent* e) { seen << e->type(); });
    w.setWindowTitle("relay"); // delivered as WindowTitleChange
    w.resize(50, 40);
    w.show();
    EXPECT_TRUE(seen.contains(QEvent::WindowTitleChange));
    EXPECT_TRUE(seen.contains(QEvent::Show));
    EXPECT_EQ(w.windowTitle(), "relay");
    EXPECT_TRUE(w.isVisible());
}
