#include "EntrustTestSupport.h"

#include "MyCellWidget.h"
#include "OperateButtons.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/QuoteInstrumentInfo.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikChartLib/CustomTable.h>
#include <SarvikChartLib/PRadioButton.h>
#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <future>
#include <memory>

namespace conditionpagetest {

using namespace entrusttest;

QString t(int n) { return LTranslater::getTranstext(n); }

class ConditionPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        userIni();
        setIni(QStringLiteral("HeaderOrder/AppConditionWidget"), QVariant());
        OMSTradeChannelProbe::setConditions({});
        LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
        page = std::make_unique<AppConditionWidget>();
        page->setPromptHook([this](const QString& title, const QString& text) {
            prompts << title + QLatin1Char('|') + text;
            return answer;
        });
        page->setNoticeHook([this](int code, const QString& title, const QString& text) {
            notices.push_back({code, title, text});
        });
        page->setConnectedCheck([] { return true; });
        page->resize(1400, 600);
        page->show();
        page->setTradeLogin(true);
    }
    void TearDown() override
    {
        page.reset();
        LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
        drain();
    }
    void load(const QList<TradeConditionNodeData>& list)
    {
        OMSTradeChannelProbe::setConditions(list);
        emit OMSTradeChannel::getInstance()->sigRespConditionList(QV::RspInfoField{});
        drain();
    }
    CustomTable* table() const { return page->table(); }
    QString cell(int row, int column) const
    {
        QTableWidgetItem* it = table()->item(row, page->column(column));
        return it ? it->text() : QStringLiteral("<none>");
    }
    QStringList ids() const
    {
        QStringList l;
        for (int r = 0; r < table()->rowCount(); ++r) l << cell(r, AppConditionWidget::ColOrderId);
        return l;
    }
    void clickFilter(int i) { QTest::mousePress(page->filterButtons().at(i), Qt::LeftButton); }
    void doubleClick(int row)
    {
        const QPoint at = table()->visualItemRect(table()->item(row, 1)).center();
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, at);
    }

    std::unique_ptr<AppConditionWidget> page;
    QStringList prompts;
    std::vector<Notice> notices;
    int answer = 1;
};

TEST_F(ConditionPage, FiltersShowTheirStatesWithTheirButtonColumn)
{
    QList<TradeConditionNodeData> list;
    const char states[] = {'0', '1', '2', '3', '4', '5', '9'};
    for (int i = 0; i < 7; ++i) {
        auto d = condition(QStringLiteral("C%1").arg(i), states[i], 1, i);
        d.cancelInfo = QStringLiteral("<b>why %1</b>").arg(i);
        list << d;
    }
    load(list);
    EXPECT_EQ(ids(), QStringList({QStringLiteral("C1"), QStringLiteral("C0")})); // latest begin time first
    EXPECT_NE(page->buttonsAt(table()->rowCount() - 1), nullptr);                // waiting: buttons
    EXPECT_EQ(page->buttonsAt(0), nullptr);                                      // pending: none
    EXPECT_EQ(cell(0, AppConditionWidget::ColInfo), QString());

    const struct {
        int filter;
        QStringList ids;
        int headerText, width;
    } cases[] = {{1, {QStringLiteral("C2")}, 459, 160},
                 {2, {QStringLiteral("C5"), QStringLiteral("C4"), QStringLiteral("C3")}, 985, 160},
                 {0, {QStringLiteral("C1"), QStringLiteral("C0")}, 452, 100}};
    for (const auto& c : cases) {
        clickFilter(c.filter);
        EXPECT_EQ(ids(), c.ids) << c.filter;
        const int col = page->column(AppConditionWidget::ColButtons);
        EXPECT_EQ(table()->horizontalHeaderItem(col)->text(), t(c.headerText));
        EXPECT_EQ(table()->columnWidth(col), c.width);
    }
    clickFilter(2);
    const int rejected = ids().indexOf(QStringLiteral("C3"));
    auto* state = qobject_cast<MyCellWidget*>(table()->cellWidget(rejected, page->column(AppConditionWidget::ColState)));
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->isTipShown());
    EXPECT_EQ(state->textFormat(), Qt::PlainText);
    EXPECT_EQ(cell(rejected, AppConditionWidget::ColInfo), QStringLiteral("<b>why 3</b>"));
    EXPECT_FALSE(state->toolTip().contains(QLatin1String("<b>")));
    // The selected filter clicked again changes nothing.
    clickFilter(2);
    EXPECT_EQ(page->filterType(), 2);
}

