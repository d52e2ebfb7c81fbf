// Today's orders, deals and condition orders over the business library logged in (quotes and
// trade) to the in-process backend with a full day of 5,000 orders and 8,000 deals and the
// order system pushing as it runs: filters, search and sorting, then a cancel, cancel all and a
// condition cancel, each reaching the order system once and each row showing what became of it.
// Pictures in the terminal's skin.

#include "EntrustTestSupport.h"
#include "LoggedInCentre.h"
#include "TestPictures.h"

#include "ButtonLine.h"
#include "ChgPriceView.h"
#include "LineTip.h"
#include "ModifyWidget.h"
#include "ModifyWindows.h"
#include "OperateButtons.h"
#include "StockNumWidget.h"
#include "TradeText.h"

#include <SarvikBLL/AccountService.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OMSManager.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikChartLib/CustomTable.h>
#include <SarvikChartLib/Initialize.h>
#include <SarvikChartLib/PRadioButton.h>

#include <QV/Testing/OmsServer.h>
#include <ordersystem/Comm/MessageId.h>

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>

namespace entrustdaytest {

using namespace entrusttest;
using QV::Testing::OmsServer;
using QV::Testing::ReceivedPackage;
using namespace std::chrono_literals;

// What a debug build with sanitizers follows on a loaded machine, painting the rows in sight.
constexpr int kPushesPerSecond = 20;

bool until(const std::function<bool()>& pred, int ms = 30000) { return QTest::qWaitFor(pred, ms); }

// Lets the answers and pushes of what was sent arrive.
void settle() { QTest::qWait(300); }

bool working(int status) { return status == 2 || status == 3; }

// The requests of one kind the order system received, by the order id they name.
std::multiset<std::string> idsOf(const OmsServer& oms, const std::string& kind)
{
    std::multiset<std::string> ids;
    for (const ReceivedPackage& p : oms.received()) {
        if (p.summary.rfind(kind + " ", 0) != 0) continue;
        const size_t at = p.summary.find(" id=");
        if (at == std::string::npos) continue;
        const size_t end = p.summary.find(' ', at + 4);
        ids.insert(p.summary.substr(at + 4, end == std::string::npos ? std::string::npos : end - at - 4));
    }
    return ids;
}

TradeEntrustNodeData cachedOrder(const QString& id)
{
    for (const auto& d : OMSTradeChannel::getInstance()->getEntrustList())
        if (d.orderId == id) return d;
    return {};
}

class EntrustDayBackend : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    static void SetUpTestSuite() { Initialize::INITIALIZE(0); }
    static void TearDownTestSuite() { qApp->setStyleSheet(QString()); }

    void SetUp() override
    {
        QV::Testing::Backend::Options options;
        options.seedOrders = OmsServer::kMaxDayOrders;
        options.seedDeals = OmsServer::kMaxDayDeals;
        // The page's rows under test, not the exchange: the seeded day's resting orders may lie
        // across the book the markets (open at every hour here) show, and a change of one would
        // fill it and take it out of the working orders' filter.
        options.userFills = false;
        ASSERT_TRUE(startBackendAndLogIn("qv-entrust-day", options, {3, "00700", true}));
        const auto user = QV::Testing::Backend::demoUsers().front();
        QString account = QString::fromStdString(user.fundsAccount);
        QString password = QString::fromStdString(user.tradePassword);
        QVector<QString> result(3);
        QString none;
        AccountService::login(account, password, none, result);
        ASSERT_EQ(result[1], QStringLiteral("0")) << "web trade login";
        OMSManager* manager = OMSManager::getInstance();
        ASSERT_TRUE(manager->startOMS());
        ASSERT_TRUE(until([&] { return manager->isConnected(); }));
        int loginResult = -1;
        auto c = QObject::connect(OMSTradeChannel::getInstance(), &OMSTradeChannel::sigRtnLoginOMS,
                                  OMSTradeChannel::getInstance(), [&](int id, QString) { loginResult = id; },
                                  Qt::QueuedConnection);
        ASSERT_EQ(OMSTradeChannel::getInstance()->reqLogin(account, password), 0);
        ASSERT_TRUE(until([&] { return loginResult != -1; }));
        QObject::disconnect(c);
        ASSERT_EQ(loginResult, 0);
        LocalMemoryCache::getInstance()->setAccountLoginStatus(true);

        // A plain test window holding both pages, as the trading page's tabs would.
        host = std::make_unique<QWidget>();
        host->resize(1280, 900);
        auto* layout = new QVBoxLayout(host.get());
        orders = new AppEntrustWidget(host.get());
        conditions = new AppConditionWidget(host.get());
        layout->addWidget(orders, 3);
        layout->addWidget(conditions, 2);
        orders->setPromptHook([this](const AppEntrustWidget::Prompt& p) {
            prompts.push_back(p);
            return 1;
        });
        orders->setNoticeHook([this](int code, const QString& title, const QString& text) {
            notices.push_back({code, title, text});
        });
        conditions->setPromptHook([](const QString&, const QString&) { return 1; });
        conditions->setNoticeHook([this](int code, const QString& title, const QString& text) {
            notices.push_back({code, title, text});
        });
        host->show();
        orders->setTradeLogin(true);
        conditions->setTradeLogin(true);
        conditions->reqTableData();
    }
    void TearDown() override
    {
        if (backend) backend->oms().setAccountPushRate(0);
        AppEntrustWidget::setModifyFactory(nullptr);
        AppConditionWidget::setModifyFactory(nullptr);
        host.reset();
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        OMSManager* manager = OMSManager::getInstance();
        manager->logout();
        manager->stopOMS();
        OMSTradeChannel::getInstance()->clearCaches();
        LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        logOutAndStopBackend();
    }

