#include "PanelFixture.h"

#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/UserService.h>
#include <SarvikBLL/Utility.h>
#include <SarvikCommon/ReceiveLoginData.h>
#include <SarvikCommon/SendNormalHeader.h>
#include <SarvikCore/WebBasisAPI.h>
#include <SarvikCore/WebBasisSettings.h>

#include <PlatformOs/DeviceIdentity.h>
#include <QV/Testing/Backend.h>

#include <QAction>
#include <QDir>

#include <memory>

using namespace selfstock_test;
using QV::Testing::Backend;

namespace {

class FixedDevice : public PlatformOs::DeviceInfoProvider {
public:
    std::string physicalMacAddress() override { return "00:1A:2B:3C:4D:5E"; }
    std::string diskSerial() override { return "WD-WX31A8123456"; }
    std::string cpuId() override { return "BFEBFBFF906EA"; }
};

std::string webKey(const Market::Quote::InstrumentKey& k)
{
    return Utility::exchangeIntToWebExchange(k.exchange).toStdString() + ":" + k.code;
}

// The panel over the business library logged in to the local backend as the user with the
// 500-stock watch list; the panel's subscriptions go to the real market data centre.
class PanelOnBackend : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        IWebServices::install(SystemSingleton::getInstance());
        Backend::Options options;
        options.marketOpen = true;
        options.rates.snapshots = 0;
        backend = new Backend(options);
        ASSERT_TRUE(backend->start());
        SystemSingleton& sys = *SystemSingleton::getInstance();
        sys.setDeviceInfoProvider(std::make_shared<FixedDevice>());
        sys.Initialize();
        WebBasisSettings::setExtraCaFile(backend->caFile());
        const QString config = QDir::temp().absoluteFilePath(QStringLiteral("selfstock-config-%1.ini").arg(::getpid()));
        bool ok = false;
        WebBasisAPI::downFile(QString::fromStdString(backend->configIniUrl()), config, ok,
                              "application/json;charset=UTF-8");
        ASSERT_TRUE(ok);
        sys.loadConfig(config);
        sys.setSendNormalHeader(SendNormalHeader());
        sys.setUserInfo(ReceiveLoginData());
        ASSERT_EQ(UserService::GetTerminal(1), 0);
        ASSERT_EQ(UserService::Login("13600136000", "Watch500", "+86", 1), 0);
        StockDataCenter* centre = StockDataCenter::getInstance();
        centre->downFile(true);
        // Straight to the backend's quote server; the line choice is the login dialog's part.
        centre->login(backend->quotes().address(), "13600136000");
        SettingSingleton::getInstance()->InitializeCurrentUserData();
        centre->loginSucess();
        ASSERT_TRUE(backend->quotes().waitFor([] { return backend->quotes().authentications(true) >= 1; }));
        LocalMemoryCache::getInstance()->getOptionStockCache()->loadData();
        QCoreApplication::processEvents();
    }
    static void TearDownTestSuite()
    {
        StockDataCenter::getInstance()->logOut();
        backend->stop();
        delete backend;
        backend = nullptr;
        IWebServices::install(&web());
    }
    void SetUp() override
    {
        setStoredGroup(0);
        panel = std::make_unique<SelfStockList>();
        panel->resize(330, 600);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    void TearDown() override
    {
        panel.reset();
        backend->web().clearFaults();
        QCoreApplication::processEvents();
    }
    OptionStocksArea& area() { return *SelfStockListTestAccess::area(*panel); }
    QScrollBar* bar() { return SelfStockListTestAccess::scrollArea(*panel)->verticalScrollBar(); }
    // The watch-list instruments the quote server holds for the terminal.
    static std::set<std::string> held()
    {
        const auto all = backend->quotes().held();
        if (all.empty()) return {};
        auto it = all[0].find("L5");
        return it == all[0].end() ? std::set<std::string>() : it->second;
    }
    std::set<std::string> onView()
    {
        std::set<std::string> out;
        for (const StockSearch& s : area().stocksOnView())
            out.insert(webKey(Utility::convertKey(s.code, s.exchange)));
        return out;
    }
    void clickGroup(int i)
    {
        QTest::mouseClick(SelfStockListTestAccess::button(*panel, i), Qt::LeftButton, {}, QPoint(5, 5));
    }

    static Backend* backend;
    std::unique_ptr<SelfStockList> panel;
};

Backend* PanelOnBackend::backend = nullptr;

TEST_F(PanelOnBackend, TheListLoadsIntoTheFourGroups)
{
    const int all = area().rowCount();
    EXPECT_GE(all, 450);
    EXPECT_LE(all, 500);
    int sum = 0;
    for (int g = 1; g <= 3; ++g) {
        clickGroup(g);
        EXPECT_GT(area().rowCount(), 0) << "group " << g;
        sum += area().rowCount();
        EXPECT_TRUE(area().checkInvariant().isEmpty());
    }
    EXPECT_EQ(sum, all);
}

