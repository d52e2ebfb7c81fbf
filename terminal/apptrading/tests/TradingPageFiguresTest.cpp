// The trading page's figures against the in-process local backend's seeded account, logged in
// as a trader does: the positions' totals reach the assets panel, which then shows the account
// the order system holds (its funds, its opening assets and the positions at live prices),
// and each reload of the positions keeps what the screen showed.

#include "LoggedInCentre.h"

#include <SarvikAppTrading/SarvikAppTrading.h>

#include "AppAssetPanel.h"
#include "AppEntrustWidget.h"
#include "ExportReadBack.h"
#include "AppPositionsValuation.h"
#include "AppPositionsWidget.h"
#include "AppTablePanel.h"
#include "BindDialog.h"
#include "ButtonLine.h"
#include "MaxBuySellView.h"
#include "ModifyWidget.h"
#include "OperateButtons.h"
#include "PropertyWidget.h"
#include "StockNumWidget.h"
#include "TotalAssets.h"
#include "TradePswDialog.h"
#include "TradingPanel.h"

#include <QV/Testing/Backend.h>
#include <QV/Testing/OmsServer.h>
#include <QV/Testing/QuoteServer.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OMSManager.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/TickInner.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikBLL/datacenter/StockInformation.h>
#include <SarvikChartLib/CustomTable.h>
#include <SarvikChartLib/Initialize.h>
#include <SarvikBLL/communication/QuoteDef.h>
#include <SarvikChartLib/CutormCombox.h>
#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

// Named: a unity batch joins this file with the other page tests.
namespace trading_page_figures {

using QV::Testing::Backend;
namespace V = AppPositionsValuation;

bool waitUntil(const std::function<bool()>& condition, int limitMs = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > limitMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::yield();
    }
    return true;
}

