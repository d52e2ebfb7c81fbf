// The backend's instrument list as the terminal's pages meet it: a market data centre logged
// in to the in-process backend downloads and loads its instrument files, and the pages read
// names, states, flags, related warrants, index members and the block tree from the centre
// and the search index. Every expected value comes from the tables here.

#include <QV/Testing/Backend.h>
#include <QV/Testing/Universe.h>

#include "BackendClientSetup.h"

#include <QV/Base/Common/Log.h>

#include <SarvikBLL/QuoteInstrumentInfo.h>
#include <SarvikBLL/RTdata.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/StockService.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/UserService.h>
#include <SarvikBLL/communication/CommunicationManager.h>
#include <SarvikBLL/datacenter/BlockItem.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikCommon/ReceiveLoginData.h>
#include <SarvikCommon/SendNormalHeader.h>
#include <SarvikCore/WebBasisAPI.h>
#include <SarvikCore/WebBasisSettings.h>

#include <PlatformOs/DeviceIdentity.h>
#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

bool universeWaitFor(const std::function<bool()>& condition, std::chrono::seconds limit = 30s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// A terminal's data centre logged in to the in-process backend with its files loaded.
class BackendUniverse : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = backend_client::makeUserFolder("qv-universe");
        ASSERT_FALSE(dir.empty());
        ::setenv("TZ", "Asia/Shanghai", 1);
        ::tzset();
        savedLanguage = LTranslater::lg;
        LTranslater::lg = LTranslater::Chinese;
        SettingSingleton::getInstance()->Initialize();
        QV::Base::Common::Log::uninit();

        ASSERT_TRUE(backend.start());
        ASSERT_TRUE(backend_client::configureFrom(dir, backend.configIniUrl(), backend.caFile()));
        ASSERT_EQ(UserService::Login("13700137000", "Demo5678", "+86", 1), 0);

        centre = StockDataCenter::getInstance();
        std::mutex m;
        std::condition_variable cv;
        int state = 999;
        boost::signals2::scoped_connection c = CommunicationManager::getInstance().sigStationState.connect([&](int s) {
            std::lock_guard<std::mutex> lock(m);
            if (s == 0 || s == -1 || s == -2) state = s;
            cv.notify_all();
        });
        centre->login(backend.quotes().address(), "13700137000");
        {
            std::unique_lock<std::mutex> lock(m);
            cv.wait_for(lock, 30s, [&] { return state != 999; });
            ASSERT_EQ(state, 0);
        }
        centre->downFile(true);
        ASSERT_TRUE(universeWaitFor([this] {
            const auto root = centre->getBlockItemPtr();
            return root && !root->m_Childs.empty();
        }));
    }
    void TearDown() override
    {
        if (centre) {
            centre->logOut();
            CommunicationManager::getInstance().waitRetired();
            StockDataCenter::delInstance();
        }
        backend.stop();
        LTranslater::lg = savedLanguage;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    Market::QuoteDef::QuoteInstrumentInfo record(const char* code, int exchange)
    {
        Market::QuoteDef::QuoteInstrumentInfo info;
        EXPECT_TRUE(centre->getInstrumentInfo(QString::fromUtf8(code), exchange, info)) << code;
        return info;
    }

    std::string dir;
    QV::Testing::Backend backend;
    StockDataCenter* centre = nullptr;
    LTranslater::Language savedLanguage = LTranslater::Chinese;
};

} // namespace

