#include "LoanSearchLineEdit.h"
#include "LoanStockTableView.h"
#include "StockLoanTableModel.h"
#include "StockLoanWidget.h"
#include "StockNumWidget.h"

#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/Utility.h>
#include <SarvikChartLib/Initialize.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/OmsErrorMessage.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

QString loanText(int n)
{
    return LTranslater::getTranstext(n);
}

ReceiveLoanStockInfo lendable(const QString& code)
{
    ReceiveLoanStockInfo r;
    r.stock_info.code = code;
    r.stock_info.exchange = QStringLiteral("US");
    r.margin_info.impawn_rate = 0.5;
    r.last_px = 10;
    return r;
}

StockSearch usStock(const QString& code)
{
    StockSearch s;
    s.kind = 0;
    s.code = code;
    s.name = code + QStringLiteral(" Corp");
    s.exchange = 9;
    s.tradingUnit = 1;
    return s;
}

LoanStockOrder loanOrder(const QString& code, const QString& id, int status)
{
    LoanStockOrder o;
    o.exchange = 10;
    o.code = code;
    o.name = code;
    o.orderId = id;
    o.volume = 100;
    o.status = status;
    return o;
}

// The dialog over recording stand-ins of the web services and the order system.
class StockLoanWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LTranslater::lg = LTranslater::English;
        StockLoanWidget::Services s;
        s.searchPage = [this](const SendCanLoanStockList& r) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                searches.push_back(r);
                if (QThread::currentThread() == qApp->thread()) searchOnGuiThread = true;
            }
            if (r.code == QLatin1String("slow")) slowGate.acquire();
            std::lock_guard<std::mutex> lock(mutex);
            if (failSearch) return StockLoanWidget::SearchPage{false, {}};
            StockLoanWidget::SearchPage page{true, {}};
            const int first = r.min_order_seq.isEmpty() ? 0 : r.min_order_seq.mid(1).toInt() + 1;
            for (int i = first; i < std::min(first + 30, pageRows); ++i)
                page.rows << lendable(r.code.left(1).toUpper() + QString::number(i).rightJustified(3, QLatin1Char('0')));
            return page;
        };
        s.stockInfo = [this](const QString& code, const QString&) {
            if (code == QLatin1String("SLOW")) slowGate.acquire();
            ServiceStockInfo info;
            info.valid = true;
            info.isMargin = code != QLatin1String("NOLEND");
            info.lastPrice = 10;
            info.lombardRate = QStringLiteral("50%");
            info.locateFee = QStringLiteral("0.01");
            info.minLocateFee = QStringLiteral("5");
            return info;
        };
        s.tip = [] { return QString(); };
        s.insert = [this](const QV::ReqStockLoanOrderInsert& r) {
            // As the channel does: the request is named on the sending thread before it leaves.
            if (nameRequests)
                name(loanText(1000) + QLatin1Char(' ') + QLatin1String(r.Code) + QLatin1Char(' ') + QString::number(r.Vol));
            std::lock_guard<std::mutex> lock(mutex);
            inserts.push_back(r);
            return insertResult;
        };
        s.cancel = [this](const QV::ReqStockLoanOrderCancel& r) {
            if (nameRequests) name(loanText(458) + QLatin1Char(' ') + QLatin1String(r.OrdID));
            std::lock_guard<std::mutex> lock(mutex);
            cancels.push_back(r);
            return cancelResult;
        };
        s.query = [this](const QV::ReqQueryStockLoanOrder&) { ++queries; };
        s.loanOrders = [this] { return orders; };
        s.lendable = [this](const QString&, int, double, double, StockMarket) { return lendableShares; };
        s.loggedIn = [this] { return loggedIn; };
        s.fundsAccount = [] { return QStringLiteral("FA-1"); };
        s.findStock = [](const QString& code, int exchange) {
            return code == QLatin1String("UNKNOWN") ? StockSearch() : [&] {
                StockSearch st = usStock(code);
                st.exchange = exchange;
                return st;
            }();
        };
        s.findUsStock = [](const QString& code) { return usStock(code); };
        s.message = [this](const QString& title, const QString& text, bool withCancel) {
            messages << title + QLatin1Char('|') + text;
            return withCancel ? answerQuestion : 1;
        };
        s.confirmWanted = [] { return true; };
        s.confirm = [this](const QString&, const QPoint&, QList<QString>& lines) {
            confirmations << lines;
            if (duringConfirm) duringConfirm();
            return confirmAnswer;
        };
        s.cancelWanted = [this] { return askBeforeCancel; };
        s.confirmCancel = [this](const QString& title, const QString& text) {
            cancelQuestions << title + QLatin1Char('|') + text;
            if (duringCancelQuestion) duringCancelQuestion();
            return cancelAnswer;
        };
        s.askRepeat = [this](const QString& title, const QString& text) {
            repeatQuestions << title + QLatin1Char('|') + text;
            return repeatAnswer;
        };
        dialog = std::make_unique<StockLoanWidget>(s, nullptr);
        // The test ticks the search timer itself.
        dialog->searchTimer()->setInterval(24 * 3600 * 1000);
        dialog->resize(700, 400);
        dialog->show();
        settle();
    }

    void TearDown() override
    {
        slowGate.release(10);
        dialog->waitForWorkers();
        dialog.reset();
    }

    // Lets the workers finish and their answers arrive.
    void settle()
    {
        // A worker held at the slow gate stays; the rest finish.
        for (int i = 0; i < 3; ++i) {
            dialog->waitForWorkers(200);
            QApplication::processEvents();
        }
    }

    // The search timer's ticks, driven by hand.
    void tick(int times)
    {
        for (int i = 0; i < times && dialog->searchTimer()->isActive(); ++i) dialog->onSearchTimer();
    }

    void type(const QString& text)
    {
        dialog->searchEdit()->setFocus();
        QTest::keyClicks(dialog->searchEdit(), text);
    }

    void loadAndWait(const QString& code)
    {
        dialog->loadStock(usStock(code));
        settle();
    }

    // The channel's name of a request: a request id and the description.
    void name(const QString& description)
    {
        int id = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            id = 900000 + static_cast<int>(named.size()) + 1;
            named.push_back({id, description});
        }
        emit OMSTradeChannel::getInstance()->sigOrderAwaiting(id, description);
    }
    // What the line of requests under way shows, or empty when it is hidden.
    QString requestState() const
    {
        return dialog->requestStateLine()->isVisible() ? dialog->requestStateLine()->text() : QString();
    }

    int searchCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int>(searches.size());
    }

    std::mutex mutex;
    std::vector<SendCanLoanStockList> searches;
    std::vector<QV::ReqStockLoanOrderInsert> inserts;
    int insertResult = 0; // what the order request answers: 0 sent
    int cancelResult = 0;
    std::vector<QV::ReqStockLoanOrderCancel> cancels;
    std::atomic<int> queries{0};
    bool searchOnGuiThread = false;
    QList<LoanStockOrder> orders;
    QStringList messages;
    QList<QList<QString>> confirmations;
    std::function<void()> duringConfirm;
    QSemaphore slowGate;
    int pageRows = 30;
    bool failSearch = false;
    int lendableShares = 1000;
    bool loggedIn = true;
    int answerQuestion = 1;
    int confirmAnswer = 1;
    bool askBeforeCancel = false;
    int cancelAnswer = 1;
    QStringList cancelQuestions;
    std::function<void()> duringCancelQuestion;
    bool nameRequests = false;
    std::vector<std::pair<int, QString>> named;
    QStringList repeatQuestions;
    bool repeatAnswer = false;
    std::unique_ptr<StockLoanWidget> dialog;
};

} // namespace

