// A push repaints only the part of the time-share panel it changed; what the window then
// shows must be the picture of a panel painted whole with the pushed series.

#include <KLineViewKit/TimerPannal.h>
#include <KLineViewKit/TimerThumb.h>

#include "ChartTestUtil.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace ChartTest;

namespace {

double wave(int i)
{
    return 10 + 0.5 * std::sin(i / 20.0);
}

// Two series (main and an overlay) of `points` minutes, their keys holding their ranges.
TimerPannal::SeriesMap twoSeries(int points, const std::function<double(int)>& price)
{
    TimerDataKey main;
    main.name = "price";
    main.color = QColor(62, 140, 253);
    main.isMain = true;
    TimerDataKey other;
    other.name = "other";
    other.color = QColor(255, 163, 1);
    QMap<QDateTime, TimerData> m, o;
    for (int i = 0; i < points; ++i) {
        TimerData d;
        d.time = minute(i);
        d.price = price(i);
        d.rate = (d.price - 10) / 10;
        m[d.time] = d;
        d.price = 10 + 0.4 * std::cos(i / 15.0);
        o[d.time] = d;
    }
    for (auto* pair : {&m, &o}) {
        TimerDataKey& k = pair == &m ? main : other;
        k.max = -1e9;
        k.min = 1e9;
        for (const TimerData& d : *pair) {
            k.max = std::max(k.max, d.price);
            k.min = std::min(k.min, d.price);
        }
    }
    TimerPannal::SeriesMap s;
    s.insert(main, m);
    s.insert(other, o);
    return s;
}

// The points of `after` from minute `from` on, as the channel sends a push: a series that
// changed as changes, one that did not whole (the very map held before).
TimerSeriesPatch pushOf(const TimerPannal::SeriesMap& before, const TimerPannal::SeriesMap& after, int from)
{
    TimerSeriesPatch patch;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!it.key().isMain && before.value(it.key()).size() == it.value().size()) {
            patch.series.insert(before.find(it.key()).key(), before.value(it.key()));
            continue;
        }
        QMap<QDateTime, TimerData> changed;
        for (auto p = it.value().lowerBound(minute(from)); p != it.value().cend(); ++p) changed.insert(p.key(), p.value());
        patch.series.insert(it.key(), changed);
        patch.partial.insert(it.key().name);
    }
    return patch;
}

// Keeps the region of the last paint event.
struct PaintRegion : QObject {
    QRegion last;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) last = static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

void settle()
{
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

} // namespace

TEST(TimerPannalPush, PartialRepaintShowsThePictureOfTheWholePaint)
{
    TimerThumb axis(nullptr, false);
    TimerThumbArg arg;
    axis.resize(800, 14);
    axis.show();
    QObject::connect(&axis, &TimerThumb::sendTimerArg, [&](const TimerThumbArg& a) { arg = a; });
    render(axis);
    std::vector<QDateTime> times;
    for (int i = 0; i < 241; ++i) times.push_back(minute(i));
    axis.setAllTime(times);

    struct Case {
        const char* what;
        int before;  // minutes shown before the push
        int after;   // minutes after it
        int from;    // the first minute the push sets
        std::function<double(int)> price;
        int quantity; // the own position, with its box
        bool partial; // repainted in part
    };
    const Case cases[] = {
        {"the newest minute moves within the range", 200, 200, 199, [](int i) { return i == 199 ? 10.1 : wave(i); }, 0,
         true},
        {"a minute is added within the range", 200, 201, 200, [](int i) { return i == 200 ? 10.05 : wave(i); }, 0, true},
        {"with the position box", 200, 200, 199, [](int i) { return i == 199 ? 9.9 : wave(i); }, 300, true},
        {"the newest minute sets a new high", 200, 200, 199, [](int i) { return i == 199 ? 12.0 : wave(i); }, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TimerPannal::SeriesMap before = twoSeries(c.before, wave);
        const TimerPannal::SeriesMap after = twoSeries(c.after, c.price);

        TimerPannal pushed;
        pushed.resize(800, 400);
        pushed.setCenterPrice(10);
        pushed.setSelfPrice(10.02, c.quantity);
        pushed.show();
        PaintRegion region;
        pushed.installEventFilter(&region);
        pushed.setData(arg, before);
        settle();
        pushed.updateTarget(pushOf(before, after, c.from));
        settle();
        EXPECT_EQ(region.last != QRegion(pushed.rect()), c.partial) << region.last.boundingRect().x();
        const QImage shown = pushed.windowHandle()->screen()->grabWindow(pushed.winId()).toImage().convertToFormat(
            QImage::Format_RGB32);

        TimerPannal whole;
        whole.resize(800, 400);
        whole.setCenterPrice(10);
        whole.setSelfPrice(10.02, c.quantity);
        whole.show();
        whole.setData(arg, after);
        const QImage expected = whole.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), expected.size());
        int differing = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) differing += shown.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differing, 0);
        if (differing) {
            savePng(shown, QStringLiteral("push_partial_%1").arg(int(&c - cases)));
            savePng(expected, QStringLiteral("push_whole_%1").arg(int(&c - cases)));
        }
    }
}
