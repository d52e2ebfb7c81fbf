// The panel's GUI thread under 1,000 pushes a second over 500 watch-list stocks with 30 on
// view, for ten seconds: the counters are the longest gap of a 1 ms GUI timer (the event-loop
// stall; the figure is "max_stall_ms") and the row refreshes the pushes queued
// ("queued_refreshes", each only while none was pending) against the pushes sent ("pushes").
#include "OptionStocksArea.h"
#include "SelfStockLinks.h"

#include <SarvikSelfStock/SelfStockList.h>

#include <SarvikBLL/IWebServices.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OptionStockCache.h>
#include <SarvikBLL/QuoteInstrumentInfo.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/communication/QuoteDef.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveOptionStockData.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCommon/SendOptionStockData.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

class SelfStockListTestAccess {
public:
    static SelfStockLinks& links(SelfStockList& p) { return *p.m_links; }
    static OptionStocksArea* area(SelfStockList& p) { return p.m_area; }
};

namespace {

class ListWeb : public IWebServices {
public:
    QString userName() override { return QStringLiteral("bench"); }
    int userId() override { return 1; }
    QString areaCountryCode() override { return QStringLiteral("86"); }
    int stockTickClass(const QString&, const QString&) override { return 1; }
    int getCurrentUserOptionStockList(const SendOptionStockData&, OptionStockListAnswer& answer) override
    {
        answer.getHeader().response_code = 0;
        for (int i = 0; i < 500; ++i) {
            ReceiveOptionStockData d;
            d.stock_info.code = QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'));
            d.stock_info.exchange = QStringLiteral("HKEX");
            d.pre_close_px = 20;
            d.last_px = 20;
            answer.getData().append(d);
        }
        return 0;
    }
    bool addOrDeleteOptionStock(const QString&, const QString&, int) override { return true; }
    void editOptionStockOrder(RequestEditOptionStockOrderList&) override {}
    void loginOut() override {}
    QString currentLinkName() override { return QString(); }
    void setQuoteServer(const QString&) override {}
    QString quoteServer() override { return QString(); }
};

void BM_GuiUnderPushes(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "SarvikSelfStock_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QApplication::instance()) new QApplication(argc, argv);
    static ListWeb web;
    IWebServices::install(&web);
    using Info = Market::QuoteDef::QuoteInstrumentInfo;
    std::vector<Info> records;
    for (int i = 0; i < 500; ++i) {
        Info info;
        info.setInt(Info::ExchangeAt, 7);
        info.setText(Info::CodeAt, Info::codeRoom, QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')).toStdString());
        info.setText(Info::NameAt, Info::nameRoom, "Pushed company " + std::to_string(i));
        info.setDouble(Info::PreCloseAt, 20);
        records.push_back(info);
    }
    StockSearchCache::getInstance()->Initialize(records);
    LocalMemoryCache::getInstance()->getOptionStockCache()->loadData();

    for (auto _ : state) {
        SelfStockList panel;
        SelfStockListTestAccess::links(panel).subscribe = [](const std::vector<Market::Quote::InstrumentKey>&) {};
        SelfStockListTestAccess::links(panel).unsubscribe = [] {};
        panel.resize(330, 30 * 52 + 120);
        panel.show();
        QCoreApplication::processEvents();

        std::atomic<bool> stop{false};
        std::atomic<long long> pushes{0};
        std::thread feed([&] {
            // 1,000 a second over distinct stocks and prices.
            auto next = std::chrono::steady_clock::now();
            int t = 1;
            while (!stop) {
                for (int k = 0; k < 10; ++k, ++t) {
                    const int i = (t * 37) % 500;
                    std::vector<Market::QuoteDef::NewSmallBasic> rows(1);
                    rows[0].time = t;
                    rows[0].preClose = 20;
                    rows[0].last = 19 + (t % 200) * 0.01;
                    rows[0].key.exchange = 7;
                    char code[16];
                    std::snprintf(code, sizeof code, "P%05d", i);
                    rows[0].key.setCode(code, std::strlen(code));
                    StockDataCenter::getInstance()->sigOptionSmallList(rows);
                    ++pushes;
                }
                next += std::chrono::milliseconds(10);
                std::this_thread::sleep_until(next);
            }
        });
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, worst = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            worst = std::max(worst, now - last);
            last = now;
        });
        tick.start();
        const int before = SelfStockListTestAccess::links(panel).queuedRefreshes;
        while (clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        stop = true;
        feed.join();
        state.counters["max_stall_ms"] = double(worst);
        state.counters["pushes"] = double(pushes);
        state.counters["queued_refreshes"] = double(SelfStockListTestAccess::links(panel).queuedRefreshes - before);
    }
}
BENCHMARK(BM_GuiUnderPushes)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