TEST_F(StockLoanWidgetTest, TypingSearchesOnceOnTheFourthTickAfterTheLastKey)
{
    type(QStringLiteral("a"));
    tick(2);
    type(QStringLiteral("p"));
    tick(2);
    type(QStringLiteral("p"));
    EXPECT_TRUE(dialog->searchTimer()->isActive());
    tick(3);
    settle();
    EXPECT_EQ(searchCount(), 0);
    tick(1);
    settle();
    ASSERT_EQ(searchCount(), 1);
    EXPECT_EQ(searches[0].code, QStringLiteral("app"));
    EXPECT_TRUE(searches[0].min_order_seq.isEmpty());
    EXPECT_EQ(searches[0].market, QStringLiteral("US"));
    EXPECT_EQ(searches[0].query_num, 30);
    EXPECT_FALSE(searchOnGuiThread);
    EXPECT_FALSE(dialog->searchTimer()->isActive());
    EXPECT_FALSE(dialog->popup()->isHidden());
    EXPECT_EQ(dialog->popupModel()->rowCount(), 30);
    // Names come from the stock index.
    EXPECT_EQ(dialog->popupModel()->index(0, 0).data(257).toString(), QStringLiteral("A000 Corp"));
}

TEST_F(StockLoanWidgetTest, PagesFollowTheCursorOneAtATimeAndStopAfterTheLast)
{
    pageRows = 60;
    type(QStringLiteral("a"));
    tick(4);
    settle();
    ASSERT_EQ(dialog->popupModel()->rowCount(), 30);
    QScrollBar* bar = dialog->popup()->verticalScrollBar();
    bar->setValue(bar->maximum());
    // A second scroll to the bottom while the page is on its way asks for nothing more.
    bar->setValue(0);
    bar->setValue(bar->maximum());
    settle();
    ASSERT_EQ(searchCount(), 2);
    EXPECT_EQ(searches[1].min_order_seq, QStringLiteral("A029"));
    EXPECT_EQ(dialog->popupModel()->rowCount(), 60);
    // The page after the last is empty; nothing is asked after it.
    bar->setValue(0);
    bar->setValue(bar->maximum());
    settle();
    ASSERT_EQ(searchCount(), 3);
    EXPECT_EQ(searches[2].min_order_seq, QStringLiteral("A059"));
    EXPECT_EQ(dialog->popupModel()->rowCount(), 60);
    bar->setValue(0);
    bar->setValue(bar->maximum());
    settle();
    EXPECT_EQ(searchCount(), 3);
}

TEST_F(StockLoanWidgetTest, ASlowEarlierSearchNeverReplacesTheNewerList)
{
    type(QStringLiteral("slow"));
    tick(4);
    QApplication::processEvents();
    dialog->searchEdit()->clear();
    type(QStringLiteral("fast"));
    tick(4);
    settle();
    ASSERT_EQ(dialog->popupModel()->rowCount(), 30);
    EXPECT_EQ(dialog->popupModel()->index(0, 0).data(258).toString(), QStringLiteral("F000"));
    slowGate.release();
    settle();
    EXPECT_EQ(dialog->popupModel()->index(0, 0).data(258).toString(), QStringLiteral("F000"));
    EXPECT_EQ(dialog->popupModel()->rowCount(), 30);
}

