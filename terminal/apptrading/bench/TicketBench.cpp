// Figures of the order ticket on the GUI thread: a press until the request is handed to the
// order-system channel (prompts answered at once), against a direct reqOrderBuySell of the
// same request in the same run; and a stock switch of the ticket over 16 distinct stocks
// (kinds, entries, ladder, quantities; the web lookups run on the pool and are not waited for).
#include "BenchApplication.h"
#include "ButtonLine.h"
#include "StockNumWidget.h"
#include "TypeCombox.h"
#include "TradingPanel.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OMSManager.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SharedGlobals/LTranslater.h>

#ifdef QV_TICKET_BENCH_OMS
#include <QV/Testing/OmsServer.h>
#endif

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstring>
#include <memory>
#include <vector>

namespace {

QApplication* ticketApp()
{
    static QApplication* a = benchApplication();
    // The ticket tells its order kinds apart by their texts.
    static const bool texts = LTranslater::loadFile(
        QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../station/language/English.ini"));
    (void)texts;
    return a;
}

StockSearch benchStock(int i)
{
    StockSearch s;
    s.kind = StockSearch::KindInstrument;
    const int exchanges[] = {7, 9, 5, 6};
    s.exchange = exchanges[i % 4];
    s.code = s.exchange == 9 ? QStringLiteral("US%1").arg(i) : QStringLiteral("%1").arg(700 + i, 5, 10, QLatin1Char('0'));
    s.name = QStringLiteral("Bench %1").arg(i);
    s.tradingUnit = s.exchange == 9 ? 1 : 100;
    s.precision = 3;
    s.tickRule = 1;
    s.priceTick = 0.001;
    return s;
}

// The ticket's lookups answered at once, its prompts accepted.
void quiet(TradeWidget& w)
{
    w.confirm = [](ReadLocalDataBase::DataName, const QString&, const QPoint&, QList<QString>&) { return 1; };
    w.notify = [](const QString&) {};
    w.inform = [](const QString&, const QString&) {};
    w.riskCue = [](const QString&) { return true; };
    w.stockInfoSource = [](const QString&, const QString&) { return ServiceStockInfo(); };
    w.savedNumSource = [](const QString&, int) { return QStringLiteral("-1"); };
}

#ifdef QV_TICKET_BENCH_OMS
struct Connected {
    Connected()
    {
        server.addUser("A1001", "pw-a");
        const QString path = dir.path() + QStringLiteral("/config.ini");
        {
            QSettings ini(path, QSettings::IniFormat);
            ini.setValue(QStringLiteral("Service/OMSUrlDay"), QStringLiteral("127.0.0.1:%1").arg(server.port()));
        }
        SystemSingleton::getInstance()->loadConfig(path);
        ReceiveLoginData data = SystemSingleton::getInstance()->getUserInfo();
        data.funds_info.funds_account = QStringLiteral("A1001");
        SystemSingleton::getInstance()->setUserInfo(data);
        OMSManager::getInstance()->startOMS();
        QElapsedTimer t;
        t.start();
        while (!OMSManager::getInstance()->isConnected() && t.elapsed() < 5000) QCoreApplication::processEvents();
        bool answered = false;
        auto c = QObject::connect(OMSTradeChannel::getInstance(), &OMSTradeChannel::sigRtnLoginOMS, qApp,
                                  [&answered](int, QString) { answered = true; });
        OMSTradeChannel::getInstance()->reqLogin(QStringLiteral("A1001"), QStringLiteral("pw-a"));
        t.restart();
        while (!answered && t.elapsed() < 5000) QCoreApplication::processEvents();
        QObject::disconnect(c);
        // The ticket places orders only once the account's positions are answered.
        bool positions = false;
        auto p = QObject::connect(OMSTradeChannel::getInstance(), &OMSTradeChannel::sigRespPositionList, qApp,
                                  [&positions] { positions = true; });
        OMSTradeChannel::getInstance()->reqPositionList(TradePositionReqData{QStringLiteral("A1001")});
        t.restart();
        while (!positions && t.elapsed() < 5000) QCoreApplication::processEvents();
        QObject::disconnect(p);
        LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
        SystemSingleton::getInstance()->setFristLogin(true);
    }
    ~Connected() { OMSManager::getInstance()->stopOMS(); }
    QTemporaryDir dir;
    QV::Testing::OmsServer server;
};

void BM_PressToChannel(benchmark::State& state)
{
    ticketApp();
    Connected link;
    const size_t before = link.server.received().size();
    TradingPanel panel;
    panel.ownsOrderSystem = false;
    quiet(panel);
    qint64 clock = 0;
    panel.steadyMs = [&clock] { return clock += 1000000; }; // every press past the duplicate window
    StockSearch s = benchStock(0);
    panel.setStock(s, true);
    // 16 distinct prices, so no single request is learnt.
    std::vector<QString> prices;
    for (int i = 0; i < 16; ++i) prices.push_back(QString::number(10.0 + 0.02 * i, 'f', 2));
    panel.numWidget()->setLText(QStringLiteral("100"));
    QString refusal;
    panel.notify = [&refusal](const QString& text) { refusal = text; };
    int confirmed = 0;
    panel.confirm = [&confirmed](ReadLocalDataBase::DataName, const QString&, const QPoint&, QList<QString>&) {
        ++confirmed;
        return 1;
    };
    size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        panel.priceLine()->setLText(prices[i++ % prices.size()]);
        state.ResumeTiming();
        panel.slotBuy();
    }
    QCoreApplication::processEvents();
    // Every press reached the order system (not a refusal); the figure counts all packages.
    link.server.waitUntil([&](const std::vector<QV::Testing::ReceivedPackage>& p) {
        return p.size() >= before + size_t(state.iterations());
    });
    if (!refusal.isEmpty()) state.SetLabel(refusal.toStdString());
    state.counters["confirmed"] = confirmed;
    state.counters["packages_per_press"] = double(link.server.received().size() - before) / double(state.iterations());
}
BENCHMARK(BM_PressToChannel)->Unit(benchmark::kMicrosecond);

void BM_DirectReqOrderBuySell(benchmark::State& state)
{
    ticketApp();
    Connected link;
    std::vector<reqOrderdata> requests(16);
    for (size_t i = 0; i < requests.size(); ++i) {
        reqOrderdata& r = requests[i];
        std::strcpy(r.code, "00700");
        r.exchange = 2;
        r.volume = 100;
        r.price = 10.0 + 0.02 * double(i);
        r.orderType = 2;
        r.timeInForce = 1;
        r.side = 1;
        r.openClose = 1;
    }
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(OMSTradeChannel::getInstance()->reqOrderBuySell(requests[i++ % 16]));
    QCoreApplication::processEvents();
}
BENCHMARK(BM_DirectReqOrderBuySell)->Unit(benchmark::kMicrosecond);
#endif

void BM_TicketStockSwitch(benchmark::State& state)
{
    ticketApp();
    TradingPanel panel;
    panel.ownsOrderSystem = false;
    quiet(panel);
    panel.resize(520, 420);
    std::vector<StockSearch> stocks;
    for (int i = 0; i < 16; ++i) stocks.push_back(benchStock(i));
    size_t i = 0;
    for (auto _ : state) {
        StockSearch s = stocks[i++ % stocks.size()];
        panel.setStock(s, true);
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_TicketStockSwitch)->Unit(benchmark::kMicrosecond);

} // namespace
