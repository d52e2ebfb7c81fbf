// The lending dialog over the business library's trading channel logged in to the in-process
// order-management server: a loan order goes out once however the button is hammered, comes
// back into the list, and its cancel carries the order's own stock.

#include "LoggedInCentre.h"

#include "AppPositionsValuation.h"
#include "LoanSearchLineEdit.h"
#include "LoanStockTableView.h"
#include "StockLoanTableModel.h"
#include "StockLoanWidget.h"
#include "StockNumWidget.h"

#include <QV/Testing/OmsServer.h>
#include <QV/Testing/Universe.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OMSManager.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <atomic>
#include <functional>
#include <memory>

namespace {

bool waitFor(const std::function<bool()>& condition, int limitMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Requests of one record kind the server received.
size_t requestsOf(const QV::Testing::OmsServer& server, uint16_t structId)
{
    size_t n = 0;
    for (const auto& p : server.received())
        for (const auto& item : p.items) n += item.first == structId;
    return n;
}

class StockLoanBackend : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<QV::Testing::OmsServer>();
        server->addUser("L3003", "pw-l");
        ASSERT_TRUE(config.isValid());
        const QString path = config.filePath(QStringLiteral("config.ini"));
        {
            QSettings ini(path, QSettings::IniFormat);
            ini.setValue(QStringLiteral("Service/OMSUrlDay"), QStringLiteral("127.0.0.1:%1").arg(server->port()));
            ini.sync();
        }
        SystemSingleton::getInstance()->loadConfig(path);
        ReceiveLoginData data;
        data.funds_info.funds_account = QStringLiteral("L3003");
        data.funds_info.type = QStringLiteral("1");
        SystemSingleton::getInstance()->setUserInfo(data);
        manager = OMSManager::getInstance();
        channel = OMSTradeChannel::getInstance();
        ASSERT_TRUE(manager->startOMS());
        ASSERT_TRUE(waitFor([&] { return manager->isConnected(); }));
        bool loggedIn = false;
        auto c = QObject::connect(channel, &OMSTradeChannel::sigRtnLoginOMS, channel,
                                  [&](int id, const QString&) { loggedIn = id == 0; }, Qt::DirectConnection);
        ASSERT_EQ(channel->reqLogin(QStringLiteral("L3003"), QStringLiteral("pw-l")), 0);
        ASSERT_TRUE(waitFor([&] { return loggedIn; }));
        QObject::disconnect(c);
        LocalMemoryCache::getInstance()->setAccountLoginStatus(true);

        StockLoanWidget::Services s = StockLoanWidget::defaultServices();
        // The web services are not part of this run: the stock's lending figures are given.
        s.searchPage = [](const SendCanLoanStockList&) { return StockLoanWidget::SearchPage{true, {}}; };
        s.tip = [] { return QString(); };
        s.stockInfo = [](const QString&, const QString&) {
            ServiceStockInfo info;
            info.valid = true;
            info.isMargin = true;
            info.lastPrice = 10;
            info.locateFee = QStringLiteral("0.01");
            info.minLocateFee = QStringLiteral("5");
            return info;
        };
        s.findStock = [](const QString& code, int exchange) {
            StockSearch st;
            st.kind = 0;
            st.code = code;
            st.name = code;
            st.exchange = exchange;
            return st;
        };
        s.lendable = [](const QString&, int, double, double, StockMarket) { return 100000; };
        s.message = [this](const QString&, const QString& text, bool) {
            messages << text;
            return 1;
        };
        s.confirmWanted = [] { return true; };
        s.cancelWanted = [] { return false; }; // the cancel's question has its own test
        s.askRepeat = [this](const QString&, const QString& text) {
            repeatQuestions << text;
            return false;
        };
        s.confirm = [this](const QString&, const QPoint&, QList<QString>&) {
            ++confirmations;
            // Clicked again and Enter held while the confirmation is up.
            dialog->submitButton()->click();
            QTest::keyClick(dialog->submitButton(), Qt::Key_Return);
            return 1;
        };
        dialog = std::make_unique<StockLoanWidget>(s, nullptr);
        dialog->resize(700, 400);
        dialog->show();
    }