TEST_F(StockLoanWidgetTest, EmptyTextAndFailedSearchesEmptyTheList)
{
    type(QStringLiteral("a"));
    tick(4);
    settle();
    ASSERT_FALSE(dialog->popup()->isHidden());
    dialog->searchEdit()->clear();
    tick(4);
    settle();
    EXPECT_TRUE(dialog->popup()->isHidden());
    EXPECT_EQ(searchCount(), 1);

    failSearch = true;
    type(QStringLiteral("b"));
    tick(4);
    settle();
    EXPECT_EQ(searchCount(), 2);
    EXPECT_EQ(dialog->popupModel()->rowCount(), 0);
}

TEST_F(StockLoanWidgetTest, ChoosingAStockLoadsItsLendingFigures)
{
    type(QStringLiteral("a"));
    tick(4);
    settle();
    dialog->popup()->setFocus();
    dialog->popup()->setCurrentIndex(dialog->popupModel()->index(2, 0));
    emit dialog->popup()->sigInderEnter(dialog->popupModel()->index(2, 0));
    settle();
    EXPECT_EQ(dialog->currentStock().code, QStringLiteral("A002"));
    EXPECT_TRUE(dialog->popup()->isHidden());
    EXPECT_EQ(dialog->searchEdit()->text(), QStringLiteral("A002 Corp(A002.US)"));
    EXPECT_EQ(dialog->lendableValue()->text(), QStringLiteral("1000") + loanText(210));
    EXPECT_EQ(dialog->lombardValue()->text(), QStringLiteral("50%"));
    EXPECT_EQ(dialog->feeValue()->text(), loanText(1019).arg(QStringLiteral("0.01"), loanText(175)) + QStringLiteral("\uFF0C")
                                              + loanText(1020).arg(QStringLiteral("5"), loanText(175)));
    EXPECT_EQ(queries.load(), 1);
    // Writing the name into the edit starts no search.
    tick(5);
    settle();
    EXPECT_EQ(searchCount(), 1) << (searchCount() > 1 ? (searches[1].code + QLatin1Char('/') + searches[1].min_order_seq).toStdString() : std::string());

    loadAndWait(QStringLiteral("NOLEND"));
    EXPECT_EQ(dialog->lendableValue()->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog->lombardValue()->text(), QStringLiteral("--"));
    EXPECT_EQ(dialog->feeValue()->text(), QStringLiteral("--"));
}

TEST_F(StockLoanWidgetTest, OnlyTheNewestStockLoadIsShown)
{
    dialog->loadStock(usStock(QStringLiteral("SLOW")));
    loadAndWait(QStringLiteral("MSFT"));
    EXPECT_EQ(dialog->currentStock().code, QStringLiteral("MSFT"));
    slowGate.release();
    settle();
    EXPECT_EQ(dialog->currentStock().code, QStringLiteral("MSFT"));
    EXPECT_EQ(dialog->searchEdit()->text(), QStringLiteral("MSFT Corp(MSFT.US)"));
}

TEST(StockLoanFees, FormAndConfirmationTexts)
{
    struct Case {
        const char* locate;
        const char* minimum;
        int quantity;
        QString form;
        QString confirm;
    };
    const QString comma = QStringLiteral("\uFF0C");
    const QString usd = loanText(175);
    const auto form = [&](const char* locate, const char* minimum) {
        return loanText(1019).arg(QLatin1String(locate), usd) + comma + loanText(1020).arg(QLatin1String(minimum), usd);
    };
    const std::vector<Case> cases = {
        {"0.01", "5", 100, form("0.01", "5"), QStringLiteral("5.000") + usd},
        {"0.01", "5", 1000, form("0.01", "5"), QStringLiteral("10.000") + usd},
        {"0.01", "5", 500, form("0.01", "5"), QStringLiteral("5.000") + usd},
        {"0", "0", 100, loanText(1021), loanText(1021)},
        {"--", "--", 100, form("--", "--"), QStringLiteral("--")},
        {"0", "5", 100, loanText(1020).arg(QStringLiteral("5"), usd), QStringLiteral("5.000") + usd},
        {"0.02", "0", 100, loanText(1019).arg(QStringLiteral("0.02"), usd), QStringLiteral("2.000") + usd},
        {"abc", "--", 100, form("abc", "--"), QStringLiteral("--")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StockLoanWidget::feeText(QLatin1String(c.locate), QLatin1String(c.minimum), usd), c.form) << c.locate << " " << c.minimum;
        EXPECT_EQ(StockLoanWidget::confirmFeeText(QLatin1String(c.locate), QLatin1String(c.minimum), c.quantity, usd), c.confirm)
            << c.locate << " " << c.minimum << " " << c.quantity;
    }
}

TEST(StockLoanErrors, Error3006IsKeptUnderItsOwnKey)
{
    OmsErrorMessage::loadData(QStringLiteral("3006"), QStringLiteral("plain 3006"));
    OmsErrorMessage::loadData(QStringLiteral("30064"), QStringLiteral("lending 3006"));
    OmsErrorMessage::loadData(QStringLiteral("3001"), QStringLiteral("no such stock"));
    EXPECT_EQ(StockLoanWidget::omsErrorText(3006), OmsErrorMessage::errorMsg(QStringLiteral("30064")));
    EXPECT_FALSE(StockLoanWidget::omsErrorText(3006).isEmpty());
    EXPECT_EQ(StockLoanWidget::omsErrorText(3001), OmsErrorMessage::errorMsg(QStringLiteral("3001")));
}