    CustomTable* table() const { return orders->entrustTable(); }
    void picture(QWidget* w, const QString& name)
    {
        drain();
        const QString path = apptradingtest::picturePath(QStringLiteral("apptrading-day-%1.png").arg(name));
        EXPECT_TRUE(w->grab().save(path)) << path.toStdString();
    }
    // A shown row of a working order, scrolled into sight so that it has its editor and buttons.
    int workingRow(const std::set<QString>& besides = {}) const
    {
        for (int r = 0; r < table()->rowCount(); ++r) {
            if (table()->isRowHidden(r)) continue;
            const TradeEntrustNodeData d = orders->recordAt(r);
            if (!working(d.status) || orders->isBusy(d.orderId) || besides.count(d.orderId)) continue;
            table()->scrollToItem(table()->item(r, 0), QAbstractItemView::PositionAtCenter);
            drain();
            if (orders->editorAt(r) && orders->buttonsAt(r) && orders->buttonsAt(r)->changeButton()->isEnabled())
                return r;
        }
        return -1;
    }
    // The page's row of an order agrees with the order system's report of it.
    bool rowFollowsTheOrderSystem(const QString& id) const
    {
        const int row = orders->rowOfOrder(id);
        const TradeEntrustNodeData cached = cachedOrder(id);
        return row >= 0 && !cached.orderId.isEmpty() && orders->recordAt(row).status == cached.status
               && qFuzzyCompare(orders->recordAt(row).price + 1, cached.price + 1);
    }

    // Sorts the order table by price with a click on its header.
    void sortByPrice()
    {
        QHeaderView* header = table()->horizontalHeader();
        const int priceColumn = orders->entrustColumn(AppEntrustWidget::KeyPrice);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(priceColumn) + 5, header->height() / 2));
        drain();
    }
    bool loaded() const
    {
        return until([&] {
            return orders->entrustList().size() >= OmsServer::kMaxDayOrders && orders->tradeList().size() >= 8000
                   && !conditions->conditionList().isEmpty();
        }, 60000);
    }
    // A modify window confirms and reports into the test, never through a dialog of its own.
    void quiet(ModifyWidget& w)
    {
        w.confirm = [](ReadLocalDataBase::DataName, const QString&, const QPoint&, QList<QString>&) { return 1; };
        w.notify = [this](const QString& text) { ticketNotices << text; };
        w.inform = [this](const QString& title, const QString& text) { ticketNotices << title + QLatin1Char('|') + text; };
        w.riskCue = [](const QString&) { return true; };
    }
    static ModifyWidget* shownModifyWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<ModifyWidget*>(w); m && m->isVisible()) return m;
        return nullptr;
    }

    QString missingFromPage() const
    {
        std::set<QString> shown;
        for (const auto& d : orders->entrustList()) shown.insert(d.orderId);
        QString out;
        std::set<QString> seen;
        for (const auto& d : OMSTradeChannel::getInstance()->getEntrustList()) {
            if (!seen.insert(d.orderId).second) out += QStringLiteral(" dup:") + d.orderId;
            if (!shown.count(d.orderId) && out.size() < 2000)
                out += QStringLiteral(" missing:%1 st=%2 ex=%3 t=%4").arg(d.orderId).arg(d.status).arg(d.execType).arg(d.insertTimeText);
        }
        return out;
    }
    std::unique_ptr<QWidget> host;
    AppEntrustWidget* orders = nullptr;
    AppConditionWidget* conditions = nullptr;
    std::vector<AppEntrustWidget::Prompt> prompts;
    std::vector<Notice> notices;
    QStringList ticketNotices;
};