TEST_F(BackendUniverse, SearchNamesCountsStatesAndFlagsOfTheInstrumentRecords)
{
    StockSearchCache* search = StockSearchCache::getInstance();

    // What a user types and the instrument that answers first.
    const struct {
        const char* page;
        const char* typed;
        const char* code;
        int exchange;
        const char* name;
    } searches[] = {
        {"watch list", "600000", "600000", 5, "华信科技"},
        {"watch list", "华信科技", "600000", 5, "华信科技"},
        {"watch list", "HXKJ", "600000", 5, "华信科技"},
        {"order book", "00700", "00700", 7, "嘉峰能源控股"},
        {"order book", "嘉峰能源控股", "00700", 7, "嘉峰能源控股"},
        {"order book", "KAFUNG ENERGY", "00700", 7, "嘉峰能源控股"},
        {"watch list", "NORTHWIND TECHNOLOGY", "AAPL", 9, "Northwind Technology Inc"},
        {"market overview", "沪深300", "000300", 5, "沪深300"},
        {"option chain", "AAPL@C200", "AAPL@C200", 10, "AAPL 2027-01-15 200 Call"},
    };
    for (const auto& s : searches) {
        QList<StockSearch> found;
        search->matchStockData(QString::fromUtf8(s.typed), found, 1);
        ASSERT_FALSE(found.isEmpty()) << s.page << ": " << s.typed;
        EXPECT_EQ(found.front().code.toStdString(), s.code) << s.page << ": " << s.typed;
        EXPECT_EQ(found.front().exchange, s.exchange) << s.page << ": " << s.typed;
        EXPECT_EQ(found.front().name.toStdString(), s.name) << s.page << ": " << s.typed;
    }

    // Instruments of each market (indices listed apart) and what the files lack.
    const struct {
        const char* page;
        int exchange;
        int stocks;
    } counts[] = {
        {"market overview", 5, 300},  {"market overview", 6, 300},
        {"market overview", 7, 1850}, // 150 stocks, 1,500 warrants, 200 bull/bear contracts
        // NYSE: 50 stocks, 1,641 options (520 strikes of the first expiry, 100 of three more, and
        // the "@" code)
        {"market overview", 9, 50},   {"market overview", 10, 1691},
        {"trading page", 8, 5}, // the Singapore stocks the order system's accounts hold
    };
    for (const auto& c : counts)
        EXPECT_EQ(search->GetStocksByExchange(c.exchange).size(), c.stocks) << c.page << ": exchange " << c.exchange;
    // Watch list: a stock the web services know and the instrument files lack.
    EXPECT_TRUE(StockService::getStockBasicInfo(QStringLiteral("603999"), QStringLiteral("SESH")).valid);
    EXPECT_FALSE(centre->getStock(QStringLiteral("603999"), 5));
    // Price decimals: Hong Kong's stocks are quoted to three places, its indices to two.
    for (const auto& [code, decimals] : {std::make_pair("00700", 3), std::make_pair("HSI", 2), std::make_pair("HSTECH", 2)}) {
        const auto stock = centre->getStock(QString::fromLatin1(code), 7);
        ASSERT_TRUE(stock) << code;
        EXPECT_EQ(stock->getInstrumentInfo().precision(), decimals) << code;
    }

    // States (offset 314) and the one-byte flags of the order book (312 Stock Connect, 313
    // derivatives, 406 margin, 407 short selling), lot sizes and the names of both languages.
    const struct {
        const char* page;
        const char* code;
        int exchange;
        int status;
        int connect, derivatives, margin, shortSell;
        int lot;
        const char* english;
    } records[] = {
        {"watch list", "601000", 5, 1, 1, 0, 0, 0, 100, "Dingli Shipbuilding Co., Ltd."},
        {"watch list", "601003", 5, 4, 1, 0, 1, 0, 100, "Yuanhang Securities Co., Ltd."},
        {"watch list", "000101", 6, 1, 0, 0, 1, 0, 100, "Jiahe Education Co., Ltd."},
        {"watch list", "00175", 7, 4, 1, 0, 0, 0, 200, "Hang Fai Trust Limited"},
        {"watch list", "NORB", 9, 20, 0, 0, 0, 0, 1, "Northwind Bank Inc"},
        {"order book", "600000", 5, 0, 1, 0, 1, 0, 100, "Huaxin Technology Co., Ltd."},
        {"order book", "00001", 7, 0, 1, 0, 1, 1, 200, "Ka Fung Technology Holdings Limited"},
        {"order book", "00700", 7, 0, 1, 1, 0, 0, 1000, "Ka Fung Energy Holdings Limited"},
        {"order book", "AAPL", 9, 0, 0, 1, 0, 1, 1, "Northwind Technology Inc"},
        {"trading page", "D05", 8, 0, 0, 0, 0, 0, 100, "Lion City Bank Limited"},
    };
    for (const auto& r : records) {
        const auto info = record(r.code, r.exchange);
        const unsigned char* b = info.data();
        EXPECT_EQ(info.tradeState(), r.status) << r.page << ": " << r.code;
        EXPECT_EQ(b[312], r.connect) << r.page << ": " << r.code;
        EXPECT_EQ(b[313], r.derivatives) << r.page << ": " << r.code;
        EXPECT_EQ(b[406], r.margin) << r.page << ": " << r.code;
        EXPECT_EQ(b[407], r.shortSell) << r.page << ": " << r.code;
        EXPECT_EQ(info.tradingUnit(), r.lot) << r.page << ": " << r.code;
        EXPECT_EQ(info.getText(441, 320), r.english) << r.page << ": " << r.code;
    }
}