TEST_F(StockLoanWidgetTest, DoubleClickAndHeldEnterSendOneLoanOrder)
{
    loadAndWait(QStringLiteral("AAPL"));
    dialog->quantityInput()->setLText(QStringLiteral("100"));
    int repeats = 0;
    duringConfirm = [&] {
        // While the confirmation is up, the button is clicked again and Enter repeats on it.
        ++repeats;
        dialog->submitButton()->click();
        QTest::keyClick(dialog->submitButton(), Qt::Key_Enter);
    };
    dialog->submitButton()->click();
    dialog->submitButton()->click(); // before the first has been handed on
    settle();
    dialog->submitButton()->click(); // a later, separate submission
    duringConfirm = nullptr;
    settle();
    EXPECT_EQ(confirmations.size(), 2);
    ASSERT_EQ(inserts.size(), 2u);
    const QV::ReqStockLoanOrderInsert& r = inserts[0];
    EXPECT_STREQ(r.Code, "AAPL");
    EXPECT_STREQ(r.Acct, "FA-1");
    EXPECT_EQ(r.Vol, 100);
    EXPECT_EQ(static_cast<int>(r.TIF), 2);
    ASSERT_EQ(confirmations[0].size(), 5);
    EXPECT_EQ(confirmations[0][0], QStringLiteral("AAPL.") + Utility::exchangeIntToShortName(9));
    EXPECT_EQ(confirmations[0][4], QStringLiteral("5.000") + loanText(175));
}

TEST_F(StockLoanWidgetTest, QuantityMustBeAWholeNumberAboveZero)
{
    loadAndWait(QStringLiteral("AAPL"));
    for (const char* typed : {"", "0", "-5", "abc", "1.5", "99999999999", ","}) {
        messages.clear();
        dialog->quantityInput()->setLText(QLatin1String(typed));
        dialog->submitButton()->click();
        settle();
        EXPECT_EQ(messages, QStringList({loanText(394) + QLatin1Char('|') + loanText(740)})) << typed;
    }
    EXPECT_TRUE(inserts.empty());
    EXPECT_TRUE(confirmations.isEmpty());
    dialog->quantityInput()->setLText(QStringLiteral("1,000"));
    dialog->submitButton()->click();
    settle();
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_EQ(inserts[0].Vol, 1000);
}

// A loan order that never left says so at once; one the order system answered (its own "not
// connected") is told once, and a sent one shows nothing until its answer.
TEST_F(StockLoanWidgetTest, ALoanOrderThatWasNotSentSaysSo)
{
    loadAndWait(QStringLiteral("AAPL"));
    dialog->quantityInput()->setLText(QStringLiteral("100"));
    const QString notSent = loanText(394) + QLatin1Char('|') + loanText(464) + QStringLiteral(":   ") + loanText(511);
    const struct {
        int result;
        bool answered;
        QStringList expected;
    } cases[] = {
        {0, false, {}},
        {-4, false, {notSent}},
        {-2, true, {loanText(394) + QLatin1Char('|') + loanText(464) + QStringLiteral(":   ")}},
    };
    for (const auto& c : cases) {
        messages.clear();
        insertResult = c.result;
        if (c.answered) {
            // The manager's own answer comes before the call returns.
            duringConfirm = [] {
                QV::RspInfoField info{};
                info.ErrorID = -2;
                emit OMSTradeChannel::getInstance()->sigRtnInsertStockLoanOrder(info);
            };
        }
        dialog->submitButton()->click();
        settle();
        duringConfirm = nullptr;
        EXPECT_EQ(messages, c.expected) << c.result;
    }
    EXPECT_EQ(inserts.size(), 3u);
}

TEST_F(StockLoanWidgetTest, AboveTheLendableQuantityAsksFirst)
{
    lendableShares = 50;
    loadAndWait(QStringLiteral("AAPL"));
    dialog->quantityInput()->setLText(QStringLiteral("100"));
    answerQuestion = 0;
    dialog->submitButton()->click();
    settle();
    EXPECT_EQ(messages, QStringList({loanText(394) + QLatin1Char('|') + loanText(1026)}));
    EXPECT_TRUE(inserts.empty());
    answerQuestion = 1;
    dialog->submitButton()->click();
    settle();
    EXPECT_EQ(inserts.size(), 1u);
    // A declined confirmation sends nothing either.
    confirmAnswer = 0;
    dialog->submitButton()->click();
    settle();
    EXPECT_EQ(inserts.size(), 1u);
}

