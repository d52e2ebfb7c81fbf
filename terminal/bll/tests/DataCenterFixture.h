#pragma once

// A market data centre with its own data folder, fed by the loopback file server.

#include "TempFolder.h"

#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <SharedGlobals/LTranslater.h>

#include <QV/Base/Common/Log.h>

#include <QV/Testing/MarketFiles.h>
#include <QV/Testing/QuoteServer.h>
#include <QV/Testing/WebServer.h>

#include <QFile>

#include <boost/signals2/connection.hpp>

#include <fstream>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

// Reaches the centre's private operations for the tests.
struct StockDataCenterTestPeer {
    static void loadFile(StockDataCenter& c, bool first, QVector<int> kinds) { c.loadFile(first, kinds); }
    static void loadCalendar(StockDataCenter& c) { c.loadCalendar(false); }
    static void loadBlocks(StockDataCenter& c) { c.loadBlocksEx(false); }
    static void serverCommand(StockDataCenter& c, const std::string& text) { c.tcpServerToPCOperation(text); }
    static void sendBasicInfoRefresh(StockDataCenter& c, const QVector<int>& kinds) { c.SendBasicInfoRefresh(kinds); }
    static bool marketInitA(StockDataCenter& c) { return c.getMarketInitStatusA(); }
    static void waitWorkers(StockDataCenter& c) { c.waitJobsIdle(); }
    // Push handlers, as the decoder and the broker bridge call them.
    static void snapshotL1(StockDataCenter& c, Market::QuoteDef::L1TickEx* t) { c.tcpSubSnapshotL1(t); }
    static void snapshotL2(StockDataCenter& c, Market::QuoteDef::L2TickEx* t) { c.tcpSubSnapshotL2(t); }
    static void quote10L1(StockDataCenter& c, Market::QuoteDef::L1TickEx* t) { c.tcpSubQuote10L1(t); }
    static void quote10L2(StockDataCenter& c, Market::QuoteDef::L2TickEx* t) { c.tcpSubQuote10L2(t); }
    static void optionList(StockDataCenter& c, Market::QuoteDef::RespGetSnapshotList* l) { c.tcpOptionSnapshotList(l); }
    static void sortedList(StockDataCenter& c, Market::QuoteDef::RespGetSnapshotList* l) { c.tcpGetSortColumn(l); }
    static void smallList(StockDataCenter& c, Market::QuoteDef::RtnSmallBasicList* l) { c.tcpSmipleOptionSnapshotList(l); }
    static void positions(StockDataCenter& c, Market::QuoteDef::RtnSmallBasicList* l) { c.tcpPositionsList(l); }
    static void components(StockDataCenter& c, Market::QuoteDef::RtnSmallBasicList* l) { c.tcpPushIndexMent(l); }
    static void timer(StockDataCenter& c, Market::QuoteDef::RespPCTimer* p) { c.tcpPushTimer(p); }
    static void kline(StockDataCenter& c, Market::QuoteDef::RespPCKLine* p) { c.tcpPushKLine(p); }
    static void deals(StockDataCenter& c, Market::QuoteDef::RespTransaction* p) { c.tcpPushTransaction(p); }
    static void timerDeals(StockDataCenter& c, Market::QuoteDef::RespTimerTransaction* p) { c.tcpPushTimerTransaction(p); }
    static void preClose(StockDataCenter& c, Market::QuoteDef::RespPreClosePrice* p) { c.tcpPreClosePriceChanged(p); }
    static void brokerBook(StockDataCenter& c, Market::QuoteDef::L1TickEx* t) { c.brokerSubQuote10(t); }
    static void brokerTick(StockDataCenter& c, Market::QuoteDef::L1TickEx* t) { c.brokerSubTick(t); }
    // Sorted lists.
    static bool sortStocks(StockDataCenter& c, std::vector<boost::shared_ptr<StockInformation>>& rows, int by, int dir)
    {
        Market::QuoteDef::SnapshotCol col;
        return c.sortStocks(rows, by, dir, col);
    }
    static void blockContracts(StockDataCenter& c, const std::string& path, std::vector<Market::Quote::InstrumentKey>& out)
    {
        c.getBlockContracts(path, out);
    }
    static void setBlockRoot(StockDataCenter& c, std::shared_ptr<BlockItem> root)
    {
        QWriteLocker lock(&c.m_blockLock);
        c.m_blockRoot = std::move(root);
    }
    static int snapshotCol(int sortBy) { return StockDataCenter::SortByTypetoSnapshotCol(sortBy); }
};

class DataCenterFixture : public TempFolder {
protected:
    static constexpr int kDay = 20240528;

    void SetUp() override
    {
        TempFolder::SetUp();
        ::setenv("TZ", "Asia/Shanghai", 1);
        ::tzset();
        savedLanguage = LTranslater::lg;
        LTranslater::lg = LTranslater::Chinese;
        SettingSingleton::getInstance()->Initialize();
        // The configuration written above logs through log4cxx 1.0's asynchronous appender,
        // which may format the name of a link thread that has ended: these tests log nothing.
        QV::Base::Common::Log::uninit();
        ASSERT_TRUE(web.start());
        ASSERT_TRUE(backupWeb.start());
        configure({32, 33, 34, 36, 37, 6, 7});
        centre = StockDataCenter::getInstance();
        connections.emplace_back(centre->sigLoadMessage.connect([this](int kind, int state, QString text) {
            std::lock_guard<std::mutex> lock(mutex);
            messages.emplace_back(kind, state, text.toStdString());
        }));
    }
    void TearDown() override
    {
        connections.clear();
        StockDataCenter::delInstance();
        web.stop();
        backupWeb.stop();
        LTranslater::lg = savedLanguage;
        TempFolder::TearDown();
    }

    // The downloaded configuration: the two file servers and the kinds to keep.
    void configure(const std::vector<int>& kinds, bool primaryUp = true)
    {
        std::string list;
        for (int k : kinds) list += std::to_string(k) + "/";
        list += "0/0/0"; // the configuration's last three parts are not kinds
        const std::string path = dir + "/config.ini";
        std::ofstream(path) << "[Service]\nBasicInfoFileUrl=" << (primaryUp ? web.url("/files/") : "http://127.0.0.1:1/files/")
                            << "\nBasicInfoFileUrlIdc=" << backupWeb.url("/backup/") << "\n[User]\nnewFiles=" << list
                            << "\n";
        SystemSingleton::getInstance()->loadConfig(QString::fromStdString(path));
    }

    std::string dataPath(const std::string& name) const
    {
        return SettingSingleton::getInstance()->getDataDir().toStdString() + name;
    }

    bool sawMessage(int kind, const std::string& text = std::string())
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& m : messages) {
            if (std::get<0>(m) == kind && (text.empty() || std::get<2>(m) == text)) return true;
        }
        return false;
    }

    static Market::Quote::InstrumentKey key(int exchange, const char* code)
    {
        Market::Quote::InstrumentKey k;
        k.exchange = exchange;
        k.setCode(code, std::strlen(code));
        return k;
    }

    QV::Testing::QuoteServer quotes;
    QV::Testing::MarketFiles files{QV::Testing::MarketFiles::from(quotes.instruments()), kDay};
    QV::Testing::WebServer web;
    QV::Testing::WebServer backupWeb;
    StockDataCenter* centre = nullptr;
    LTranslater::Language savedLanguage = LTranslater::Chinese;
    std::mutex mutex;
    std::vector<std::tuple<int, int, std::string>> messages;
    std::vector<boost::signals2::scoped_connection> connections;
};