TEST_F(EntrustDayBackend, FollowsAFullDayLiveAndEachGestureReachesTheOrderSystemOnce)
{
    OmsServer& oms = backend->oms();
    ASSERT_TRUE(until([&] {
        return orders->entrustList().size() >= OmsServer::kMaxDayOrders && orders->tradeList().size() >= 8000
               && !conditions->conditionList().isEmpty();
    }, 60000)) << orders->entrustList().size() << " orders, " << orders->tradeList().size() << " deals";

    // Pushes at a steady rate: the page follows the order system's caches.
    const size_t pushedBefore = oms.accountPushes();
    oms.setAccountPushRate(kPushesPerSecond);
    ASSERT_TRUE(oms.waitForAccountPushes(pushedBefore + 2 * kPushesPerSecond, 20s));
    // Every order the order system had reported by now reaches the page (later ones may still
    // be on their way).
    std::set<QString> reported;
    for (const auto& d : OMSTradeChannel::getInstance()->getEntrustList()) reported.insert(d.orderId);
    ASSERT_TRUE(until([&] {
        for (const QString& id : reported)
            if (orders->rowOfOrder(id) < 0) return false;
        return true;
    })) << "pushed orders reach the page:" << missingFromPage().toStdString();

    // Each filter shows exactly its orders (pictures of each with the full day).
    for (int f = 0; f < 4; ++f) {
        QTest::mousePress(orders->filterButtons().at(f), Qt::LeftButton);
        EXPECT_EQ(orders->filterType(), f);
        EXPECT_GT(table()->rowCount(), 0) << f;
        int wrong = 0;
        for (int r = 0; r < table()->rowCount(); ++r) wrong += !AppEntrustWidget::matchesFilter(f, orders->recordAt(r));
        // A push may have moved an order out of the filter since the last look; never many.
        EXPECT_LE(wrong, 2) << "filter " << f;
        picture(host.get(), QStringLiteral("orders-filter-%1").arg(f));
    }
    QTest::mousePress(orders->filterButtons().at(0), Qt::LeftButton);

    // With the pushes held, once the page has every order as the order system last reported
    // it, each filter shows exactly the orders of its statuses: no more, none missing.
    oms.setAccountPushRate(0);
    QList<TradeEntrustNodeData> cache;
    ASSERT_TRUE(until([&] {
        drain();
        cache = OMSTradeChannel::getInstance()->getEntrustList();
        for (const auto& d : cache) {
            const int row = orders->rowOfOrder(d.orderId);
            if (row < 0 || orders->recordAt(row).status != d.status) return false;
        }
        return table()->rowCount() == cache.size();
    })) << "the page does not show the order system's orders:" << missingFromPage().toStdString();
    // The statuses of each filter (1 pending, 2 new, 3 partly filled, 4 filled, 5 cancelled,
    // 8 pending change, 9 pending cancel).
    const std::set<int> statusesOf[] = {{}, {1, 2, 3, 8, 9}, {4}, {5}};
    for (int f = 0; f < 4; ++f) {
        QTest::mousePress(orders->filterButtons().at(f), Qt::LeftButton);
        drain();
        std::set<QString> expected, shown;
        for (const auto& d : cache)
            if (f == 0 || statusesOf[f].count(d.status)) expected.insert(d.orderId);
        for (int r = 0; r < table()->rowCount(); ++r) shown.insert(orders->recordAt(r).orderId);
        EXPECT_GT(expected.size(), 0u) << "filter " << f << " has nothing to show in a full day";
        EXPECT_EQ(shown.size(), size_t(table()->rowCount())) << "filter " << f << ": an order twice";
        EXPECT_TRUE(shown == expected) << "filter " << f << ": " << shown.size() << " shown, " << expected.size()
                                       << " expected";
    }
    QTest::mousePress(orders->filterButtons().at(0), Qt::LeftButton);
    oms.setAccountPushRate(kPushesPerSecond);

    // Search by the code of a shown order: only rows of that code stay shown.
    const QString code = orders->recordAt(0).code;
    orders->searchTimer()->setInterval(0);
    QTest::keyClicks(orders->searchEdit(), code);
    ASSERT_TRUE(until([&] { return !orders->searchTimer()->isActive(); }));
    drain();
    EXPECT_GT(orders->shownRowCount(), 0);
    EXPECT_LT(orders->shownRowCount(), table()->rowCount());
    for (int r = 0; r < table()->rowCount(); ++r) {
        if (table()->isRowHidden(r)) continue;
        const TradeEntrustNodeData d = orders->recordAt(r);
        EXPECT_TRUE(d.code.contains(code) || d.name.contains(code)) << d.code.toStdString();
    }
    picture(host.get(), QStringLiteral("orders-search"));
    orders->searchEdit()->clear();
    ASSERT_TRUE(until([&] { return orders->shownRowCount() == table()->rowCount(); }));

    // The sort and the gestures below run with the pushes stopped: a pushed report rewrites its
    // row in place and a new order moves the rows below it, so a check of the whole order or a
    // gesture's row would race them.
    oms.setAccountPushRate(0);
    drain();

    // A header click sorts by price.
    QHeaderView* header = table()->horizontalHeader();
    const int priceColumn = orders->entrustColumn(AppEntrustWidget::KeyPrice);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(priceColumn) + 5, header->height() / 2));
    drain();
    {
        QList<double> prices;
        for (int r = 0; r < table()->rowCount(); ++r) prices << orders->recordAt(r).price;
        // A report already on its way when the pushes stopped may still rewrite its row in place.
        int rises = 0, falls = 0;
        for (int i = 1; i < prices.size(); ++i) {
            rises += prices[i] > prices[i - 1];
            falls += prices[i] < prices[i - 1];
        }
        EXPECT_LE(std::min(rises, falls), 3) << rises << " rises, " << falls << " falls in " << prices.size();
        for (int r = 0; r < table()->rowCount(); r += 97) EXPECT_EQ(orders->rowOfOrder(orders->recordAt(r).orderId), r);
    }
    picture(host.get(), QStringLiteral("orders-sorted"));

    settle();
    drain();

    // A double click on one order's cancel button: one cancel, and the row shows it ended.
    const int row = workingRow();
    ASSERT_GE(row, 0);
    const QString cancelled = orders->recordAt(row).orderId;
    QPushButton* revoke = orders->buttonsAt(row)->revokeButton();
    QTest::mouseClick(revoke, Qt::LeftButton);
    QTest::mouseClick(revoke, Qt::LeftButton);
    ASSERT_TRUE(oms.waitForMessage(QV::MSG_REQ_ORDER_CANCEL, 1, 10s));
    ASSERT_TRUE(until([&] { return !orders->isBusy(cancelled) && rowFollowsTheOrderSystem(cancelled); }));
    EXPECT_EQ(idsOf(oms, "cancel").size(), 1u);
    EXPECT_FALSE(working(cachedOrder(cancelled).status));

    // Cancel all, asked several times over (a held Ctrl+Delete): one question naming how many,
    // then one cancel per working order, each of them ending.
    prompts.clear();
    QTest::mousePress(orders->filterButtons().at(1), Qt::LeftButton);
    for (int i = 0; i < 5; ++i) orders->cancelAllIfAny();
    ASSERT_EQ(prompts.size(), 1u);
    ASSERT_EQ(prompts[0].kind, AppEntrustWidget::PromptKind::CancelAll);
    const QRegularExpressionMatch number = QRegularExpression(QStringLiteral("\\d+")).match(prompts[0].lines.first());
    ASSERT_TRUE(number.hasMatch()) << prompts[0].lines.first().toStdString();
    const size_t asked = number.captured(0).toULongLong();
    ASSERT_GT(asked, 0u);
    ASSERT_TRUE(oms.waitForMessage(QV::MSG_REQ_ORDER_CANCEL, 1 + asked, 60s));
    ASSERT_TRUE(until([&] { return !orders->isCancelAllBusy(); }, 60000));
    settle();
    const std::multiset<std::string> cancels = idsOf(oms, "cancel");
    EXPECT_EQ(cancels.size(), 1 + asked) << "one cancel per order the question named";
    const std::set<std::string> distinct(cancels.begin(), cancels.end());
    EXPECT_EQ(distinct.size(), cancels.size()) << "no order was cancelled twice";
    for (const std::string& id : distinct) {
        const QString q = QString::fromStdString(id);
        EXPECT_TRUE(until([&] { return rowFollowsTheOrderSystem(q) || orders->rowOfOrder(q) < 0; }, 10000)) << id;
    }
    // Only orders the order system takes cancels for were asked: none was refused.
    for (const Notice& n : notices) EXPECT_NE(n.code, OmsServer::kOrderNotFound) << n.text.toStdString();
    EXPECT_TRUE(notices.empty()) << notices.size() << " notices, the first: " << notices.front().text.toStdString();
    picture(host.get(), QStringLiteral("orders-after-cancel-all"));

    // A condition order waiting to fire: one condition cancel, and it leaves the waiting list.
    QTest::mousePress(conditions->filterButtons().at(0), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return conditions->table()->rowCount() > 0; }));
    picture(conditions, QStringLiteral("conditions-waiting"));
    int condRow = -1;
    for (int r = 0; r < conditions->table()->rowCount() && condRow < 0; ++r)
        if (conditions->recordAt(r).status == '0' && conditions->buttonsAt(r)) condRow = r;
    ASSERT_GE(condRow, 0);
    const QString condId = conditions->recordAt(condRow).conditionOrderId;
    QPushButton* condRevoke = conditions->buttonsAt(condRow)->revokeButton();
    QTest::mouseClick(condRevoke, Qt::LeftButton);
    QTest::mouseClick(condRevoke, Qt::LeftButton);
    ASSERT_TRUE(oms.waitForMessage(QV::MSG_REQ_COND_ORDER_CANCEL, 1, 10s));
    ASSERT_TRUE(until([&] {
        for (const auto& d : conditions->conditionList())
            if (d.conditionOrderId == condId) return !AppConditionWidget::inFilter(0, d.status);
        return false;
    }));
    EXPECT_EQ(idsOf(oms, "condition cancel").size(), 1u);
    EXPECT_EQ(idsOf(oms, "condition cancel").count(condId.toStdString()), 1u);
    drain();
    EXPECT_LT(conditions->rowOfOrder(condId), 0) << "no longer under the waiting filter";
    for (int f = 1; f < 3; ++f) {
        QTest::mousePress(conditions->filterButtons().at(f), Qt::LeftButton);
        picture(conditions, QStringLiteral("conditions-filter-%1").arg(f));
    }
    oms.setAccountPushRate(0);
}