// A group chosen after scrolling another opens at its first row.
TEST_F(PanelOnBackend, AnotherGroupOpensAtItsTop)
{
    ASSERT_GT(bar()->maximum(), 0);
    bar()->setValue(bar()->maximum() / 2);
    ASSERT_GT(bar()->value(), 0);
    for (int g : {1, 0}) {
        clickGroup(g);
        EXPECT_EQ(bar()->value(), 0) << "group " << g;
        const QList<StockSearch> view = area().stocksOnView();
        ASSERT_FALSE(view.isEmpty()) << "group " << g;
        QList<StockSearch> all;
        LocalMemoryCache::getInstance()->getOptionStockCache()->getOptionStockByExchange(
            all, g == 0 ? Market::Quote::NA : Market::Quote::HKEX);
        ASSERT_FALSE(all.isEmpty());
        EXPECT_EQ(view.first().code, all.first().code) << "group " << g;
        bar()->setValue(bar()->maximum() / 2);
    }
}

TEST_F(PanelOnBackend, OnlyTheRowsOnViewAreSubscribedAndScrollingMovesThem)
{
    ASSERT_TRUE(backend->quotes().waitFor([&] { return !held().empty() && held() == onView(); }));
    EXPECT_EQ(int(held().size()), area().rowsPerPage());
    const int requests = int(backend->quotes().requests().size());
    for (int v = 52; v <= 52 * 40; v += 52) bar()->setValue(v);  // one burst
    SelfStockListTestAccess::pageTimeOut(*panel);
    SelfStockListTestAccess::pageTimer(*panel).stop();
    ASSERT_TRUE(backend->quotes().waitFor([&] { return held() == onView(); }));
    EXPECT_EQ(onView().count(webKey(Utility::convertKey(area().itemAt(40)->code(), area().itemAt(40)->exchange()))), 1u);
    // One subscription for the burst (a list request replaces the previous set).
    EXPECT_LE(int(backend->quotes().requests().size()) - requests, 2);
}

TEST_F(PanelOnBackend, PushedPricesFlashTheRowsOnView)
{
    ASSERT_TRUE(backend->quotes().waitFor([&] { return !held().empty(); }));
    OptionStockNodeItem::flashMs = 60000;
    // The list's pushes move the prices (the list's answer carries the prices the web list
    // already gave, so it changes nothing).
    backend->quotes().setPushRate(QV::Testing::QuoteServer::PushKind::WatchList, 20);
    const bool flashed = waitFor([&] {
        for (int r = 0; r < area().rowsPerPage() && r < area().rowCount(); ++r)
            if (area().itemAt(r)->data().flash != 0) return true;
        return false;
    }, 20000);
    backend->quotes().setPushRate(QV::Testing::QuoteServer::PushKind::WatchList, 0);
    OptionStockNodeItem::flashMs = 1000;
    EXPECT_TRUE(flashed);
    for (int r = 0; r < area().rowsPerPage(); ++r) EXPECT_NE(area().itemAt(r)->data().priceCell.text, QString());
}

TEST_F(PanelOnBackend, SortingByChangeRateFetchesPricesOncePerClick)
{
    const auto before = backend->web().received("/TorvexStock/stock/getOptionalStockListForPC").size();
    QTest::mouseClick(SelfStockListTestAccess::header(*panel, 2), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(waitFor([&] { return area().isSorted(); }, 20000));
    QThreadPool::globalInstance()->waitForDone(20000);
    QCoreApplication::processEvents();
    EXPECT_EQ(backend->web().received("/TorvexStock/stock/getOptionalStockListForPC").size(), before + 1);
    // The subscription sent after the sort brings new prices for the rows on view; the rows
    // that still carry the fetched prices are in descending order of their change.
    double previous = 1e300;
    int checked = 0;
    for (int i = 0; i < area().rowCount(); ++i) {
        OptionStockNodeItem* row = area().itemAt(i);
        if (row->lastRegularTime != -9999) continue;
        ASSERT_LE(row->changeRate(), previous) << i;
        previous = row->changeRate();
        ++checked;
    }
    EXPECT_GT(checked, area().rowCount() / 2);
    EXPECT_TRUE(area().checkInvariant().isEmpty());
}

TEST_F(PanelOnBackend, DeleteWithTheEditPathFailingKeepsTheRow)
{
    backend->web().setFault("/TorvexStock/stock/saveOptionalStock", QV::Testing::WebServices::Fault::ErrorCode);
    const int rows = area().rowCount();
    QTest::mouseClick(area().itemAt(1), Qt::LeftButton, {}, QPoint(20, 20));
    const QString key = area().itemAt(1)->key();
    const auto sent = backend->web().received("/TorvexStock/stock/saveOptionalStock").size();
    area().deleteAction()->trigger();
    ASSERT_TRUE(waitFor([&] {
        return backend->web().received("/TorvexStock/stock/saveOptionalStock").size() > sent;
    }, 20000));
    waitFor([] { return false; }, 300);
    EXPECT_EQ(area().rowCount(), rows);
    EXPECT_NE(area().item(key), nullptr);
}

TEST_F(PanelOnBackend, ADraggedOrderSurvivesAReload)
{
    const QStringList before = area().orderList();
    OptionStockNodeItem* row = area().itemAt(5);
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(20, 20));
    dragMove(row, QPoint(20, 20));
    dragMove(row, QPoint(20, -3 * 52 + 26));
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(20, -3 * 52 + 26));
    const QStringList after = area().orderList();
    ASSERT_EQ(after[2], before[5]);
    ASSERT_TRUE(waitFor([&] { return !backend->web().received("/TorvexStock/stock/editOptionalStock").empty(); }, 20000));
    // The cache reads the list again, as after a restart; the page rebuilds from it.
    LocalMemoryCache::getInstance()->getOptionStockCache()->loadData();
    panel->hide();
    panel->show();
    EXPECT_EQ(area().orderList().mid(0, 6), after.mid(0, 6));
}