TEST_F(StockLoanWidgetTest, NotLoggedInAsksForTheLoginOnly)
{
    loadAndWait(QStringLiteral("AAPL"));
    loggedIn = false;
    dialog->updateLoginState();
    EXPECT_EQ(dialog->submitButton()->text(), loanText(567));
    QSignalSpy login(dialog.get(), &StockLoanWidget::sigLogin);
    dialog->quantityInput()->setLText(QStringLiteral("100"));
    dialog->submitButton()->click();
    settle();
    EXPECT_EQ(login.count(), 1);
    EXPECT_TRUE(inserts.empty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(StockLoanWidgetTest, InsertErrorIsShownOncePerSubmission)
{
    loadAndWait(QStringLiteral("AAPL"));
    dialog->quantityInput()->setLText(QStringLiteral("100"));
    dialog->submitButton()->click();
    settle();
    QV::RspInfoField error{};
    error.ErrorID = 3006;
    OmsErrorMessage::loadData(QStringLiteral("30064"), QStringLiteral("lending 3006"));
    QMetaObject::invokeMethod(OMSTradeChannel::getInstance(), [&] {
        emit OMSTradeChannel::getInstance()->sigRtnInsertStockLoanOrder(error);
        emit OMSTradeChannel::getInstance()->sigRtnInsertStockLoanOrder(error);
    });
    settle();
    EXPECT_EQ(messages, QStringList({loanText(394) + QLatin1Char('|') + loanText(464) + QStringLiteral(":   ") +
                                     OmsErrorMessage::errorMsg(QStringLiteral("30064"))}));
}

TEST_F(StockLoanWidgetTest, LoanOrderListCancelsTheClickedOrderAndHandsOnFilledLoans)
{
    loadAndWait(QStringLiteral("AAPL")); // the form shows another stock than the order's
    orders = {loanOrder(QStringLiteral("TSLA"), QStringLiteral("L-1"), 1), loanOrder(QStringLiteral("NVDA"), QStringLiteral("L-2"), 3),
              loanOrder(QStringLiteral("IBM"), QStringLiteral("L-3"), 5)};
    QV::RspInfoField ok{};
    emit OMSTradeChannel::getInstance()->sigRespLoanStockList(ok);
    settle();
    ASSERT_EQ(dialog->orderModel()->rowCount(), 3);

    QSignalSpy sent(dialog.get(), &StockLoanWidget::sigSendStock);
    QTest::mouseClick(dialog->orderView()->viewport(), Qt::LeftButton, {},
                      dialog->orderView()->visualRect(dialog->orderModel()->index(0, 3)).center());
    settle();
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_STREQ(cancels[0].Code, "TSLA");
    EXPECT_STREQ(cancels[0].OrdID, "L-1");
    EXPECT_EQ(cancels[0].Exch, Utility::omsInstrumentExchange(10));

    QTest::mouseClick(dialog->orderView()->viewport(), Qt::LeftButton, {},
                      dialog->orderView()->visualRect(dialog->orderModel()->index(1, 3)).center());
    ASSERT_EQ(sent.count(), 1);
    const auto stock = sent.at(0).at(0).value<StockSearch>();
    EXPECT_EQ(stock.code, QStringLiteral("NVDA"));
    EXPECT_EQ(stock.kind, 0);
    EXPECT_EQ(stock.command, 1);

    // No operation: nothing. Another column: that stock is loaded.
    QTest::mouseClick(dialog->orderView()->viewport(), Qt::LeftButton, {},
                      dialog->orderView()->visualRect(dialog->orderModel()->index(2, 3)).center());
    QTest::mouseClick(dialog->orderView()->viewport(), Qt::LeftButton, {},
                      dialog->orderView()->visualRect(dialog->orderModel()->index(2, 0)).center());
    settle();
    EXPECT_EQ(cancels.size(), 1u);
    EXPECT_EQ(sent.count(), 1);
    EXPECT_EQ(dialog->currentStock().code, QStringLiteral("IBM"));

    // The trade account logs out: its loan orders go.
    dialog->onTradeLogout();
    EXPECT_EQ(dialog->orderModel()->rowCount(), 0);
    // An answer with an error id, or one that comes while the dialog is hidden, changes nothing.
    QV::RspInfoField bad{};
    bad.ErrorID = 5;
    emit OMSTradeChannel::getInstance()->sigRespLoanStockList(bad);
    dialog->hide();
    emit OMSTradeChannel::getInstance()->sigRespLoanStockList(ok);
    settle();
    EXPECT_EQ(dialog->orderModel()->rowCount(), 0);
}

TEST_F(StockLoanWidgetTest, LeavingTheSearchWritesTheCurrentStockBack)
{
    QWidget other;
    other.show();
    dialog->searchEdit()->setFocus();
    QTest::keyClicks(dialog->searchEdit(), QStringLiteral("zz"));
    emit dialog->searchEdit()->sigLineLeaved();
    // Before any stock was loaded the two parts are empty.
    if (!dialog->searchEdit()->hasFocus()) {
        EXPECT_EQ(dialog->searchEdit()->text(), QStringLiteral("(.US)"));
    }
    loadAndWait(QStringLiteral("AAPL"));
    dialog->searchEdit()->clearFocus();
    emit dialog->searchEdit()->sigLineLeaved();
    EXPECT_EQ(dialog->searchEdit()->text(), QStringLiteral("AAPL Corp(AAPL.US)"));
    EXPECT_EQ(dialog->tipLabel()->text(), QStringLiteral("1.%1\n2.%2\n3.%3").arg(loanText(1007), loanText(1008), loanText(1009)));
}

TEST_F(StockLoanWidgetTest, AStockOfAnotherMarketKeepsItsOwnSuffix)
{
    StockSearch hk = usStock(QStringLiteral("00017"));
    hk.exchange = 7;
    hk.name = QStringLiteral("New World");
    dialog->loadStock(hk);
    settle();
    EXPECT_EQ(dialog->searchEdit()->text(), QStringLiteral("New World(00017.HK)"));
    loadAndWait(QStringLiteral("AAPL"));
    EXPECT_EQ(dialog->searchEdit()->text(), QStringLiteral("AAPL Corp(AAPL.US)"));
}

// A long name longer than the edit shows from its start, and a Hong Kong stock's fees, in the
// form and in the confirmation, are in Hong Kong dollars.
TEST_F(StockLoanWidgetTest, AHongKongStockShowsItsNameFromTheStartAndItsFeesInHongKongDollars)
{
    StockSearch hk = usStock(QStringLiteral("00005"));
    hk.exchange = 7;
    hk.name = QStringLiteral("HSBC Holdings Limited Ordinary Shares");
    dialog->loadStock(hk);
    settle();
    LoanSearchLineEdit* edit = dialog->searchEdit();
    ASSERT_EQ(edit->text(), hk.name + QStringLiteral("(00005.HK)"));
    ASSERT_GT(edit->fontMetrics().horizontalAdvance(edit->text()), edit->width());
    EXPECT_EQ(edit->cursorPosition(), 0);

    const QString hkd = loanText(174);
    EXPECT_EQ(dialog->feeValue()->text(),
              loanText(1019).arg(QStringLiteral("0.01"), hkd) + QStringLiteral("\uFF0C") + loanText(1020).arg(QStringLiteral("5"), hkd));
    dialog->quantityInput()->setLText(QStringLiteral("100"));
    dialog->submitButton()->click();
    settle();
    ASSERT_EQ(confirmations.size(), 1);
    EXPECT_EQ(confirmations[0].value(4), QStringLiteral("5.000") + hkd);
}

// As a cancel of today's orders: asked first when the user wants the question, and a loan
// order that stopped queueing while the question was open is not cancelled.
TEST_F(StockLoanWidgetTest, CancellingAQueuedLoanOrderAsksFirst)
{
    askBeforeCancel = true;
    orders = {loanOrder(QStringLiteral("TSLA"), QStringLiteral("L-1"), 1)};
    emit OMSTradeChannel::getInstance()->sigRespLoanStockList(QV::RspInfoField{});
    settle();
    const auto clickCancel = [&] {
        QTest::mouseClick(dialog->orderView()->viewport(), Qt::LeftButton, {},
                          dialog->orderView()->visualRect(dialog->orderModel()->index(0, 3)).center());
        settle();
    };
    const struct {
        const char* what;
        int answer;
        bool filledMeanwhile;
        size_t cancels;
    } cases[] = {
        {"declined", 0, false, 0},
        {"filled while asked", 1, true, 0},
        {"confirmed", 1, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cancelQuestions.clear();
        cancelAnswer = c.answer;
        orders = {loanOrder(QStringLiteral("TSLA"), QStringLiteral("L-1"), 1)};
        duringCancelQuestion = [&] {
            if (c.filledMeanwhile) orders = {loanOrder(QStringLiteral("TSLA"), QStringLiteral("L-1"), 3)};
        };
        clickCancel();
        ASSERT_EQ(cancelQuestions.size(), 1);
        EXPECT_TRUE(cancelQuestions[0].startsWith(loanText(440) + QLatin1Char('|') + loanText(9700)));
        EXPECT_TRUE(cancelQuestions[0].contains(QStringLiteral("L-1")));
        EXPECT_EQ(cancels.size(), c.cancels);
    }
    // A confirmed cancel that could not be sent says so instead of nothing.
    messages.clear();
    cancelResult = -4;
    cancelAnswer = 1;
    duringCancelQuestion = nullptr;
    orders = {loanOrder(QStringLiteral("TSLA"), QStringLiteral("L-1"), 1)};
    clickCancel();
    EXPECT_EQ(cancels.size(), 2u);
    EXPECT_EQ(messages, QStringList{loanText(440) + QLatin1Char('|') + loanText(464) + QStringLiteral(":   ") + loanText(511)});
}

TEST_F(StockLoanWidgetTest, TheOperationColumnFitsBesideTheScrollBar)
{
    QList<LoanStockOrder> many;
    for (int i = 0; i < 20; ++i) many << loanOrder(QStringLiteral("TSLA"), QStringLiteral("L-%1").arg(i), 1);
    orders = many;
    emit OMSTradeChannel::getInstance()->sigRespLoanStockList(QV::RspInfoField{});
    settle();
    for (auto lg : {LTranslater::English, LTranslater::Chinese}) {
        LTranslater::lg = lg;
        dialog->resize(701, 400);
        dialog->resize(700, 400);
        QApplication::processEvents();
        LoanStockTableView* view = dialog->orderView();
        ASSERT_TRUE(view->verticalScrollBar()->isVisible());
        int sum = 0;
        for (int c = 0; c < 4; ++c) sum += view->columnWidth(c);
        EXPECT_LE(sum, view->viewport()->width()) << lg;
        // Every title fits its column ("Qty/Filled" was cut on its left).
        QHeaderView* header = view->horizontalHeader();
        const QFontMetrics fm(header->font());
        for (int c = 1; c < 4; ++c) {
            const QString title = view->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_LE(fm.horizontalAdvance(title) + 8, view->columnWidth(c)) << lg << " " << title.toStdString();
        }
    }
    LTranslater::lg = LTranslater::English;
}

// A loan order the order system leaves unanswered is shown sent, then of unknown outcome past
// its limit (never failed); an identical one meanwhile goes only when the trader says so; the
// order's answer or its first report ends what is shown.
TEST_F(StockLoanWidgetTest, AnUnansweredLoanOrderIsShownSentThenUnknownAndAnIdenticalOneAsksFirst)
{
    nameRequests = true;
    loadAndWait(QStringLiteral("AAPL"));
    const auto submit = [&](const char* quantity) {
        dialog->quantityInput()->setLText(QLatin1String(quantity));
        dialog->submitButton()->click();
        settle();
    };
    const auto sent = [&](int k) { return loanText(9663).arg(named.at(k).second); };
    const auto unknown = [&](int k) { return loanText(9664).arg(named.at(k).second); };
    const auto emitList = [&] {
        emit OMSTradeChannel::getInstance()->sigRespLoanStockList(QV::RspInfoField{});
        settle();
    };
    EXPECT_TRUE(requestState().isEmpty());
    submit("100");
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].second, loanText(1000) + QStringLiteral(" AAPL 100"));
    EXPECT_EQ(requestState(), sent(0)) << "the dialog does not say its loan order is being sent";

    emit OMSTradeChannel::getInstance()->sigOrderOutcomeUnknown(named[0].first, named[0].second);
    settle();
    EXPECT_EQ(requestState(), unknown(0));
    EXPECT_TRUE(messages.isEmpty()) << "an unknown outcome is not a failure: " << messages.join('|').toStdString();

    // The same again: asked first with the ticket's question; declined, nothing goes.
    repeatAnswer = false;
    submit("100");
    EXPECT_EQ(repeatQuestions, QStringList{loanText(394) + QLatin1Char('|') + loanText(9662)});
    EXPECT_EQ(inserts.size(), 1u);
    repeatAnswer = true;
    submit("100");
    ASSERT_EQ(inserts.size(), 2u);
    EXPECT_EQ(repeatQuestions.size(), 2);
    // Another quantity is another order: no question.
    submit("200");
    EXPECT_EQ(inserts.size(), 3u);
    EXPECT_EQ(repeatQuestions.size(), 2);
    ASSERT_EQ(named.size(), 3u);
    EXPECT_EQ(requestState(), QStringList({unknown(0), sent(2), sent(1)}).join(QLatin1Char('\n')));

    // A report of a new loan order alike ends the oldest that can be it; an order listed
    // before it was sent is not its report.
    orders = {loanOrder(QStringLiteral("AAPL"), QStringLiteral("L-9"), 1)};
    orders[0].exchange = 9;
    emitList();
    EXPECT_EQ(requestState(), QStringList({sent(2), sent(1)}).join(QLatin1Char('\n')));
    // An answer, a refusal as well, ends its own request only.
    emit OMSTradeChannel::getInstance()->sigOrderAnswered(named[2].first, 3006, false, named[2].second);
    settle();
    EXPECT_EQ(requestState(), sent(1));
    emit OMSTradeChannel::getInstance()->sigOrderOutcomeUnknown(named[1].first, named[1].second);
    settle();
    EXPECT_EQ(requestState(), unknown(1));
    emitList(); // the same report again is no other order's
    EXPECT_EQ(requestState(), unknown(1));
    emit OMSTradeChannel::getInstance()->sigOrderAnswered(named[1].first, 0, true, named[1].second);
    settle();
    EXPECT_TRUE(requestState().isEmpty());
    EXPECT_FALSE(dialog->requestStateLine()->isVisible());
    // No longer awaited: the same order goes without a question.
    submit("100");
    EXPECT_EQ(inserts.size(), 4u);
    EXPECT_EQ(repeatQuestions.size(), 2);
    ASSERT_EQ(named.size(), 4u);
    emitList(); // L-9 was listed before this one left
    EXPECT_EQ(requestState(), sent(3));
    // The trade account logs out: nothing of its session is awaited any more.
    dialog->onTradeLogout();
    EXPECT_TRUE(requestState().isEmpty());
}

// A loan cancel goes once while it awaits its answer; past its limit it is of unknown outcome,
// and another cancel of the order is asked first; the order's report that it no longer queues
// ends them.
TEST_F(StockLoanWidgetTest, AnUnansweredLoanCancelGoesOnceThenAsksBeforeAnother)
{
    nameRequests = true;
    orders = {loanOrder(QStringLiteral("TSLA"), QStringLiteral("L-1"), 1), loanOrder(QStringLiteral("NVDA"), QStringLiteral("L-2"), 1)};
    emit OMSTradeChannel::getInstance()->sigRespLoanStockList(QV::RspInfoField{});
    settle();
    const auto clickCancel = [&](int row) {
        QTest::mouseClick(dialog->orderView()->viewport(), Qt::LeftButton, {},
                          dialog->orderView()->visualRect(dialog->orderModel()->index(row, 3)).center());
        settle();
    };
    clickCancel(0);
    ASSERT_EQ(cancels.size(), 1u);
    ASSERT_EQ(named.size(), 1u);
    const QString cancel = loanText(458) + QStringLiteral(" L-1");
    EXPECT_EQ(requestState(), loanText(9663).arg(cancel));
    // Clicked again while it awaits its answer: nothing goes, nothing is asked.
    clickCancel(0);
    EXPECT_EQ(cancels.size(), 1u);
    EXPECT_TRUE(repeatQuestions.isEmpty());
    // Another order's cancel is its own.
    clickCancel(1);
    EXPECT_EQ(cancels.size(), 2u);
    emit OMSTradeChannel::getInstance()->sigOrderAnswered(named[1].first, 0, false, named[1].second);

    emit OMSTradeChannel::getInstance()->sigOrderOutcomeUnknown(named[0].first, named[0].second);
    settle();
    EXPECT_EQ(requestState(), loanText(9664).arg(cancel));
    EXPECT_TRUE(messages.isEmpty());
    // Another cancel after one of unknown outcome: asked first, whatever the flags say.
    repeatAnswer = false;
    clickCancel(0);
    ASSERT_EQ(repeatQuestions.size(), 1);
    EXPECT_TRUE(repeatQuestions[0].startsWith(loanText(440) + QLatin1Char('|'))) << repeatQuestions[0].toStdString();
    EXPECT_TRUE(repeatQuestions[0].endsWith(loanText(9694))) << repeatQuestions[0].toStdString();
    EXPECT_TRUE(cancelQuestions.isEmpty());
    EXPECT_EQ(cancels.size(), 2u);
    repeatAnswer = true;
    clickCancel(0);
    ASSERT_EQ(cancels.size(), 3u);
    EXPECT_STREQ(cancels[2].OrdID, "L-1");
    EXPECT_EQ(requestState(), loanText(9664).arg(cancel) + QLatin1Char('\n') + loanText(9663).arg(cancel));
    // The order's report that it was cancelled ends both.
    orders[0].status = QV::ORDER_STATUS_CANCELED;
    emit OMSTradeChannel::getInstance()->sigRespLoanStockList(QV::RspInfoField{});
    settle();
    EXPECT_TRUE(requestState().isEmpty());
}

// In the terminal's skin, so in a process of its own.
class StockLoanScreenshotTest : public StockLoanWidgetTest {
protected:
    static void SetUpTestSuite() { Initialize::INITIALIZE(0); }
};

TEST_F(StockLoanScreenshotTest, DialogWithItsPopupAndOrders)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    dialog->setFixedSize(700, 400);
    orders = {loanOrder(QStringLiteral("TSLA"), QStringLiteral("L-1"), 1), loanOrder(QStringLiteral("NVDA"), QStringLiteral("L-2"), 3),
              loanOrder(QStringLiteral("IBM"), QStringLiteral("L-3"), 5)};
    emit OMSTradeChannel::getInstance()->sigRespLoanStockList(QV::RspInfoField{});
    loadAndWait(QStringLiteral("AAPL"));
    dialog->quantityInput()->setLText(QStringLiteral("100"));
    EXPECT_TRUE(dialog->grab().save(folder + QStringLiteral("/lending-dialog.png")));
    type(QStringLiteral("a"));
    tick(4);
    settle();
    ASSERT_FALSE(dialog->popup()->isHidden());
    EXPECT_TRUE(dialog->grab().save(folder + QStringLiteral("/lending-popup.png")));
}