// After a sort the rows show other orders than when they were made: a row's editor steps, shows
// its OK tip on that row and changes that row's order (the day holds orders of a market the
// terminal does not list, whose rows have no steps and so no editor); the modify windows of an
// order and of a condition order open pre-filled, and their confirmed changes reach the order
// system once.
// With reports flowing under the working filter (fills take rows out, new orders put rows in),
// every row in sight shows its own order in its cell widgets, drawn in its own cells, at every
// look: the status and side labels, the editor and the buttons.
// A suite of its own: the X server run of the day's suites has no time left for it.
class EntrustDayReports : public EntrustDayBackend {};

TEST_F(EntrustDayReports, RowsInSightKeepTheirOwnWidgetsWhileReportsFlow)
{
    OmsServer& oms = backend->oms();
    ASSERT_TRUE(loaded()) << orders->entrustList().size() << " orders";
    QTest::mousePress(orders->filterButtons().at(1), Qt::LeftButton);
    drain();
    oms.setAccountPushRate(50);
    int looked = 0, wrong = 0;
    std::string first;
    for (int look = 0; look < 40; ++look) {
        QTest::qWait(50);
        for (int row = 0; row < table()->rowCount(); ++row) {
            const QRect rowRect = table()->visualRect(table()->model()->index(row, 0));
            if (table()->isRowHidden(row) || !rowRect.intersects(table()->viewport()->rect())) continue;
            const TradeEntrustNodeData d = orders->recordAt(row);
            ++looked;
            const auto cellOf = [&](int key) { return table()->cellWidget(row, orders->entrustColumn(key)); };
            auto* status = qobject_cast<QLabel*>(cellOf(AppEntrustWidget::KeyStatus));
            auto* side = qobject_cast<QLabel*>(cellOf(AppEntrustWidget::KeySide));
            QString fault;
            if (!status || status->text() != d.statusText) fault = QStringLiteral("status");
            else if (!side || side->text() != getDirectionOffsetText(d.side, d.openClose)) fault = QStringLiteral("side");
            else if ((orders->buttonsAt(row) != nullptr) != (d.status >= 1 && d.status <= 3)) fault = QStringLiteral("buttons");
            else if (ChgPriceView* e = orders->editorAt(row); e && e->property("orderId").toString() != d.orderId)
                fault = QStringLiteral("editor");
            for (int key : {AppEntrustWidget::KeyStatus, AppEntrustWidget::KeySide, AppEntrustWidget::KeyButtons}) {
                QWidget* w = cellOf(key);
                const QRect cell = table()->visualRect(table()->model()->index(row, orders->entrustColumn(key)));
                if (fault.isEmpty() && w && (!w->isVisible() || !cell.contains(w->geometry().center())))
                    fault = QStringLiteral("placed %1").arg(key);
            }
            if (fault.isEmpty()) continue;
            ++wrong;
            if (first.empty())
                first = QStringLiteral("look %1 row %2 %3: %4").arg(look).arg(row).arg(d.orderId, fault).toStdString();
        }
    }
    oms.setAccountPushRate(0);
    EXPECT_GT(looked, 100);
    EXPECT_EQ(wrong, 0) << first;
    // Widgets that no row owns any more are gone from the table's view.
    drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int stray = 0;
    for (QWidget* w : table()->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!w->isVisible()) continue;
        const QModelIndex at = table()->indexAt(w->geometry().center());
        stray += !at.isValid() || table()->indexWidget(at) != w;
    }
    EXPECT_EQ(stray, 0);
}