void drain(int rounds = 20)
{
    for (int i = 0; i < rounds; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// "1,234.50" or "+1,234.50" as a number.
double amount(QString text)
{
    text.remove(QLatin1Char(',')).remove(QLatin1Char('+'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : std::nan("");
}

QString tx(int n) { return LTranslater::getTranstext(n); }

class TradingPageFigures : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    void SetUp() override
    {
        saved = SarvikAppTrading::services();
        LTranslater::lg = LTranslater::Chinese;
        ASSERT_TRUE(startBackendAndLogIn("qv-tradingfigures", options, {10, "00700", true, userIndex}));
        auto& s = SarvikAppTrading::services();
        s.screenRect = [](const QWidget*) { return QRect(0, 0, 1920, 1040); };
        s.inform = [this](const QString& title, const QString& text) { informed << title + "|" + text; };
        s.askRestart = [](const QString&, const QString&) { return true; };
        s.exit = [](int) {};
        QSettings ini(SettingSingleton::getInstance()->getCurrentUserIni(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("HaveTradeLogin/hexist"), true);
    }
    void TearDown() override
    {
        for (TradePswDialog* d : page ? page->findChildren<TradePswDialog*>() : QList<TradePswDialog*>()) delete d;
        page.reset();
        drain();
        OMSManager* manager = OMSManager::getInstance();
        manager->logout();
        manager->stopOMS();
        OMSTradeChannel::getInstance()->clearCaches();
        LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
        SystemSingleton::getInstance()->setFristLogin(false);
        SettingSingleton::getInstance()->setSwitchUser(false);
        for (int i = 1; i < TradeWidget::kRegistrySize; ++i) delete TradeWidget::s_tradeWidgets[i];
        drain();
        SarvikAppTrading::services() = saved;
        QThreadPool::globalInstance()->waitForDone();
        logOutAndStopBackend();
    }

    // The page, its checks answered, and the trade account logged in by typing its password.
    ::testing::AssertionResult openPage()
    {
        page = std::make_unique<SarvikAppTrading>(nullptr, true);
        page->tradingPanel()->ownsOrderSystem = false;
        page->resize(1849, 953);
        page->show();
        if (!page->waitForChecks(30000)) return ::testing::AssertionFailure() << "no checks";
        drain();
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult loggedInPage()
    {
        if (auto opened = openPage(); !opened) return opened;
        QTest::mouseClick(page->tradingPanel()->unlockButton(), Qt::LeftButton);
        TradePswDialog* dialog = nullptr;
        for (TradePswDialog* d : page->findChildren<TradePswDialog*>())
            if (d->isVisible()) dialog = d;
        if (!dialog) return ::testing::AssertionFailure() << "no trade login dialog";
        QTest::keyClicks(dialog->passwordEdit(), QString::fromStdString(Backend::demoUsers().at(userIndex).tradePassword));
        QTest::keyClick(dialog->passwordEdit(), Qt::Key_Return);
        if (!waitUntil([] { return LocalMemoryCache::getInstance()->getAccountLoginStatus(); }))
            return ::testing::AssertionFailure() << "not logged in: " << informed.join(" / ").toStdString();
        if (!waitUntil([&] { return positions()->table()->rowCount() > 0; }))
            return ::testing::AssertionFailure() << "no positions";
        return ::testing::AssertionSuccess();
    }
    AppPositionsWidget* positions() { return page->tablePanel()->positionsPage(); }
    // The totals rows of the base currency as shown, by text number.
    double totalsRow(int number)
    {
        page->assetPanel()->currencyBox()->setCurrentText(tx(429));
        page->assetPanel()->totals()->showCurrency(tx(429));
        for (const auto& row : page->assetPanel()->totals()->shownRows())
            if (row.first == tx(number)) return amount(row.second);
        return std::nan("");
    }
    // The account as a trader works it out from the rows on screen and the funds of the order
    // system: its cash, the day's opening assets (what the positions were worth at the prices
    // today's profit is measured from), the market value of the three markets at the prices shown.
    struct Account {
        double marketValue = 0;
        double todayProfit = 0;
        double openingHeld = 0;
    };
    Account handComputed()
    {
        Account a;
        for (const TradePositionNodeData& p : positions()->positionsCopy()) {
            const double m = V::multiplierOf(p);
            a.openingHeld += p.costPriceNet * p.volume * m * p.exchangeRate;
            // Every row the account holds, Singapore's among them (bought with US dollars).
            EXPECT_NE(V::totalsMarketOf(p), V::Market::None) << p.code.toStdString();
            const double shown = V::shownPrice(p);
            a.marketValue += shown * p.volume * m * p.exchangeRate;
            a.todayProfit += (shown - p.costPriceNet) * p.volume * p.exchangeRate
                             * (V::marketOf(p.exchange) == V::Market::US ? m : 1);
        }
        return a;
    }

    static Backend::Options livePositions()
    {
        Backend::Options o;
        o.rates.lists = 20; // the positions' prices move
        // The trader's own orders wait, so the figures follow from them by hand.
        o.userFills = false;
        return o;
    }

    SarvikAppTrading::Services saved;
    std::unique_ptr<SarvikAppTrading> page;
    QStringList informed;
    std::size_t userIndex = 0; // of Backend::demoUsers: the cash account
    Backend::Options options = livePositions();
};

// The demo margin account: its day opens owing 0.35 of its cash, a loan of Hong Kong dollars.
class TradingPageMarginFigures : public TradingPageFigures {
protected:
    TradingPageMarginFigures() { userIndex = 1; }
};

TEST_F(TradingPageFigures, ThePositionsTotalsReachTheAssetsPanelAndMakeTheAccount)
{
    ASSERT_TRUE(loggedInPage());
    // Every row has its name, also an instrument of a market the stock search does not hold.
    CustomTable* rows = positions()->table();
    for (int r = 0; r < rows->rowCount(); ++r)
        EXPECT_FALSE(rows->item(r, positions()->tableColumnOf(1))->text().isEmpty())
            << rows->item(r, positions()->tableColumnOf(0))->text().toStdString();
    const QV::Testing::OmsServer::Funds funds; // the seeded account's: HKD, USD and CNY cash at their rates
    const double cash = funds.hkd + funds.usd * funds.usdRate + funds.cny * funds.cnyRate;
    // Live prices move the positions; the panel follows them.
    for (int check = 0; check < 2; ++check) {
        SCOPED_TRACE(check);
        // The total follows the same tick as the market value and today's profit, all three
        // from one valuation: waited for together, as pushes move them twenty times a second.
        // The rows are valued on the quote thread meanwhile: the account is worked out once per
        // look, and the checks below use the look that agreed.
        Account a;
        ASSERT_TRUE(waitUntil([&] {
            a = handComputed();
            return std::abs(totalsRow(424) - a.marketValue) < 0.006 && std::abs(totalsRow(403) - a.todayProfit) < 0.006
                   && std::abs(totalsRow(404) - (cash + totalsRow(418) + a.marketValue)) < 0.011;
        })) << "market value " << totalsRow(424) << " against " << a.marketValue << ", total assets "
            << totalsRow(404) << " against " << cash + totalsRow(418) + a.marketValue;
        // The free cash, what the working orders reserve and the holdings.
        EXPECT_NEAR(totalsRow(404), cash + totalsRow(418) + a.marketValue, 0.011) << "total assets";
        EXPECT_GT(totalsRow(404), cash) << "cash and holdings of positive value";
        EXPECT_NEAR(totalsRow(411), cash, 0.006);
        // Each market's assets: its cash and its positions, never below its cash here.
        const double marketCash[] = {funds.hkd, funds.usd, funds.cny};
        for (int i = 0; i < 3; ++i) {
            const auto rows = page->assetPanel()->boxes().at(i)->rows();
            ASSERT_GE(rows.size(), 3);
            EXPECT_NEAR(amount(rows.at(2).second), marketCash[i], 0.006) << i;
            EXPECT_GT(amount(rows.at(1).second), amount(rows.at(2).second)) << "market " << i << " assets above cash";
        }
        if (check == 0) {
            const double before = totalsRow(424);
            ASSERT_TRUE(waitUntil([&] { return std::abs(totalsRow(424) - before) > 0.001; })) << "no price moved";
        }
    }

    // Every market's positions follow their quotes, not only the order system's prices.
    const auto followed = [&](V::Market market) {
        QMap<QString, double> answered;
        for (const TradePositionNodeData& p : OMSTradeChannel::getInstance()->getPositionList())
            answered.insert(p.code, p.lastPrice);
        for (const TradePositionNodeData& p : positions()->positionsCopy())
            if (V::marketOf(p.exchange) == market && p.lastPrice > 0 && p.lastPrice != answered.value(p.code)) return true;
        return false;
    };
    for (V::Market market : {V::Market::CN, V::Market::HK, V::Market::US})
        EXPECT_TRUE(waitUntil([&] { return followed(market); }, 20000)) << "market " << static_cast<int>(market);

    // A reload of the positions (as after a fill, or the funds asked outright) never shows the
    // order system's older figures, nor anything the account does not have: neither on the
    // rows nor on the panel.
    // An order system that values the holdings at older prices than the quotes show, as one
    // between its own price snapshots: its figure is then never the positions' own.
    backend->oms().setPriceSource([quotes = &backend->quotes()](const std::set<std::string>& keys) {
        std::map<std::string, double> out;
        for (const auto& kv : quotes->figures(keys)) out.emplace(kv.first, kv.second.last * 0.98);
        return out;
    });
    QSignalSpy totals(page->tablePanel(), &AppTablePanel::sigSendPosiTAsset);
    // The panel's market value as each new assets map is shown, beside the map's own figure (at
    // the order system's prices) as a panel without the positions' totals shows it.
    QList<QPair<double, double>> shownOnArrival;
    QObject::connect(OMSTradeChannel::getInstance(), &OMSTradeChannel::sigRtnAssets, page.get(),
                     [&](AssetsMap map) {
                         AppAssetPanel alone;
                         alone.slotRtnAssets(map);
                         alone.currencyBox()->setCurrentText(tx(429));
                         alone.totals()->showCurrency(tx(429));
                         double own = std::nan("");
                         for (const auto& row : alone.totals()->shownRows())
                             if (row.first == tx(424)) own = amount(row.second);
                         shownOnArrival << qMakePair(totalsRow(424), own);
                     }, Qt::QueuedConnection);
    for (int reload = 0; reload < 3; ++reload) {
        const int before = totals.count();
        ASSERT_EQ(OMSTradeChannel::getInstance()->reqAssets(), 0);
        ASSERT_TRUE(waitUntil([&] { return totals.count() > before && !shownOnArrival.isEmpty(); }));
    }
    const auto zeros = [](const QList<QVariant>& t) {
        for (const QVariant& v : t)
            if (v.toDouble() != 0) return false;
        return true;
    };
    for (const QList<QVariant>& t : totals) EXPECT_FALSE(zeros(t)) << "nine zeros reached the panel";
    for (const auto& [shown, own] : shownOnArrival) {
        ASSERT_FALSE(std::isnan(own));
        EXPECT_GT(shown, 0);
        // The positions follow their quotes (above): the map's older figure is not what stays.
        EXPECT_GT(std::abs(shown - own), 0.005) << "the order system's own market value figure " << own;
    }
    // Pushed prices reach the rows at once and the panel with the next tick.
    EXPECT_TRUE(waitUntil([&] { return std::abs(totalsRow(424) - handComputed().marketValue) < 0.006; }));

    // The logout clears the panel without sending it figures.
    totals.clear();
    ASSERT_TRUE(page->tradingPanel()->lockButton()->isVisible());
    QTest::mouseClick(page->tradingPanel()->lockButton(), Qt::LeftButton);
    ASSERT_FALSE(LocalMemoryCache::getInstance()->getAccountLoginStatus());
    // The hub's logout message reaches the panel a moment later.
    EXPECT_TRUE(waitUntil([&] {
        for (const auto& row : page->assetPanel()->totals()->shownRows())
            if (row.second != QLatin1String("--")) return false;
        return true;
    }, 10000));
    drain();
    for (const QList<QVariant>& t : totals) EXPECT_FALSE(zeros(t)) << "nine zeros at the logout";
}

// The positions exported through the page and read back by another program (openpyxl): every
// cell is the text the table shows, and the rows make the account the order system holds, as
// the assets panel shows it: market values at the prices shown, costs and quantities of the
// order system, and with its cash the total assets.
TEST_F(TradingPageFigures, ThePositionsExportReadBackMakesTheAccountOfTheAssetsPanel)
{
    ASSERT_TRUE(loggedInPage());
    // Prices stand still from here, so the file, the rows and the panel show one moment.
    for (int kind = 0; kind < QV::Testing::QuoteServer::kPushKinds; ++kind)
        backend->quotes().setPushRate(static_cast<QV::Testing::QuoteServer::PushKind>(kind), 0);
    // Pushes already on their way land first, and a tick values them: on a loaded machine a push
    // sent before the rates went to zero can take a while through the link and the paced
    // channels, so the prices must have stood still for a while, not for a few looks.
    QList<double> last;
    QElapsedTimer still;
    still.start();
    ASSERT_TRUE(waitUntil([&] {
        positions()->onRefreshTimeout();
        QList<double> prices;
        for (const TradePositionNodeData& p : positions()->positionsCopy()) prices << p.lastPrice;
        if (prices != last) still.restart();
        last = prices;
        return still.elapsed() >= 1500 && std::abs(totalsRow(424) - handComputed().marketValue) < 0.006;
    }, 30000));

    QTemporaryDir tmp;
    positions()->setDirectoryChooser([&] { return tmp.path(); });
    QStringList told;
    positions()->setMessageShower([&](const QString&, const QString& text) { told << text; });
    positions()->exportButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); }));
    ASSERT_EQ(told, QStringList{tx(866)}) << "the file is written";
    const QStringList files = QDir(tmp.path()).entryList({QStringLiteral("*.xlsx")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const ReadBackSheet sheet = readBack(tmp.path() + QLatin1Char('/') + files.first());
    ASSERT_TRUE(sheet.ok) << "python3-openpyxl (scripts/install-deps.sh) reads the export";

    QMap<QString, TradePositionNodeData> held; // the order system's positions, by the code shown
    for (const TradePositionNodeData& p : OMSTradeChannel::getInstance()->getPositionList())
        held.insert(V::codeText(p.code, p.exchange, p.securityKind), p);
    ASSERT_EQ(sheet.rowCount() - 1, positions()->positionsCopy().size());
    double marketValue = 0, opening = 0, todayProfit = 0, weights = 0;
    double slack = 0.006; // each row's value is rounded to the cent before the rate
    for (int r = 2; r <= sheet.rowCount(); ++r) {
        const QString code = sheet.text(r, 1);
        SCOPED_TRACE(code.toStdString());
        for (int c = 1; c <= 10; ++c) EXPECT_EQ(sheet.type(r, c), QStringLiteral("str")) << "column " << c;
        ASSERT_TRUE(held.contains(code)) << "a row the order system does not hold";
        const TradePositionNodeData& p = held[code];
        const double quantity = amount(sheet.text(r, 3));
        const double cost = amount(sheet.text(r, 7));
        const double price = amount(sheet.text(r, 8));
        const double value = amount(sheet.text(r, 9));
        const double m = V::multiplierOf(p);
        EXPECT_DOUBLE_EQ(quantity, p.volume);
        EXPECT_NEAR(cost, p.costPrice, 0.00005);
        EXPECT_NEAR(value, price * quantity * m, 0.005) << "price x quantity";
        const bool us = V::marketOf(p.exchange) == V::Market::US;
        // Without a cost the profit is the order system's own figure.
        const double profit = p.costPrice == 0 ? p.profit : (price - p.costPrice) * quantity * (us ? m : 1);
        EXPECT_NEAR(amount(sheet.text(r, 5)), profit, 0.0051) << "profit";
        opening += p.costPriceNet * p.volume * m * p.exchangeRate;
        if (sheet.text(r, 10) != QLatin1String("--")) weights += amount(QString(sheet.text(r, 10)).remove(QLatin1Char('%')));
        EXPECT_NE(V::totalsMarketOf(p), V::Market::None) << "in its cash currency's totals";
        marketValue += value * p.exchangeRate;
        todayProfit += (price - p.costPriceNet) * quantity * p.exchangeRate * (us ? m : 1);
        slack += 0.005 * p.exchangeRate;
    }
    EXPECT_NEAR(weights, 100, 0.01 * sheet.rowCount());
    const QV::Testing::OmsServer::Funds funds;
    const double cash = funds.hkd + funds.usd * funds.usdRate + funds.cny * funds.cnyRate;
    EXPECT_NEAR(totalsRow(424), marketValue, slack) << "total market value";
    EXPECT_NEAR(totalsRow(403), todayProfit, slack) << "today's profit";
    EXPECT_NEAR(totalsRow(411), cash, 0.006);
    EXPECT_NEAR(totalsRow(404), cash + totalsRow(418) + marketValue, slack + 0.006)
        << "total assets: the cash, free and reserved, and the market value";
    EXPECT_NEAR(opening + todayProfit, marketValue, slack) << "the day opened with what the day moved since";
}

// The order system's Singapore rows are of Singapore's market, as the instrument list has it:
// positions, orders and deals carry the list's name, a position follows its own pushes, and an
// order's change window checks quantities in the instrument's own lot (as a Hong Kong order's
// does, whose lot is not always 100).
TEST_F(TradingPageFigures, SingaporeRowsAreNamedQuotedAndChangedInTheirOwnLots)
{
    ASSERT_TRUE(loggedInPage());
    StockSearchCache* search = StockSearchCache::getInstance();
    auto listedName = [&](const QString& code, int exchange) {
        const StockSearch s = search->quickGet(code, exchange);
        return s.kind == StockSearch::KindNone ? QStringLiteral("(not listed)") : s.name;
    };
    QMap<QString, double> answered; // the order system's prices, by code
    for (const TradePositionNodeData& p : OMSTradeChannel::getInstance()->getPositionList())
        answered.insert(p.code, p.lastPrice);
    QList<TradePositionNodeData> held;
    for (const TradePositionNodeData& p : positions()->positionsCopy())
        if (p.exchange == Market::Quote::SGX) held << p;
    ASSERT_FALSE(held.isEmpty()) << "no position of Singapore's market";
    CustomTable* rows = positions()->table();
    QStringList subscribed;
    for (const TradePositionNodeData& p : held) {
        SCOPED_TRACE(p.code.toStdString());
        int row = -1;
        for (int r = 0; r < rows->rowCount() && row < 0; ++r)
            if (rows->item(r, positions()->tableColumnOf(0))->text() == V::codeText(p.code, p.exchange, p.securityKind))
                row = r;
        ASSERT_GE(row, 0);
        EXPECT_EQ(rows->item(row, positions()->tableColumnOf(0))->text(), p.code + QStringLiteral(".SGX"));
        EXPECT_EQ(rows->item(row, positions()->tableColumnOf(1))->text(), listedName(p.code, Market::Quote::SGX));
        subscribed << QStringLiteral("SGX:") + p.code;
    }
    // The quote server holds them in the positions' list, and their pushes reach the rows.
    EXPECT_TRUE(backend->quotes().waitFor([&] {
        int found = 0;
        for (const auto& client : backend->quotes().held())
            for (const auto& kind : client)
                if (!kind.first.empty() && kind.first[0] == 'L')
                    for (const std::string& key : kind.second) found += subscribed.contains(QString::fromStdString(key));
        return found == subscribed.size();
    }, std::chrono::seconds(20))) << subscribed.join(' ').toStdString();
    const TradePositionNodeData first = held.front();
    int firstRow = -1;
    EXPECT_TRUE(waitUntil([&] {
        positions()->onRefreshTimeout();
        for (const TradePositionNodeData& p : positions()->positionsCopy()) {
            if (p.code != first.code || p.exchange != first.exchange || p.lastPrice == answered.value(p.code)) continue;
            for (int r = 0; r < rows->rowCount(); ++r)
                if (rows->item(r, positions()->tableColumnOf(0))->text() == V::codeText(p.code, p.exchange, p.securityKind))
                    firstRow = r;
            return firstRow >= 0
                   && std::abs(amount(rows->item(firstRow, positions()->tableColumnOf(7))->text()) - p.lastPrice) < 0.0051
                   && std::abs(amount(rows->item(firstRow, positions()->tableColumnOf(8))->text())
                               - p.lastPrice * p.volume) < 0.0051 * std::abs(p.volume) + 0.01;
        }
        return false;
    })) << first.code.toStdString() << " stays at the order system's " << answered.value(first.code);

    // Today's orders and deals.
    page->tablePanel()->setCurrentTab(2);
    AppEntrustWidget* orders = page->tablePanel()->entrustPage();
    ASSERT_TRUE(waitUntil([&] { return orders->entrustTable()->rowCount() > 0; }));
    int named = 0;
    for (int r = 0; r < orders->entrustTable()->rowCount(); ++r) {
        const TradeEntrustNodeData o = orders->recordAt(r);
        if (o.exchange != Market::Quote::SGX) continue;
        ++named;
        EXPECT_EQ(orders->entrustTable()->item(r, orders->entrustColumn(AppEntrustWidget::KeyName))->text(),
                  listedName(o.code, o.exchange)) << o.orderId.toStdString();
    }
    EXPECT_GT(named, 0) << "no order of Singapore's market";
    int deals = 0;
    for (const TradeOverInfoData& d : orders->tradeList())
        if (d.exchange == Market::Quote::SGX) {
            ++deals;
            EXPECT_EQ(d.name, listedName(d.code, d.exchange)) << d.tradeId.toStdString();
        }
    EXPECT_GT(deals, 0) << "no deal of Singapore's market";

    // The change window of a working Hong Kong order (Singapore's, like the mainland's, have no
    // price steps to change by): the instrument's lot, and the order's quantity in whole lots
    // of it. 00001 is a stock of lots of 200.
    int row = -1;
    for (const char* wanted : {"00001", ""}) {
        for (int r = 0; r < orders->entrustTable()->rowCount() && row < 0; ++r) {
            const TradeEntrustNodeData o = orders->recordAt(r);
            if (o.exchange != Market::Quote::HKEX || orders->isBusy(o.orderId)) continue;
            if (*wanted && o.code != QLatin1String(wanted)) continue;
            if (o.status != QV::ORDER_STATUS_NEW && o.status != QV::ORDER_STATUS_PARTIALLY_FILLED) continue;
            orders->entrustTable()->scrollToItem(orders->entrustTable()->item(r, 0), QAbstractItemView::PositionAtCenter);
            drain();
            if (orders->buttonsAt(r) && orders->buttonsAt(r)->changeButton()->isEnabled()) row = r;
        }
    }
    ASSERT_GE(row, 0) << "no working order to change";
    const TradeEntrustNodeData o = orders->recordAt(row);
    orders->buttonsAt(row)->changeButton()->click();
    drain();
    ModifyWidget* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<ModifyWidget*>(w); m && m->isVisible()) window = m;
    ASSERT_NE(window, nullptr) << o.code.toStdString() << ": " << informed.join(" / ").toStdString();
    const StockSearch listed = search->quickGet(o.code, Market::Quote::HKEX);
    EXPECT_EQ(window->stock().code, o.code);
    ASSERT_GT(listed.tradingUnit, 0);
    EXPECT_EQ(window->stock().tradingUnit, listed.tradingUnit) << o.code.toStdString();
    EXPECT_EQ(window->numWidget()->value(), int(o.volume));
    EXPECT_EQ(int(o.volume) % listed.tradingUnit, 0)
        << o.code.toStdString() << ": " << o.volume << " in lots of " << listed.tradingUnit;
    window->close();
    drain();
}

// The arrow below the assets panel opens it down to its mainland box, whole and not covered.
TEST_F(TradingPageFigures, TheArrowOpensTheAssetsPanelDownToItsMainlandBox)
{
    ASSERT_TRUE(openPage());
    QScrollArea* area = page->assetArea();
    QPushButton* arrow = page->expandMergeButton();
    area->resize(area->width(), area->height() + 100); // the trader dragged it a little longer
    arrow->click();
    drain();
    QWidget* mainland = page->assetPanel()->boxes().at(2);
    const QRect box(mainland->mapTo(area, QPoint(0, 0)), mainland->size());
    EXPECT_LE(box.bottom(), area->height() - 1) << "below the fold";
    EXPECT_FALSE(box.intersects(arrow->geometry())) << "the arrow covers the mainland box";
    arrow->click();
    drain();
}

// The quote server's position list rows of mainland instruments never reach the page (the
// quote client leaves them out), so the mainland rows take their prices from the instruments'
// snapshots. With the list pushes trading every listed instrument and no timed snapshot push,
// the snapshots the server sends when asked move every mainland row off the order system's
// price to the one the quote server shows.
class TradingPageQuotesOnDemand : public TradingPageFigures {
protected:
    TradingPageQuotesOnDemand()
    {
        options.marketOpen = true;
        options.rates = Backend::PushRates{};
        options.rates.snapshots = 0;
        options.rates.lists = 20;
    }
};

TEST_F(TradingPageQuotesOnDemand, MainlandRowsTakeTheQuoteServersSnapshots)
{
    ASSERT_TRUE(loggedInPage());
    QMap<QString, double> answered; // each mainland row's price of the order system's answer
    for (const TradePositionNodeData& p : positions()->positionsCopy())
        if (V::marketOf(p.exchange) == V::Market::CN) answered.insert(p.code, p.lastPrice);
    ASSERT_GE(answered.size(), 2) << "the demo account's mainland positions";
    QSet<QString> moved;
    QElapsedTimer sincePush;
    QStringList still;
    const bool allMoved = waitUntil([&] {
        if (!sincePush.isValid() || sincePush.elapsed() > 400) {
            backend->quotes().pushHeldNow();
            sincePush.start();
        }
        still.clear();
        for (const TradePositionNodeData& p : positions()->positionsCopy()) {
            if (!answered.contains(p.code) || moved.contains(p.code)) continue;
            const auto stock = centre->getStock(p.code, p.exchange);
            const auto snap = stock ? stock->getQuoteSnap() : nullptr;
            if (snap && p.lastPrice == snap->last && p.lastPrice != answered.value(p.code)) moved.insert(p.code);
            else still << p.code + QStringLiteral(" at ") + QString::number(p.lastPrice);
        }
        return still.isEmpty();
    }, 20000);
    EXPECT_TRUE(allMoved) << "mainland rows off the quote server's price: " << still.join(", ").toStdString();
}

// Under the page's skin, the opened assets panel hides what lies under it: the part of it that
// lies over the tables shows the same pixels whether the tables are there or not.
class TradingPageSkinned : public TradingPageFigures {
protected:
    static void SetUpTestSuite() { Initialize::INITIALIZE(0); }
};

TEST_F(TradingPageSkinned, TheOpenedAssetsPanelHidesTheTablesUnderIt)
{
    ASSERT_TRUE(openPage());
    QScrollArea* area = page->assetArea();
    QWidget* tables = page->tablePanel();
    page->expandMergeButton()->click();
    drain();
    QWidget* content = area->parentWidget();
    const QRect over = QRect(area->pos(), area->size()).intersected(QRect(tables->pos(), tables->size()));
    ASSERT_FALSE(over.isEmpty()) << "the opened panel does not reach the tables";
    ASSERT_TRUE(area->isVisible());
    const QImage withTables = content->grab(over).toImage();
    tables->hide();
    drain();
    const QImage without = content->grab(over).toImage();
    tables->show();
    drain();
    ASSERT_EQ(withTables.size(), without.size());
    int differ = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < withTables.height(); ++y)
        for (int x = 0; x < withTables.width(); ++x)
            if (withTables.pixel(x, y) != without.pixel(x, y)) {
                if (differ++ == 0) first = QPoint(x, y);
            }
    EXPECT_EQ(differ, 0) << "the tables show through the opened panel, first at " << first.x() << "," << first.y()
                         << " of " << over.width() << "x" << over.height();
    page->expandMergeButton()->click();
    drain();
}

// Working orders and fills move the cash the assets panel shows, in the totals and in their
// market's box, as the order system holds it: a working buy reserves its amount (free cash
// falls, the frozen funds rise, the ticket buys less), a working sell its quantity of the
// holding (the ticket and the positions sell less), a cancel frees them and a fill pays from
// the reserve (a buy) or takes its amount in (a sell); the server charges no fees. The total
// assets stay the cash, the frozen funds and the holdings.
TEST_F(TradingPageFigures, WorkingOrdersAndFillsMoveTheCashTheAssetsPanelShows)
{
    ASSERT_TRUE(loggedInPage());
    // Prices walk on the server clock and with the pushes: both stopped, the totals and the
    // positions they are compared with are one moment's.
    const auto clock = backend->clock();
    clock->set(clock->nowMs(), false);
    for (int kind = 0; kind < QV::Testing::QuoteServer::kPushKinds; ++kind)
        backend->quotes().setPushRate(static_cast<QV::Testing::QuoteServer::PushKind>(kind), 0);
    OMSTradeChannel* channel = OMSTradeChannel::getInstance();
    const QV::Testing::OmsServer::Funds funds; // the seeded account's free cash
    double free = funds.hkd + funds.usd * funds.usdRate + funds.cny * funds.cnyRate;
    double hkFree = funds.hkd;
    const auto hkBoxCash = [&] {
        const auto rows = page->assetPanel()->boxes().at(0)->rows();
        return rows.size() >= 3 ? amount(rows.at(2).second) : std::nan("");
    };
    ASSERT_TRUE(waitUntil([&] { return std::abs(totalsRow(411) - free) < 0.006; })) << totalsRow(411);
    double frozen = totalsRow(418); // what the day's working buys reserve
    ASSERT_GT(frozen, 0);
    const auto figuresAre = [&](const char* what) {
        const bool shown = waitUntil([&] {
            return std::abs(totalsRow(411) - free) < 0.006 && std::abs(hkBoxCash() - hkFree) < 0.006
                   && std::abs(totalsRow(418) - frozen) < 0.006;
        }, 10000);
        EXPECT_TRUE(shown) << what << ": cash " << totalsRow(411) << " against " << free << ", Hong Kong's "
                           << hkBoxCash() << " against " << hkFree << ", frozen " << totalsRow(418) << " against "
                           << frozen;
        // The positions take the fills too: the total assets stay the cash and the holdings.
        Account a;
        EXPECT_TRUE(waitUntil([&] {
            a = handComputed();
            return std::abs(totalsRow(404) - (free + frozen + a.marketValue)) < 0.011;
        }, 10000)) << what << ": total assets " << totalsRow(404) << " against " << free + frozen + a.marketValue;
    };
    // What the ticket may buy with cash at a price, and sell of a holding.
    const auto cashToBuy = [&](double price) { return channel->getBuy(100, Market::Quote::HKEX, price, 0, 0, false, false).first.at(1); };
    const auto sellable = [&](const QString& code) {
        qint64 total = 0;
        return channel->getPositionSell(code, Market::Quote::HKEX, total).first;
    };
    const auto shownSellable = [&](const QString& code) {
        for (const TradePositionNodeData& p : positions()->positionsCopy())
            if (p.code == code && p.exchange == Market::Quote::HKEX) return static_cast<qint64>(p.sellable);
        return qint64(-1);
    };

    // The trader's own working buy of 400 00001 at 10.38 and sell of a lot of a Hong Kong holding.
    TradePositionNodeData holding;
    int lot = 0; // the holding's, of the instrument list
    for (const TradePositionNodeData& p : positions()->positionsCopy()) {
        const int unit = StockSearchCache::getInstance()->quickGet(p.code, Market::Quote::HKEX).tradingUnit;
        if (p.exchange == Market::Quote::HKEX && unit > 0 && p.sellable >= 2 * unit && p.lastPrice > 0) {
            holding = p;
            lot = unit;
        }
    }
    ASSERT_GT(lot, 0) << "no Hong Kong holding of two lots free to sell";
    const qint64 canSell = sellable(holding.code);
    ASSERT_EQ(shownSellable(holding.code), canSell);
    const double canBuy = cashToBuy(10.38);
    const auto order = [&](int side, const QString& code, int volume, double price) {
        reqOrderdata o;
        o.volume = volume;
        o.price = price;
        std::strncpy(o.code, code.toLatin1().constData(), sizeof o.code - 1);
        o.exchange = QV::EXCHANGE_HKEX;
        o.orderType = QV::ORDER_TYPE_LIMIT;
        o.timeInForce = QV::TIF_DAY;
        o.side = side;
        o.openClose = side == QV::DIRECTION_BUY ? 1 : 2;
        const int before = channel->getEntrustList().size();
        EXPECT_EQ(channel->reqOrderBuySell(o), 0);
        EXPECT_TRUE(waitUntil([&] { return channel->getEntrustList().size() > before; }));
        for (const TradeEntrustNodeData& e : channel->getEntrustList())
            if (e.code == code && e.volume == volume && e.price == price && e.orderId.startsWith(QLatin1Char('O'))) return e.orderId;
        return QString();
    };
    // The docked ticket on 00001 shows what the channel's funds allow at its price.
    TradingPanel* ticket = page->tradingPanel();
    const StockSearch first = StockSearchCache::getInstance()->quickGet(QStringLiteral("00001"), Market::Quote::HKEX);
    ASSERT_GT(first.tradingUnit, 0);
    ticket->onStockChanged(first);
    const auto ticketPrice = [&] { return QString(ticket->priceLine()->getLText()).remove(QLatin1Char(',')).toDouble(); };
    const auto ticketMax = [&] {
        return channel->getBuy(first.tradingUnit, Market::Quote::HKEX, ticketPrice(), 0, 0, false, false).second.first;
    };
    ASSERT_TRUE(waitUntil([&] { return ticketPrice() > 0 && ticket->maxView()->maxBuy() == ticketMax(); }))
        << ticket->maxView()->maxBuy() << " shown against " << ticketMax() << " at " << ticketPrice();
    const qint64 maxBefore = ticket->maxView()->maxBuy();
    const QString buy = order(QV::DIRECTION_BUY, QStringLiteral("00001"), 400, 10.38);
    ASSERT_FALSE(buy.isEmpty());

    free -= 4152;
    hkFree -= 4152;
    frozen += 4152;
    figuresAre("a working buy");
    EXPECT_NEAR(cashToBuy(10.38), canBuy - 4152, 0.006) << "the ticket's cash to buy with";
    EXPECT_LT(ticketMax(), maxBefore) << "at " << ticketPrice();
    EXPECT_TRUE(waitUntil([&] { return ticket->maxView()->maxBuy() == ticketMax(); }))
        << "the ticket still shows " << ticket->maxView()->maxBuy() << " where the funds allow " << ticketMax();
    const QString sell = order(QV::DIRECTION_SELL, holding.code, lot, holding.lastPrice);
    ASSERT_FALSE(sell.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return sellable(holding.code) == canSell - lot && shownSellable(holding.code) == canSell - lot; }))
        << "sellable " << sellable(holding.code) << ", shown " << shownSellable(holding.code) << ", against " << canSell - lot;
    figuresAre("a working sell");
    TradeEntrustCancelData cancel;
    cancel.account = SystemSingleton::getInstance()->getFoundsAccount();
    cancel.orderIds << buy << sell;
    ASSERT_EQ(channel->reqEntrustCacnel(cancel), 0);
    free += 4152;
    hkFree += 4152;
    frozen -= 4152;
    figuresAre("both cancelled");
    EXPECT_NEAR(cashToBuy(10.38), canBuy, 0.006);
    EXPECT_TRUE(waitUntil([&] { return sellable(holding.code) == canSell && shownSellable(holding.code) == canSell; }));

    for (int side : {1, -1}) {
        SCOPED_TRACE(side == 1 ? "buy" : "sell");
        // One of the day's working Hong Kong orders of this side, filled whole at its limit.
        TradeEntrustNodeData order;
        for (const TradeEntrustNodeData& o : channel->getEntrustList())
            if (o.status == QV::ORDER_STATUS_NEW && o.side == side && V::marketOf(o.exchange) == V::Market::HK
                && o.volume > o.tradedVolume)
                order = o;
        ASSERT_FALSE(order.orderId.isEmpty()) << "no working order";
        const int quantity = static_cast<int>(order.volume - order.tradedVolume);
        ASSERT_TRUE(backend->oms().fill(order.orderId.toStdString(), quantity, order.price));
        const double amount = quantity * order.price;
        if (side == 1) {
            frozen -= amount; // paid from what the order reserved
        } else {
            free += amount;
            hkFree += amount;
        }
        figuresAre("a fill");
    }
}