    void TearDown() override
    {
        server->setStalled(false);
        if (dialog) dialog->waitForWorkers();
        dialog.reset();
        QCoreApplication::processEvents();
        LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
        manager->stopOMS();
        channel->clearCaches();
        channel->forgetAwaitedOrders();
        channel->setAnswerClock({});
        server.reset();
    }

    StockSearch aapl()
    {
        StockSearch st;
        st.kind = 0;
        st.code = QStringLiteral("AAPL");
        st.name = QStringLiteral("Apple");
        st.exchange = 9;
        st.tradingUnit = 1;
        return st;
    }

    QTemporaryDir config;
    std::unique_ptr<QV::Testing::OmsServer> server;
    OMSManager* manager = nullptr;
    OMSTradeChannel* channel = nullptr;
    std::unique_ptr<StockLoanWidget> dialog;
    QStringList messages;
    QStringList repeatQuestions;
    int confirmations = 0;
};

} // namespace

TEST_F(StockLoanBackend, HammeredSubmitSendsOneLoanOrderThatComesBackAndCancelsItself)
{
    dialog->loadStock(aapl());
    ASSERT_TRUE(waitFor([&] { return dialog->currentStock().code == QLatin1String("AAPL"); }));
    dialog->quantityInput()->setLText(QStringLiteral("200"));
    dialog->submitButton()->click();
    dialog->submitButton()->click();
    ASSERT_TRUE(waitFor([&] { return requestsOf(*server, QV::ReqStockLoanOrderInsert::StructId) >= 1; }));
    // Give a second order every chance to arrive.
    dialog->waitForWorkers();
    QTest::qWait(300);
    EXPECT_EQ(requestsOf(*server, QV::ReqStockLoanOrderInsert::StructId), 1u);
    EXPECT_EQ(confirmations, 1);

    // The order system's report fills the dialog's list.
    ASSERT_TRUE(waitFor([&] { return dialog->orderModel()->rowCount() == 1; }));
    const auto row = dialog->orderModel()->index(0, 0).data(StockLoanTableModel::RecordRole).value<LoanStockOrder>();
    EXPECT_EQ(row.code, QStringLiteral("AAPL"));
    EXPECT_EQ(row.volume, 200);

    // Another stock in the form; the cancel still names the order's own stock.
    StockSearch other = aapl();
    other.code = QStringLiteral("MSFT");
    dialog->loadStock(other);
    ASSERT_TRUE(waitFor([&] { return dialog->currentStock().code == QLatin1String("MSFT"); }));
    const QModelIndex operation = dialog->orderModel()->index(0, 3);
    if (operation.data(StockLoanTableModel::ChangeOrOperationRole).toString() == LTranslater::getTranstext(458)) {
        QTest::mouseClick(dialog->orderView()->viewport(), Qt::LeftButton, {}, dialog->orderView()->visualRect(operation).center());
        ASSERT_TRUE(waitFor([&] { return requestsOf(*server, QV::ReqStockLoanOrderCancel::StructId) == 1; }));
        bool named = false;
        for (const auto& p : server->received())
            for (const auto& item : p.items)
                if (item.first == QV::ReqStockLoanOrderCancel::StructId && item.second.size() >= sizeof(QV::ReqStockLoanOrderCancel)) {
                    QV::ReqStockLoanOrderCancel c;
                    std::memcpy(&c, item.second.data(), sizeof c);
                    named = std::strcmp(c.Code, "AAPL") == 0;
                }
        EXPECT_TRUE(named);
    } else {
        ADD_FAILURE() << "the order is not cancellable: "
                      << operation.data(StockLoanTableModel::ChangeOrOperationRole).toString().toStdString();
    }

    // The trade account logs out: the list empties at once.
    dialog->onTradeLogout();
    EXPECT_EQ(dialog->orderModel()->rowCount(), 0);
}

