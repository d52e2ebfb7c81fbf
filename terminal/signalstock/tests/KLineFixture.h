#pragma once

// A market data centre with one year of day bars for two stocks, counting the indicator reads
// the charts make, and the helpers the K-line tests share.

#include "FakeQuoteCentre.h"
#include "SignalStockFakes.h"

#include <SarvikSignalStock/KLineMainController.h>
#include <SarvikSignalStock/KLineType.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/TargetArgCache.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>


#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>

class BarCentre : public FakeQuoteCentre {
public:
    ~BarCentre() override { install(nullptr); }

    void addBars(const QString& code, int exchange, int n, const QDate& first = QDate(2023, 1, 2))
    {
        addInstrument(code, exchange, 10, 2);
        ++revision;
        std::vector<KlineInner>& list = bars[keyText(Utility::convertKey(code, exchange))];
        list.clear();
        klineTimes.clear();
        for (int i = 0; i < n; ++i) {
            KlineInner b;
            b.time = QDateTime(first.addDays(i), QTime(0, 0));
            b.date = b.time.date().year() * 10000 + b.time.date().month() * 100 + b.time.date().day();
            const float base = 10 + float(std::sin(i / 7.0)) * 2;
            b.open = base;
            b.close = base + (i % 2 ? 0.3f : -0.3f);
            b.high = std::max(b.open, b.close) + 0.2f;
            b.low = std::min(b.open, b.close) - 0.2f;
            b.preClose = base;
            b.volume = 1000 + i * 10;
            b.amount = b.volume * base;
            b.rateText = QStringLiteral("1.00%");
            list.push_back(b);
            klineTimes.append(b.time);
        }
    }
    void getKLineTarget(const KLineSendData& request, std::vector<KlineInner>& out) override
    {
        ++targetReads;
        FakeQuoteCentre::getKLineTarget(request, out);
    }
    // A live push's change to the newest bar: its close, high and volume move by step.
    void changeNewestBar(const QString& code, int exchange, int step)
    {
        std::vector<KlineInner>& list = bars[keyText(Utility::convertKey(code, exchange))];
        if (list.empty()) return;
        ++revision;
        KlineInner& b = list.back();
        b.close = b.open + 0.01f * float(step % 16 - 8);
        b.high = std::max(b.high, b.close);
        b.low = std::min(b.low, b.close);
        b.volume += 100;
    }
    // Tests change `bars` directly too: only a user that changes them through addBars and
    // changeNewestBar turns the revisions on.
    std::uint64_t getKLineRevision(const KLineSendData&) override { return trackRevisions ? revision.load() : 0; }
    bool trackRevisions = false;
    std::atomic<std::uint64_t> revision{1};
    int klineSubs(const QString& code, int exchange) const { return count(Utility::convertKey(code, exchange), SubKLine); }

    std::atomic<int> targetReads{0};
};

inline KLineType dayType()
{
    KLineType t;
    t.name = QStringLiteral("Day");
    t.code = QStringLiteral("dk");
    t.stockType = 6;
    t.sendType = 1;
    return t;
}

inline KLineType weekType()
{
    KLineType t;
    t.name = QStringLiteral("Week");
    t.code = QStringLiteral("wk");
    t.stockType = 7;
    t.sendType = 2;
    return t;
}

// Runs a change a K-line page loads its bars anew for (a stock, a period) and waits until the
// new bars' times reached its navigator: a bar marked before then is unmarked again by their
// arrival, and the navigator's time and the indicator reads still hold from the bars before.
inline ::testing::AssertionResult reloads(KLineMainController* controller, const std::function<void()>& change)
{
    // Counted by a connection of its own (the fixture also serves the benchmarks, which link no
    // Qt Test).
    int times = 0;
    QObject guard;
    QObject::connect(controller, &KLineMainController::sendInitTimeList, &guard, [&times] { ++times; });
    change();
    if (!waitUntil([&] { return times > 0; })) return ::testing::AssertionFailure() << "no new bars came";
    return ::testing::AssertionSuccess();
}

class KLineCentreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The real centre first: it installs itself once, and the fake takes its place after.
        StockDataCenter::getInstance();
        centre = std::make_unique<BarCentre>();
        centre->addBars(QStringLiteral("00700"), 7, 300);
        centre->addBars(QStringLiteral("09988"), 7, 300);
        // The built-in indicator parameters, as the terminal loads them at start.
        LocalMemoryCache::getInstance()->getTargetCache()->loadData();
    }
    void TearDown() override
    {
        drainEvents();
        std::string why;
        EXPECT_TRUE(centre->balanced(&why)) << why;
        centre.reset();
        // The real centre back in place: a later test that logs in to the backend reuses it.
        IQuoteDataCenter::install(StockDataCenter::getInstance());
    }
    std::unique_ptr<BarCentre> centre;
};