// The margin account's panel is one account, worked out by hand from the backend's funds and
// the rows on screen: 600,000 HKD, 40,000 USD at 7.8 and 50,000 CNY at 1.08 (966,000 HKD)
// less the day's loan of 0.35 of it leave -338,100.00 of cash, of which nothing is
// withdrawable; Hong Kong's box holds the loan (its cash 0.00, 704,100.00 owed), the US and
// mainland boxes their own cash; the total assets are the cash, the frozen funds and the market
// value; the buying power the smaller of the cash with the positions' lending value and the
// cash with the credit line; the risk the debt over the lending value.
TEST_F(TradingPageMarginFigures, TheMarginAccountsPanelIsOneAccount)
{
    ASSERT_TRUE(loggedInPage());
    ASSERT_EQ(SystemSingleton::getInstance()->getAccountType(), QStringLiteral("1"));
    const auto clock = backend->clock();
    clock->set(clock->nowMs(), false);
    for (int kind = 0; kind < QV::Testing::QuoteServer::kPushKinds; ++kind)
        backend->quotes().setPushRate(static_cast<QV::Testing::QuoteServer::PushKind>(kind), 0);
    const double cash = -338100, credit = 1000000;
    ASSERT_TRUE(waitUntil([&] { return std::abs(totalsRow(411) - cash) < 0.006; })) << totalsRow(411);
    EXPECT_NEAR(totalsRow(412), 0, 0.006) << "withdrawable";
    EXPECT_NEAR(totalsRow(413), 0, 0.006) << "positive cash";
    EXPECT_NEAR(totalsRow(416), credit, 0.006) << "credit line";
    const double boxCash[] = {0, 40000, 50000};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto rows = page->assetPanel()->boxes().at(i)->rows();
        ASSERT_EQ(rows.size(), 5);
        EXPECT_NEAR(amount(rows.at(2).second), boxCash[i], 0.006) << "cash";
        EXPECT_NEAR(amount(rows.at(3).second), boxCash[i], 0.006) << "withdrawable";
        if (i > 0) EXPECT_NEAR(amount(rows.at(4).second), 0, 0.006) << "owes nothing";
    }
    // The loan is Hong Kong's: 966,000 x 1.35 - 600,000.
    EXPECT_NEAR(amount(page->assetPanel()->boxes().at(0)->rows().at(4).second), 704100, 0.006) << "Hong Kong owes the loan";
    // The rows of the moment, valued at the prices shown, and the panel from the same look.
    Account a;
    double conversion = 0;
    ASSERT_TRUE(waitUntil([&] {
        positions()->onRefreshTimeout();
        a = handComputed();
        conversion = 0;
        for (const TradePositionNodeData& p : positions()->positionsCopy())
            conversion += p.loanRate * V::shownPrice(p) * p.volume * V::multiplierOf(p) * p.exchangeRate;
        return std::abs(totalsRow(424) - a.marketValue) < 0.006
               && std::abs(totalsRow(404) - (cash + totalsRow(418) + a.marketValue)) < 0.011;
    })) << "market value " << totalsRow(424) << " against " << a.marketValue << ", total assets " << totalsRow(404)
        << " against " << cash + totalsRow(418) + a.marketValue;
    ASSERT_GT(conversion, 0);
    EXPECT_NEAR(totalsRow(414), std::min(cash + conversion, cash + credit), 0.011) << "buying power";
    EXPECT_NEAR(totalsRow(415), 338100 / conversion, 0.006) << "risk: debt over lending value";
}

} // namespace trading_page_figures