// Another page's edits, the page's own removal and its drag reach the page through the
// server's change notice, and stay after a page switch (hide and show) without a reload.
TEST_F(PanelOnBackend, EditsShowAtOnceAndStayAfterAPageSwitch)
{
    OptionStockCache* cache = LocalMemoryCache::getInstance()->getOptionStockCache();
    QString code;
    int exchange = 0;
    for (const auto& i : backend->quotes().instruments()) {
        const int e = Utility::webExChangeToInt(QString::fromStdString(i.exchange));
        const QString c = QString::fromStdString(i.code);
        if (!cache->isOptionStockExist(c, e) && StockSearchCache::getInstance()->quickGet(c, e).kind >= 0) {
            code = c;
            exchange = e;
            break;
        }
    }
    ASSERT_FALSE(code.isEmpty());
    const QString added = OptionStocksArea::makeKey(code, exchange);
    // As the market page's row menu adds it.
    ASSERT_TRUE(cache->addOptionStock(code, exchange));
    EXPECT_TRUE(waitFor([&] { return area().item(added) != nullptr; }, 20000)) << added.toStdString();

    // Removed on this page.
    QTest::mouseClick(area().itemAt(2), Qt::LeftButton, {}, QPoint(20, 20));
    const QString removed = area().itemAt(2)->key();
    area().deleteAction()->trigger();
    ASSERT_TRUE(waitFor([&] { return area().item(removed) == nullptr; }, 20000));
    ASSERT_TRUE(waitFor([&] {
        QCoreApplication::processEvents();
        for (const StockSearch& s : cache->list())
            if (OptionStocksArea::makeKey(s.code, s.exchange) == removed) return false;
        return true;
    }, 20000));

    // Dragged on this page.
    OptionStockNodeItem* row = area().itemAt(6);
    const QString dragged = row->key();
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(20, 20));
    dragMove(row, QPoint(20, 20));
    dragMove(row, QPoint(20, -3 * 52 + 26));
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(20, -3 * 52 + 26));
    const QStringList after = area().orderList();
    ASSERT_EQ(after.indexOf(dragged), 3);
    ASSERT_TRUE(waitFor([&] {
        const QList<StockSearch> list = cache->list();
        return list.size() > 3 && OptionStocksArea::makeKey(list[3].code, list[3].exchange) == dragged;
    }, 20000)) << [&] {
        std::string out;
        const QList<StockSearch> list = cache->list();
        for (int i = 0; i < 8 && i < list.size(); ++i) out += OptionStocksArea::makeKey(list[i].code, list[i].exchange).toStdString() + " ";
        return out + " page: " + after.mid(0, 8).join(' ').toStdString() + " dragged " + dragged.toStdString();
    }();

    // To another page and back.
    panel->hide();
    QCoreApplication::processEvents();
    panel->show();
    EXPECT_NE(area().item(added), nullptr);
    EXPECT_EQ(area().item(removed), nullptr);
    EXPECT_EQ(area().orderList().indexOf(dragged), 3);
}

TEST_F(PanelOnBackend, RefreshCommandsAndRightsChangesResubscribe)
{
    ASSERT_TRUE(backend->quotes().waitFor([&] { return !held().empty(); }));
    clickGroup(3);  // mainland
    // The group's subscription follows the queued end of the cleared sort.
    const bool same = waitFor([&] { return held() == onView(); });
    if (!same) {
        std::string a, b;
        for (const auto& k : held()) a += k + " ";
        for (const auto& k : onView()) b += k + " ";
        FAIL() << "held " << a << "\non view " << b;
    }
    const auto count = [] { return backend->quotes().requests().size(); };
    auto settleCommands = [] {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
    };
    size_t before = count();
    backend->quotes().sendServerCommand("6");  // Hong Kong: not this group
    settleCommands();
    EXPECT_EQ(count(), before);
    StockDataCenter::getInstance()->sendPowerChange(2);  // rights changed: again
    ASSERT_TRUE(waitFor([&] { return count() > before; }));
    EXPECT_TRUE(waitFor([&] { return held() == onView(); }));
    before = count();
    backend->quotes().sendServerCommand("5");  // mainland market initialised: again
    EXPECT_TRUE(waitFor([&] { return count() > before; }));
}

} // namespace