TEST_F(EntrustDayBackend, SortedRowsChangeTheirOwnOrderAndModifyWindowsOpen)
{
    OmsServer& oms = backend->oms();
    ASSERT_TRUE(loaded()) << orders->entrustList().size() << " orders";
    QTest::mousePress(orders->filterButtons().at(1), Qt::LeftButton);
    sortByPrice();
    sortByPrice(); // both directions, as a user clicking twice
    settle();
    drain();

    // A working row away from the top, so that a row number mixed up with another shows.
    int row = -1;
    for (int r = table()->rowCount() / 2; r < table()->rowCount() && row < 0; ++r) {
        const TradeEntrustNodeData d = orders->recordAt(r);
        if (!working(d.status)) continue;
        table()->scrollToItem(table()->item(r, 0), QAbstractItemView::PositionAtCenter);
        drain();
        if (orders->editorAt(r) && orders->buttonsAt(r)) row = r;
    }
    ASSERT_GE(row, 0);
    const TradeEntrustNodeData before = orders->recordAt(row);
    ChgPriceView* editor = orders->editorAt(row);
    QPushButton* plus = nullptr;
    for (QPushButton* b : editor->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("+")) plus = b;
    ASSERT_NE(plus, nullptr);
    for (int i = 0; i < 3; ++i) QTest::mouseClick(plus, Qt::LeftButton);
    ASSERT_TRUE(orders->priceTip()->isVisible()) << "the OK tip shows";
    // Under the stepped row's editor, not another row's.
    const QPoint below = editor->mapToGlobal(QPoint(0, editor->height()));
    EXPECT_LE(std::abs(orders->priceTip()->geometry().top() - below.y()), 2);
    EXPECT_LE(std::abs(orders->priceTip()->geometry().left() - below.x()), 2);
    const double stepped = editor->getLText().remove(QLatin1Char(',')).toDouble();
    EXPECT_GT(stepped, before.price);
    orders->priceTip()->okButton()->click();
    ASSERT_TRUE(oms.waitForMessage(QV::MSG_REQ_ORDER_UPDATE, 1, 10s));
    settle();
    const std::multiset<std::string> changes = idsOf(oms, "change");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.count(before.orderId.toStdString()), 1u);
    for (const ReceivedPackage& p : oms.received())
        if (p.summary.rfind("change ", 0) == 0) {
            EXPECT_NE(p.summary.find(" price=" + QString::number(stepped, 'g', 10).toStdString()), std::string::npos)
                << p.summary;
        }
    ASSERT_TRUE(until([&] {
        const int r = orders->rowOfOrder(before.orderId);
        return r >= 0 && !orders->isBusy(before.orderId) && qFuzzyCompare(orders->recordAt(r).price, stepped);
    })) << "the row shows the new price";
    if (ChgPriceView* e = orders->editorAt(orders->rowOfOrder(before.orderId)))
        EXPECT_DOUBLE_EQ(e->getLText().remove(QLatin1Char(',')).toDouble(), stepped);
    EXPECT_TRUE(notices.empty()) << notices.front().text.toStdString();

    // The modify window of another working order: pre-filled from the order, one change.
    installModifyWindows();
    const int other = workingRow({before.orderId});
    ASSERT_GE(other, 0);
    const TradeEntrustNodeData target = orders->recordAt(other);
    orders->buttonsAt(other)->changeButton()->click();
    drain();
    ModifyWidget* window = shownModifyWindow();
    ASSERT_NE(window, nullptr) << target.code.toStdString() << " on market " << target.exchange;
    EXPECT_EQ(window->stock().code, target.code);
    // Shown at the market's decimals, once the window has its stock's information.
    EXPECT_TRUE(until([&] {
        return std::abs(window->priceLine()->getLText().remove(QLatin1Char(',')).toDouble() - target.price) < 0.005;
    }, 5000)) << window->priceLine()->getLText().toStdString() << " for " << target.price;
    EXPECT_EQ(window->numWidget()->value(), int(target.volume));
    quiet(*window);
    QPointer<ModifyWidget> alive(window);
    window->onSubmit();
    ASSERT_TRUE(oms.waitForMessage(QV::MSG_REQ_ORDER_UPDATE, 2, 10s)) << ticketNotices.join(" | ").toStdString();
    settle();
    EXPECT_EQ(idsOf(oms, "change").count(target.orderId.toStdString()), 1u);
    EXPECT_EQ(idsOf(oms, "change").size(), 2u);
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());

    // A waiting condition order's window, from its own record.
    QTest::mousePress(conditions->filterButtons().at(0), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return conditions->table()->rowCount() > 0; }));
    int condRow = -1;
    for (int r = 0; r < conditions->table()->rowCount() && condRow < 0; ++r)
        if (conditions->recordAt(r).status == '0' && conditions->buttonsAt(r)) condRow = r;
    ASSERT_GE(condRow, 0);
    const TradeConditionNodeData cond = conditions->recordAt(condRow);
    conditions->buttonsAt(condRow)->changeButton()->click();
    drain();
    ModifyWidget* condWindow = shownModifyWindow();
    ASSERT_NE(condWindow, nullptr) << cond.code.toStdString() << " on market " << cond.exchange;
    EXPECT_TRUE(condWindow->isConditionModify());
    EXPECT_EQ(condWindow->stock().code, cond.code);
    EXPECT_EQ(condWindow->numWidget()->value(), int(cond.volume));
    quiet(*condWindow);
    condWindow->onSubmit();
    ASSERT_TRUE(oms.waitForMessage(QV::MSG_REQ_COND_ORDER_UPDATE, 1, 10s)) << ticketNotices.join(" | ").toStdString();
    settle();
    EXPECT_EQ(idsOf(oms, "condition change").count(cond.conditionOrderId.toStdString()), 1u);
    EXPECT_EQ(idsOf(oms, "condition change").size(), 1u);
    if (condWindow = shownModifyWindow(); condWindow) condWindow->close();
}

} // namespace entrustdaytest