// A loan order into an order system that has gone silent: the dialog shows it sent, then of
// unknown outcome past the channel's limit, never failed; an identical one is asked first; the
// answer that comes once the order system is back ends it.
TEST_F(StockLoanBackend, ALoanOrderIntoASilentOrderSystemIsShownUnknownUntilItsAnswer)
{
    std::atomic<qint64> now{1000};
    channel->forgetAwaitedOrders();
    channel->setAnswerClock([&] { return now.load(); });
    dialog->loadStock(aapl());
    ASSERT_TRUE(waitFor([&] { return dialog->currentStock().code == QLatin1String("AAPL"); }));
    const auto shown = [&] {
        QLabel* line = dialog->requestStateLine();
        return line->isVisible() ? line->text() : QString();
    };
    const QString order = LTranslater::getTranstext(1000) + QStringLiteral(" AAPL 300");
    server->setStalled(true);
    dialog->quantityInput()->setLText(QStringLiteral("300"));
    dialog->submitButton()->click();
    ASSERT_TRUE(waitFor([&] { return shown() == LTranslater::getTranstext(9663).arg(order); })) << shown().toStdString();

    now += OMSTradeChannel::kAnswerLimitMs;
    channel->checkAnswerDeadlines();
    ASSERT_TRUE(waitFor([&] { return shown() == LTranslater::getTranstext(9664).arg(order); })) << shown().toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    // The same again while unanswered: asked first, and not sent when declined. The first send
    // has returned and its result was handled (a click while it is under way sends nothing).
    ASSERT_TRUE(dialog->waitForWorkers(10000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    dialog->submitButton()->click();
    dialog->waitForWorkers();
    QCoreApplication::processEvents();
    EXPECT_EQ(repeatQuestions, QStringList{LTranslater::getTranstext(9662)});
    EXPECT_EQ(channel->ordersAwaitingAnswer(), 1);

    server->setStalled(false);
    ASSERT_TRUE(waitFor([&] { return shown().isEmpty(); })) << shown().toStdString();
    EXPECT_EQ(requestsOf(*server, QV::ReqStockLoanOrderInsert::StructId), 1u);
    EXPECT_EQ(channel->ordersAwaitingAnswer(), 0);
}

namespace {

// The dialog with its own web services and trading channel, over the whole local backend,
// logged in with the demo margin account in the English interface.
class StockLoanLocalBackend : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    void SetUp() override
    {
        LTranslater::lg = LTranslater::English; // the web calls name the caller's language
        QV::Testing::Backend::Options options;
        QV::Testing::LoggedInCentre::Steps steps;
        steps.user = 1;
        ASSERT_TRUE(startBackendAndLogIn("qv-lending", options, steps));
        user = QV::Testing::Backend::demoUsers()[1];
        manager = OMSManager::getInstance();
        channel = OMSTradeChannel::getInstance();
        ASSERT_TRUE(manager->startOMS());
        ASSERT_TRUE(waitFor([&] { return manager->isConnected(); }));
        bool loggedIn = false;
        auto c = QObject::connect(channel, &OMSTradeChannel::sigRtnLoginOMS, channel,
                                  [&](int id, const QString&) { loggedIn = id == 0; }, Qt::DirectConnection);
        ASSERT_EQ(channel->reqLogin(QString::fromStdString(user.fundsAccount), QString::fromStdString(user.tradePassword)), 0);
        ASSERT_TRUE(waitFor([&] { return loggedIn; }));
        QObject::disconnect(c);
        LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
        bool funds = false;
        auto f = QObject::connect(channel, &OMSTradeChannel::sigAssetsUpdated, channel, [&] { funds = true; },
                                  Qt::DirectConnection);
        channel->reqAssets();
        ASSERT_TRUE(waitFor([&] { return funds; }));
        QObject::disconnect(f);

        StockLoanWidget::Services s = StockLoanWidget::defaultServices();
        s.message = [](const QString&, const QString&, bool) { return 1; };
        s.confirmWanted = [] { return false; };
        dialog = std::make_unique<StockLoanWidget>(s, nullptr);
        dialog->resize(700, 400);
        dialog->show();
    }

    void TearDown() override
    {
        if (dialog) dialog->waitForWorkers();
        dialog.reset();
        QCoreApplication::processEvents();
        LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
        if (manager) manager->stopOMS();
        if (channel) channel->clearCaches();
        logOutAndStopBackend();
        LTranslater::lg = savedLanguage;
    }

    LTranslater::Language savedLanguage = LTranslater::lg;
    QV::Testing::Backend::DemoUser user;
    OMSManager* manager = nullptr;
    OMSTradeChannel* channel = nullptr;
    std::unique_ptr<StockLoanWidget> dialog;
};

bool hasChinese(const QString& text)
{
    for (const QChar ch : text)
        if (ch.unicode() >= 0x2E80) return true;
    return false;
}

} // namespace

// A Hong Kong stock open for lending: the notice in the interface's language, the fees in
// Hong Kong dollars, and a lendable quantity beside the stock's lending flag, from a margin
// account that opens the day inside its limits.
TEST_F(StockLoanLocalBackend, AHongKongStockShowsEnglishNoticeHongKongFeesAndSharesToBorrow)
{
    const rtnAssetsdata whole = channel->getAssets().value(StockMarketHKTotal);
    // The seeded margin day opens with 35% of its cash borrowed on a credit line of 1,000,000.
    EXPECT_NEAR(whole.riskRatio, 0.35, 1e-6) << "a margin account with a loan, inside its limits";
    EXPECT_GT(whole.debt, 0);
    EXPECT_NEAR(whole.marginPower, 1000000 - whole.debt, 0.01) << "the credit line beside the debt";
    EXPECT_GT(whole.purchaseFund, 0);
    // The panel measures the loan against the positions' lending value, and caps the buying
    // power by it.
    bool positioned = false;
    auto pc = QObject::connect(channel, &OMSTradeChannel::sigRespPositionList, channel, [&] { positioned = true; },
                               Qt::DirectConnection);
    channel->reqPositionList(TradePositionReqData());
    ASSERT_TRUE(waitFor([&] { return positioned && !channel->getPositionList().isEmpty(); }));
    QObject::disconnect(pc);
    QList<TradePositionNodeData> positions = channel->getPositionList();
    const AppPositionsValuation::Totals totals = AppPositionsValuation::revalue(positions);
    EXPECT_LE(whole.debt / totals.conversion, 0.8) << "debt " << whole.debt << " lending value " << totals.conversion;
    EXPECT_GT(whole.grossFund + totals.conversion, 0);

    const QString defaults = dialog->tipLabel()->text();
    ASSERT_TRUE(waitFor([&] { return dialog->tipLabel()->text() != defaults; })) << "no notice from the service";
    EXPECT_FALSE(hasChinese(dialog->tipLabel()->text())) << dialog->tipLabel()->text().toStdString();

    StockSearch hk;
    hk.kind = 0;
    hk.code = QStringLiteral("00005");
    hk.name = QStringLiteral("HSBC");
    hk.exchange = 7;
    hk.tradingUnit = 400;
    dialog->loadStock(hk);
    ASSERT_TRUE(waitFor([&] { return dialog->feeValue()->text() != QLatin1String("--"); })) << "no lending figures";
    EXPECT_TRUE(dialog->feeValue()->text().contains(LTranslater::getTranstext(174))) << dialog->feeValue()->text().toStdString();
    EXPECT_FALSE(dialog->feeValue()->text().contains(LTranslater::getTranstext(175))) << dialog->feeValue()->text().toStdString();
    EXPECT_NE(dialog->lendableValue()->text(), QStringLiteral("0"));
    EXPECT_TRUE(dialog->lendableValue()->text().endsWith(LTranslater::getTranstext(210)));
}

// Searching a lendable US stock and choosing it: the form's lombard rate carries its unit and
// is the figure the list beside it shows for the stock.
TEST_F(StockLoanLocalBackend, ChosenStockShowsTheListsLombardRateWithItsUnit)
{
    dialog->searchTimer()->setInterval(24 * 3600 * 1000); // the test ticks it itself
    struct Case {
        const char* code;
    } cases[] = {{"AAPL"}, {"NVDA"}, {"AMZN"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        dialog->searchEdit()->setFocus();
        dialog->searchEdit()->selectAll();
        QTest::keyClicks(dialog->searchEdit(), QString::fromLatin1(c.code));
        for (int i = 0; i < 4 && dialog->searchTimer()->isActive(); ++i) dialog->onSearchTimer();
        int row = -1;
        ASSERT_TRUE(waitFor([&] {
            for (int r = 0; r < dialog->popupModel()->rowCount(); ++r)
                if (dialog->popupModel()->index(r, 0).data(StockLoanTableModel::CodeOrTimeRole).toString() ==
                    QLatin1String(c.code))
                    row = r;
            return row >= 0;
        }));
        const QModelIndex entry = dialog->popupModel()->index(row, 0);
        const double listed = entry.data(StockLoanTableModel::RateOrVolumeRole).toDouble();
        emit dialog->popup()->sigInderEnter(entry);
        ASSERT_TRUE(waitFor([&] { return dialog->currentStock().code == QLatin1String(c.code) &&
                                         dialog->lombardValue()->text() != QLatin1String("--"); }));
        const QString shown = dialog->lombardValue()->text();
        ASSERT_TRUE(shown.endsWith(QLatin1Char('%'))) << shown.toStdString();
        EXPECT_DOUBLE_EQ(shown.chopped(1).toDouble(), listed) << shown.toStdString();
        // The label is wide enough for the rate with its unit.
        EXPECT_GE(dialog->lombardValue()->width(), dialog->lombardValue()->fontMetrics().horizontalAdvance(shown));
    }
}

// Searching the lending list: it offers ordinary stocks only (no option, index or warrant of
// the prefix), each at the price its quote shows at that moment.
TEST_F(StockLoanLocalBackend, SearchListsOnlyStocksAtTheirQuotedPrices)
{
    clock->set(clock->nowMs(), false); // the quotes hold still while the list is compared with them
    dialog->searchTimer()->setInterval(24 * 3600 * 1000); // the test ticks it itself
    for (const char* prefix : {"A", "I"}) {
        SCOPED_TRACE(prefix);
        dialog->searchEdit()->setFocus();
        dialog->searchEdit()->selectAll();
        QTest::keyClicks(dialog->searchEdit(), QString::fromLatin1(prefix));
        for (int i = 0; i < 4 && dialog->searchTimer()->isActive(); ++i) dialog->onSearchTimer();
        ASSERT_TRUE(waitFor([&] {
            const int rows = dialog->popupModel()->rowCount();
            return rows > 0 && dialog->popupModel()->index(0, 0).data(StockLoanTableModel::CodeOrTimeRole).toString().startsWith(
                                   QLatin1String(prefix));
        }));
        int stocks = 0;
        for (int r = 0; r < dialog->popupModel()->rowCount(); ++r) {
            const std::string code =
                dialog->popupModel()->index(r, 0).data(StockLoanTableModel::CodeOrTimeRole).toString().toStdString();
            SCOPED_TRACE(code);
            const QV::Testing::Universe::Instrument* listed = QV::Testing::Universe::instance().find(std::string(), code);
            ASSERT_NE(listed, nullptr);
            EXPECT_EQ(listed->kind, QV::Testing::Universe::Kind::Stock);
            EXPECT_TRUE(listed->exchange == "NASDAQ" || listed->exchange == "NYSE") << listed->exchange;
            const std::string key = listed->exchange + ":" + code;
            const auto quoted = backend->quotes().figures({key});
            ASSERT_EQ(quoted.count(key), 1u);
            EXPECT_DOUBLE_EQ(dialog->popupModel()->index(r, 0).data(StockLoanTableModel::PriceOrTradedRole).toDouble(),
                             quoted.at(key).last);
            ++stocks;
        }
        EXPECT_GT(stocks, 0);
    }
}