// The line of an unanswered loan order and of an unknown cancel, in both languages: whole,
// inside the form, under the submit button.
TEST_F(StockLoanScreenshotTest, DialogWithUnansweredRequests)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    dialog->setFixedSize(700, 400);
    nameRequests = true;
    orders = {loanOrder(QStringLiteral("TSLA"), QStringLiteral("L-1"), 1)};
    emit OMSTradeChannel::getInstance()->sigRespLoanStockList(QV::RspInfoField{});
    loadAndWait(QStringLiteral("AAPL"));
    dialog->quantityInput()->setLText(QStringLiteral("100"));
    dialog->submitButton()->click();
    settle();
    QTest::mouseClick(dialog->orderView()->viewport(), Qt::LeftButton, {},
                      dialog->orderView()->visualRect(dialog->orderModel()->index(0, 3)).center());
    settle();
    ASSERT_EQ(named.size(), 2u);
    emit OMSTradeChannel::getInstance()->sigOrderOutcomeUnknown(named[1].first, named[1].second);
    settle();
    struct Lang {
        const char* file;
        LTranslater::Language lg;
        const char* picture;
    };
    for (const Lang& language : {Lang{"/Sim_chinese.ini", LTranslater::Chinese, "/lending-unanswered-zh.png"},
                                 Lang{"/English.ini", LTranslater::English, "/lending-unanswered-en.png"}}) {
        ASSERT_TRUE(LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR) + QLatin1String(language.file)));
        LTranslater::lg = language.lg;
        // The texts of the new language: the requests are named again.
        emit OMSTradeChannel::getInstance()->sigOrderOutcomeUnknown(named[1].first, named[1].second);
        settle();
        QLabel* line = dialog->requestStateLine();
        ASSERT_TRUE(line->isVisible()) << language.file;
        EXPECT_EQ(line->text().count(QLatin1Char('\n')), 1) << language.file;
        EXPECT_TRUE(line->text().startsWith(LTranslater::getTranstext(9664).arg(named[1].second))) << language.file;
        EXPECT_GE(line->height(), line->heightForWidth(line->width())) << language.file << " the line is cut";
        const QRect onDialog(line->mapTo(dialog.get(), QPoint(0, 0)), line->size());
        EXPECT_TRUE(dialog->rect().contains(onDialog)) << language.file;
        EXPECT_GT(onDialog.top(), dialog->submitButton()->mapTo(dialog.get(), QPoint(0, dialog->submitButton()->height())).y());
        EXPECT_TRUE(dialog->grab().save(folder + QLatin1String(language.picture)));
    }
    LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/English.ini"));
    LTranslater::lg = LTranslater::English;
}