TEST_F(ConditionPage, ShowsTheLastFiftyAndFiftyMorePerScrollToTheEnd)
{
    QList<TradeConditionNodeData> list;
    for (int i = 0; i < 120; ++i) list << condition(QStringLiteral("W%1").arg(i, 3, 10, QLatin1Char('0')), '0', 1, i);
    load(list);
    EXPECT_EQ(table()->rowCount(), 50);
    EXPECT_EQ(ids().first(), QStringLiteral("W119"));
    QScrollBar* bar = table()->verticalScrollBar();
    bar->setValue(bar->maximum());
    EXPECT_EQ(table()->rowCount(), 100);
    bar->setValue(bar->maximum());
    EXPECT_EQ(table()->rowCount(), 120);
}

TEST_F(ConditionPage, TriggerTextsByKind)
{
    auto percent = condition(QStringLiteral("1"), '0', 4);
    percent.offsetValue = 0.015;
    auto amount = condition(QStringLiteral("2"), '0', 3);
    amount.offsetValue = 2.5;
    auto stop = condition(QStringLiteral("3"), '0', 1);
    auto bid = condition(QStringLiteral("4"), '0', 5);
    bid.priceReference = '1';
    bid.compareOperator = '3';
    EXPECT_EQ(AppConditionWidget::triggerText(percent), t(976) + QStringLiteral(" ≥ 1.50%"));
    EXPECT_TRUE(AppConditionWidget::triggerText(amount).startsWith(t(975) + QStringLiteral(" ≥ 2.5")));
    EXPECT_TRUE(AppConditionWidget::triggerText(stop).startsWith(t(373) + QStringLiteral(" ≥ 310")));
    EXPECT_TRUE(AppConditionWidget::triggerText(bid).startsWith(t(472) + QStringLiteral(" ≤ 310")));
}

// A fired condition order gives up its buttons; a skin change after their deferred delete must
// not meet them (a use-after-free under the sanitizer).
TEST_F(ConditionPage, ReleasedRowButtonsAreGoneBeforeTheNextSkinChange)
{
    AppliedSkin skin;
    load({condition(QStringLiteral("A"), '0'), condition(QStringLiteral("B"), '0', 1, 1)});
    QPointer<OperateButtons> a = page->buttonsAt(page->rowOfOrder(QStringLiteral("A")));
    ASSERT_TRUE(a);
    const auto fired = condition(QStringLiteral("A"), '2');
    OMSTradeChannelProbe::setConditions({fired, condition(QStringLiteral("B"), '0', 1, 1)});
    page->slotPushed(fired);
    skin.change();
    EXPECT_TRUE(a.isNull());

    QPointer<OperateButtons> b = page->buttonsAt(page->rowOfOrder(QStringLiteral("B")));
    ASSERT_TRUE(b);
    page->setTradeLogin(false);
    skin.change();
    EXPECT_TRUE(b.isNull());
}

TEST_F(ConditionPage, PushesMoveOrdersBetweenFiltersAndStopAtLogout)
{
    load({condition(QStringLiteral("A"), '0'), condition(QStringLiteral("B"), '0', 1, 1)});
    auto fired = condition(QStringLiteral("A"), '2');
    OMSTradeChannelProbe::setConditions({fired, condition(QStringLiteral("B"), '0', 1, 1)});
    page->slotPushed(fired);
    EXPECT_EQ(ids(), QStringList({QStringLiteral("B")}));
    clickFilter(1);
    EXPECT_EQ(ids(), QStringList({QStringLiteral("A")}));
    auto firedToo = condition(QStringLiteral("B"), '2', 1, 1);
    OMSTradeChannelProbe::setConditions({fired, firedToo});
    page->slotPushed(firedToo);
    EXPECT_EQ(ids(), QStringList({QStringLiteral("B"), QStringLiteral("A")}));

    // After logout a late push of the old account brings nothing back.
    page->setTradeLogin(false);
    EXPECT_EQ(table()->rowCount(), 0);
    page->slotPushed(condition(QStringLiteral("C"), '2'));
    EXPECT_EQ(table()->rowCount(), 0);
    EXPECT_TRUE(page->conditionList().isEmpty());
}