TEST_F(BackendUniverse, HongKongDerivativesOptionsAndIndexMembers)
{
    StockSearchCache* search = StockSearchCache::getInstance();
    auto related = [search](const char* code, int kind, bool& notFound) {
        QList<RTdata> rows;
        notFound = false;
        search->getRelated(kind == 1, kind == 2, kind == 3, kind == 4, QString::fromUtf8(code), rows, notFound);
        return rows;
    };

    // News and warrants: the underlying's related rows of each kind.
    const struct {
        int kind;
        int rows;
        const char* firstCode;
        const char* firstName;
    } kinds[] = {
        {1, 800, "10001", "嘉峰港線2612購A"},
        {2, 700, "20001", "嘉峰港線2612沽A"},
        {3, 100, "50001", "嘉峰港線2612牛A"},
        {4, 100, "60001", "嘉峰港線2612熊A"},
    };
    bool notFound = true;
    for (const auto& k : kinds) {
        const QList<RTdata> rows = related("00700", k.kind, notFound);
        EXPECT_FALSE(notFound);
        ASSERT_EQ(rows.size(), k.rows) << "news and warrants: kind " << k.kind;
        EXPECT_EQ(rows.front().texts[1].toStdString(), k.firstCode) << "news and warrants: kind " << k.kind;
        EXPECT_EQ(rows.front().texts[2].toStdString(), k.firstName) << "news and warrants: kind " << k.kind;
    }
    related("00005", 1, notFound);
    EXPECT_TRUE(notFound) << "news and warrants: a stock without derivatives";

    // The warrant page's columns: maturity (text 8), strike (21), ratio (13), call price (11),
    // issuer (3 and 4).
    const struct {
        const char* code;
        int kind;
        const char* maturity;
        const char* strike;
        const char* ratio;
        const char* callPrice;
        const char* issuer;
    } warrants[] = {
        {"10001", 1, "20261230", "358.120", "10", "--", "Harbourline Securities (Asia) Limited"},
        {"10002", 1, "20261231", "356.250", "100", "--", "Jadepeak Financial Products Limited"},
        {"10003", 1, "20270104", "350.730", "50", "--", "Eastgate Capital Markets (Hong Kong) Limited"},
        {"10013", 1, "20261230", "365.190", "0", "--", "Northstar Structured Products Limited"},
        {"50001", 3, "20261230", "287.200", "10", "292.940", "Harbourline Securities (Asia) Limited"},
        {"60002", 4, "20261231", "386.610", "100", "378.880", "Jadepeak Financial Products Limited"},
    };
    for (const auto& w : warrants) {
        const QList<RTdata> rows = related("00700", w.kind, notFound);
        const RTdata* row = nullptr;
        for (const RTdata& r : rows)
            if (r.texts[1] == QLatin1String(w.code)) row = &r;
        ASSERT_TRUE(row) << "news and warrants: " << w.code;
        EXPECT_EQ(row->texts[8].toStdString(), w.maturity) << w.code;
        EXPECT_EQ(row->texts[21].toStdString(), w.strike) << w.code;
        EXPECT_EQ(row->texts[13].toStdString(), w.ratio) << w.code;
        EXPECT_EQ(row->texts[11].toStdString(), w.callPrice) << w.code;
        EXPECT_EQ(row->texts[4].toStdString(), w.issuer) << w.code;
    }
    // Maturities across month and year ends; one contract that never traded.
    std::set<std::string> maturities;
    for (const RTdata& r : related("00700", 1, notFound)) maturities.insert(r.texts[8].toStdString());
    for (const char* m : {"20261230", "20261231", "20270104", "20270129", "20270201", "20270630", "20270701"})
        EXPECT_EQ(maturities.count(m), 1u) << "news and warrants: maturity " << m;
    EXPECT_EQ(record("10021", 7).preClose(), 0.0) << "news and warrants: a warrant without a price";

    // Option chain: calls and puts of one US stock under the usual US option symbol, 520
    // strikes of the first expiry and 100 of each later one, and a code with "@".
    const auto call = record("AAPL270115C00060000", 10);
    EXPECT_EQ(call.instrumentType(), 0x20001);
    EXPECT_EQ(call.underlyingCode(), "AAPL");
    EXPECT_EQ(record("AAPL270115P00579000", 10).instrumentType(), 0xA0001);
    EXPECT_FALSE(centre->getStock(QStringLiteral("AAPL270115C00580000"), 10)) << "option chain: 520 strikes only";
    EXPECT_TRUE(centre->getStock(QStringLiteral("AAPL270416P00239000"), 10)) << "option chain: the fourth expiry";
    EXPECT_FALSE(centre->getStock(QStringLiteral("AAPL270416P00240000"), 10)) << "option chain: 100 strikes later";
    EXPECT_TRUE(centre->getStock(QStringLiteral("AAPL@C200"), 10)) << "option chain";

    // Order book: the members of the indices and the sector.
    centre->downIndexMent();
    const IndexMemberMap members = centre->getIndexMembers();
    const struct {
        int kind;
        const char* index;
        int count;
        const char* firstCode;
    } indices[] = {
        {38, "000300", 300, "600000"}, {38, "000905", 500, "000021"}, {38, "BK0475", 15, "600069"},
        {38, "399006", 60, "300001"},  {39, "HSI", 80, "00001"},      {39, "HSTECH", 30, "00700"},
        {40, ".NDX", 40, "AAPL"},
    };
    for (const auto& i : indices) {
        const auto list = members.value(i.kind).value(QString::fromUtf8(i.index));
        ASSERT_EQ(list.size(), i.count) << "order book: " << i.index;
        EXPECT_EQ(std::string(list.front().first.code), i.firstCode) << "order book: " << i.index;
        // Each member's text is its weight in per cent; an index's weights make its whole.
        double total = 0.0;
        for (const auto& member : list) {
            bool number = false;
            const double weight = member.second.toDouble(&number);
            EXPECT_TRUE(number && weight > 0.0) << i.index << " " << member.first.code << ": " << member.second.toStdString();
            total += weight;
        }
        EXPECT_NEAR(total, 100.0, 0.0001 * i.count) << "order book: " << i.index;
    }
}