// Shares are borrowed in whole lots, and a new loan order comes into view where the list put it.
TEST_F(StockLoanWidgetTest, TheLendableIsWholeLotsAndANewBorrowIsInView)
{
    StockSearch hk = usStock(QStringLiteral("00005"));
    hk.exchange = 7;
    hk.tradingUnit = 2000;
    lendableShares = 46507;
    dialog->loadStock(hk);
    settle();
    EXPECT_EQ(dialog->lendableValue()->text(), QStringLiteral("46000") + loanText(210));

    for (int i = 0; i < 40; ++i)
        orders << loanOrder(QStringLiteral("T") + QString::number(i), QStringLiteral("L-%1").arg(i), 3);
    QV::RspInfoField ok{};
    emit OMSTradeChannel::getInstance()->sigRespLoanStockList(ok);
    settle();
    ASSERT_EQ(dialog->orderModel()->rowCount(), 40);
    LoanStockTableView* view = dialog->orderView();
    ASSERT_FALSE(view->viewport()->rect().intersects(view->visualRect(dialog->orderModel()->index(39, 0))))
        << "forty rows fill more than the view";
    // The trader's borrow is reported: appended by the channel, shown by the dialog.
    orders << loanOrder(QStringLiteral("NEW"), QStringLiteral("L-40"), 1);
    emit OMSTradeChannel::getInstance()->sigRespLoanStockList(ok);
    settle();
    ASSERT_EQ(dialog->orderModel()->rowCount(), 41);
    EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(dialog->orderModel()->index(40, 0))))
        << "the new borrow is at " << view->visualRect(dialog->orderModel()->index(40, 0)).y() << " of "
        << view->viewport()->height();
}
