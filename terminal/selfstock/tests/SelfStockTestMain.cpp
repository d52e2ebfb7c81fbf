#include "SelfStockTestSupport.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OptionStockCache.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveOptionStockData.h>
#include <SarvikCommon/RequestEditOptionStockOrderList.h>
#include <SarvikCommon/RequestEditOptionStockOrderNode.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCommon/SendOptionStockData.h>
#include <SharedGlobals/LTranslater.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <unistd.h>

// Read by the leak checker of sanitizer builds.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libqoffscreen.so\n";
}

namespace selfstock_test {

FakeWeb& web()
{
    static FakeWeb* instance = new FakeWeb();
    return *instance;
}

int FakeWeb::getCurrentUserOptionStockList(const SendOptionStockData&, OptionStockListAnswer& answer)
{
    ++listCalls;
    if (const int ms = hangMs.load()) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    if (failList) return 28;
    std::lock_guard<std::mutex> lock(mutex);
    answer.getHeader().response_code = 0;
    for (const WatchItem& it : items) {
        ReceiveOptionStockData d;
        d.stock_info.code = it.code;
        d.stock_info.exchange = it.exchange;
        d.pre_close_px = it.preClose;
        d.last_px = it.last;
        answer.getData().append(d);
    }
    return 0;
}

bool FakeWeb::addOrDeleteOptionStock(const QString& code, const QString& exchange, int flag)
{
    if (const int ms = hangMs.load()) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    std::lock_guard<std::mutex> lock(mutex);
    edits << QStringLiteral("%1 %2 %3").arg(flag).arg(code, exchange);
    return !failDelete;
}

void FakeWeb::editOptionStockOrder(RequestEditOptionStockOrderList& order)
{
    QStringList nodes;
    for (const auto& n : order.stock_info) nodes << n.code + ":" + n.exchange;
    std::lock_guard<std::mutex> lock(mutex);
    orders << nodes.join(",");
}

Market::QuoteDef::QuoteInstrumentInfo instrument(int exchange, const std::string& code, const std::string& name,
                                                 double preClose, int state, int type)
{
    using Info = Market::QuoteDef::QuoteInstrumentInfo;
    Info info;
    info.setInt(Info::ExchangeAt, exchange);
    info.setText(Info::CodeAt, Info::codeRoom, code);
    info.setText(Info::NameAt, Info::nameRoom, name);
    info.setInt(Info::InstrumentTypeAt, type);
    info.setInt(Info::TradeStateAt, state);
    info.setDouble(Info::PreCloseAt, preClose);
    return info;
}

void installIndex(const std::vector<Market::QuoteDef::QuoteInstrumentInfo>& records)
{
    StockSearchCache::getInstance()->Initialize(records);
}

std::vector<Market::QuoteDef::QuoteInstrumentInfo> market(int n)
{
    std::vector<Market::QuoteDef::QuoteInstrumentInfo> out;
    for (int i = 0; i < n; ++i) {
        char code[16];
        int exchange;
        if (i % 5 == 0) {
            exchange = 5;
            std::snprintf(code, sizeof code, "60%04d", i);
        } else if (i % 5 == 1) {
            exchange = 7;
            std::snprintf(code, sizeof code, "0%04d", i);
        } else {
            exchange = i % 5 == 2 ? 10 : 9;
            std::snprintf(code, sizeof code, "U%04d", i);
        }
        out.push_back(instrument(exchange, code, std::string("STOCK ") + code, 10.0 + i % 17));
    }
    return out;
}

QString webExchange(int exchange)
{
    switch (exchange) {
    case 5:
        return QStringLiteral("SESH");
    case 6:
        return QStringLiteral("SESZ");
    case 7:
        return QStringLiteral("HKEX");
    case 9:
        return QStringLiteral("NASDAQ");
    case 10:
        return QStringLiteral("NYSE");
    default:
        return QStringLiteral("XX");
    }
}

StockSearch stock(const QString& code, int exchange)
{
    return StockSearchCache::getInstance()->quickGet(code, exchange);
}

Market::QuoteDef::NewSmallBasic push(const char* code, int exchange, double last, double preClose, int time, int phase,
                                     int state)
{
    Market::QuoteDef::NewSmallBasic r;
    r.date = 20261218;
    r.time = time;
    r.last = last;
    r.preClose = preClose;
    r.ext = phase;
    r.timeStatus = state;
    r.key.exchange = exchange;
    r.key.setCode(code, std::strlen(code));
    return r;
}

bool waitFor(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void loadWatchList(const QList<WatchItem>& items)
{
    web().setItems(items);
    LocalMemoryCache::getInstance()->getOptionStockCache()->loadData();
    QCoreApplication::processEvents();
}

namespace {
std::string g_texts;
} // namespace

void loadTestTexts()
{
    LTranslater::loadFile(QString::fromStdString(g_texts));
}

namespace {

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        std::string folder = ::testing::TempDir() + "qv-selfstock-XXXXXX";
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        static int argc = 1;
        static char name[] = "SarvikSelfStock_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
        LTranslater::lg = LTranslater::Chinese;
        // Numbered texts that tell one from another ("T<n>").
        const std::string texts = folder + "/texts.ini";
        g_texts = texts;
        {
            std::ofstream out(texts, std::ios::trunc);
            out << "[Text]\n";
            for (int i = 0; i <= 1000; ++i) out << i << "=T" << i << "\n";
        }
        ASSERT_TRUE(LTranslater::loadFile(QString::fromStdString(texts)));
        IWebServices::install(&web());
        LocalMemoryCache::getInstance()->startOptionStockThread();
        SettingSingleton::getInstance()->Initialize();
        SettingSingleton::getInstance()->InitializeCurrentUserData();
        ASSERT_FALSE(SettingSingleton::getInstance()->getCurrentUserIni().isEmpty());
    }
    void TearDown() override
    {
        QThread* cacheThread = LocalMemoryCache::getInstance()->optionStockThread();
        cacheThread->quit();
        cacheThread->wait(5000);
    }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new Environment);

} // namespace

} // namespace selfstock_test