TEST_F(BackendUniverse, BlockTreeAndItsSecondVersion)
{
    // Market overview: the markets at the first level (the menu's first row, whose flags go by
    // position), their blocks with the sub-block counts, and the big and empty blocks.
    using Shape = std::vector<std::pair<std::string, std::size_t>>;
    auto shape = [](const std::shared_ptr<BlockItem>& node) {
        Shape out;
        for (const auto& child : node->m_Childs) out.emplace_back(child->m_BlockName, child->m_Childs.size());
        return out;
    };
    auto child = [](const std::shared_ptr<BlockItem>& node, int n) { return *std::next(node->m_Childs.begin(), n); };
    auto root = centre->getBlockItemPtr();
    ASSERT_TRUE(root);
    EXPECT_EQ(shape(root), (Shape{{"A股", 4}, {"港股", 3}, {"美股", 17}}));
    ASSERT_EQ(root->m_Childs.size(), 3u);
    const auto mainland = child(root, 0), hongKong = child(root, 1), us = child(root, 2);
    EXPECT_EQ(shape(mainland), (Shape{{"沪深行业", 40}, {"沪深概念", 28}, {"沪深地域", 27}, {"全市场", 0}}));
    EXPECT_EQ(shape(hongKong), (Shape{{"港股行业", 14}, {"港股主题", 13}, {"窝轮牛熊", 1}}));
    EXPECT_EQ(child(mainland, 3)->m_Contracts.size(), 600u); // the A-share market's stocks
    // The software block names 16 stocks, one that only the web knows: the terminal drops it.
    const auto software = child(child(mainland, 0), 20);
    EXPECT_EQ(software->m_BlockName, "软件");
    EXPECT_EQ(software->m_Contracts.size(), 15u);
    std::vector<std::pair<std::size_t, std::size_t>> leaves; // name bytes, contracts
    std::size_t industryStocks = 0;
    for (const auto& leaf : us->m_Childs) {
        EXPECT_TRUE(leaf->m_Childs.empty()) << leaf->m_BlockName;
        if (leaves.size() < 3) leaves.emplace_back(leaf->m_BlockName.size(), leaf->m_Contracts.size());
        else industryStocks += leaf->m_Contracts.size();
    }
    EXPECT_EQ(leaves, (std::vector<std::pair<std::size_t, std::size_t>>{{9, 25}, {36, 33}, {9, 0}}));
    EXPECT_EQ(industryStocks, 100u); // the industry blocks part the US stocks
    EXPECT_EQ(child(hongKong, 2)->m_Childs.front()->m_Contracts.size(), 1700u);
    // Every leaf of a market lists that market's instruments only.
    const std::pair<std::shared_ptr<BlockItem>, std::set<int>> markets[] = {
        {mainland, {5, 6}}, {hongKong, {7}}, {us, {9, 10}}};
    for (const auto& m : markets) {
        std::function<void(const std::shared_ptr<BlockItem>&)> walk = [&](const std::shared_ptr<BlockItem>& node) {
            for (const auto& key : node->m_Contracts)
                EXPECT_TRUE(m.second.count(key.exchange)) << node->m_BlockName << " " << key.code;
            for (const auto& c : node->m_Childs) walk(c);
        };
        walk(m.first);
    }

    // The second version, served with its new digest, replaces the tree on the next refresh.
    backend.setBlockTreeVersion(2);
    centre->downFile(false);
    ASSERT_TRUE(universeWaitFor([&] { return centre->getBlockItemPtr() != root; }));
    root = centre->getBlockItemPtr();
    EXPECT_EQ(shape(root), (Shape{{"A股", 1}, {"港股", 1}}));
    EXPECT_EQ(shape(root->m_Childs.front()), (Shape{{"沪深行业", 13}}));
    EXPECT_EQ(shape(root->m_Childs.back()), (Shape{{"港股行业", 5}}));
}