TEST_F(ConditionPage, CancelRunsOnThePoolOncePerOrderAndShowsItsResult)
{
    load({condition(QStringLiteral("A"), '0'), condition(QStringLiteral("B"), '1', 1, 1)});
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::atomic<int> calls{0};
    page->setCancelCall([&calls, gate](const TradeConditionCancelData& data) {
        ++calls;
        gate.wait();
        return data.conditionOrderId == QLatin1String("A") ? -3 : 0;
    });
    const int rowA = ids().indexOf(QStringLiteral("A"));
    page->buttonsAt(rowA)->revokeButton()->click();
    // The GUI thread goes on while the call waits; repeats for the same order do nothing.
    doubleClick(rowA);
    table()->setCurrentCell(rowA, 0);
    QTest::keyClick(table(), Qt::Key_Delete);
    EXPECT_TRUE(page->isCancelling(QStringLiteral("A")));
    EXPECT_FALSE(page->buttonsAt(rowA)->revokeButton()->isEnabled());
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts.first().startsWith(t(465) + QLatin1Char('|') + t(702))) << prompts.first().toStdString();
    // A pending order ('1') has no buttons but a double click still cancels it.
    doubleClick(ids().indexOf(QStringLiteral("B")));
    EXPECT_EQ(prompts.size(), 2);
    release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.empty(); }, 10000));
    EXPECT_EQ(calls.load(), 2);
    EXPECT_EQ(notices[0].title, t(462));
    EXPECT_EQ(notices[0].text, t(514));
    EXPECT_FALSE(page->isCancelling(QStringLiteral("A"))); // refused: it may be tried again
    EXPECT_TRUE(page->isCancelling(QStringLiteral("B")));  // sent: waits for its push or answer

    // Other filters never cancel, and logged out only asks for the login.
    clickFilter(1);
    LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
    QSignalSpy unlock(page.get(), &AppTableBaseWidget::sigUnLockTrade);
    load({condition(QStringLiteral("F"), '2')});
    doubleClick(0);
    EXPECT_GE(unlock.count(), 1);
    EXPECT_EQ(prompts.size(), 2);
}

} // namespace conditionpagetest

namespace conditionpagetest {

TEST_F(ConditionPage, ModifyOpensOneWindowAndRowClicksAnnounceTheStock)
{
    using Info = Market::QuoteDef::QuoteInstrumentInfo;
    std::vector<Info> records;
    for (auto [exchange, code] : {std::pair<int, const char*>{Market::Quote::HKEX, "00700"},
                                  std::pair<int, const char*>{Market::Quote::NYSE, "IBM"}}) {
        Info r;
        r.setInt(Info::ExchangeAt, exchange);
        r.setText(Info::CodeAt, Info::codeRoom, code);
        r.setText(Info::NameAt, Info::nameRoom, code);
        r.setInt(Info::InstrumentTypeAt, 1);
        r.setInt(Info::TradingUnitAt, 100);
        records.push_back(r);
    }
    StockSearchCache::getInstance()->Initialize(records);
    std::vector<AppConditionWidget::ModifyRequest> requests;
    AppConditionWidget::setModifyFactory([&](AppConditionWidget*, const AppConditionWidget::ModifyRequest& r) -> QWidget* {
        requests.push_back(r);
        return new QWidget;
    });
    auto trail = condition(QStringLiteral("T"), '0', 4, 2);
    trail.offsetValue = 0.02;
    auto trigger = condition(QStringLiteral("P"), '0', 5, 1);
    auto us = condition(QStringLiteral("U"), '0', 1, 0);
    us.code = QStringLiteral("IBM");
    us.exchange = 9; // the order system's US market
    auto unlisted = condition(QStringLiteral("X"), '0', 1, 3);
    unlisted.code = QStringLiteral("D05");
    unlisted.exchange = 0; // a market the terminal does not list
    load({trail, trigger, us, unlisted});
    // No instrument for a window: nothing opens, and the user is told why.
    page->buttonsAt(ids().indexOf(QStringLiteral("X")))->changeButton()->click();
    EXPECT_TRUE(requests.empty());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, t(9161));
    page->buttonsAt(ids().indexOf(QStringLiteral("T")))->changeButton()->click();
    page->buttonsAt(ids().indexOf(QStringLiteral("P")))->changeButton()->click(); // one window at a time
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, t(973));
    EXPECT_DOUBLE_EQ(requests[0].value, 0.02);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != page.get() && w->windowType() == Qt::Window) w->close();
    drain();
    page->buttonsAt(ids().indexOf(QStringLiteral("P")))->changeButton()->click();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].title, t(461));
    EXPECT_DOUBLE_EQ(requests[1].value, 310);
    AppConditionWidget::setModifyFactory(nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != page.get() && w->windowType() == Qt::Window) w->close();

    // A click on the US row announces the stock with the exchange the search knows it on.
    StockSearch announced;
    int clicks = 0;
    QObject::connect(page.get(), &AppConditionWidget::sigConditionClick, page.get(), [&](StockSearch& s) {
        announced = s;
        ++clicks;
    });
    const QRect cellRect = table()->visualItemRect(table()->item(ids().indexOf(QStringLiteral("U")), 1));
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cellRect.center());
    ASSERT_GE(clicks, 1);
    EXPECT_EQ(announced.code, QStringLiteral("IBM"));
    EXPECT_EQ(announced.exchange, int(Market::Quote::NYSE));
    EXPECT_EQ(announced.kind, 1);
    EXPECT_EQ(announced.command, 4);
}

} // namespace conditionpagetest