// The bottom bar's layout, read when the web's index list fails, lists indices of the instrument
// files under their codes and with their names, so the fallback shows every market as named.
TEST(BackendBottomLayout, ListsTheInstrumentFilesIndicesUnderTheirCodesAndNames)
{
    const std::string xml = QV::Testing::Backend().bottomConfigXml();
    const std::regex entry("<Index exchange=\"([^\"]*)\" code=\"([^\"]*)\" name=\"([^\"]*)\" name_en=\"([^\"]*)\"");
    std::set<std::string> groups;
    int n = 0;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), entry); it != std::sregex_iterator(); ++it, ++n) {
        const std::string exchange = (*it)[1], code = (*it)[2];
        SCOPED_TRACE(exchange + " " + code);
        // The layout names exchanges as the terminal's table does; the files as the web does.
        const std::string web = exchange == "SSE" ? "SESH" : exchange == "SZSE" ? "SESZ" : exchange;
        const QV::Testing::Universe::Instrument* i = QV::Testing::Universe::instance().find(web, code);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ((*it)[3].str(), i->name);
        EXPECT_EQ((*it)[4].str(), i->englishName);
        groups.insert(web);
    }
    EXPECT_EQ(n, 5);
    EXPECT_EQ(groups, (std::set<std::string>{"SESH", "SESZ", "HKEX", "NASDAQ", "NYSE"}));
}
