// The panel frame and the message hub, the docked panel's stock following and last-price
// follow, and the extra order windows it opens.

#include "TicketTestSupport.h"

#include "ButtonLine.h"
#include "MiniStockSellOrBuyWidget.h"

#include <SarvikChartLib/Border.h>
#include "MoreTradePanel.h"
#include "StockNumWidget.h"
#include "TradingInstanceMessage.h"
#include "TradingPanel.h"
#include "TypeCombox.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/Utility.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTime>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

namespace {

using namespace tickettest;

class CountingPanel : public TradingBaseWidget {
public:
    void receiveStock(const StockSearch& s, bool active) override
    {
        stocks << s.code;
        actives << active;
    }
    void receiveMessage(const QVariant& v) override { messages << v.value<RwhfInfoData>(); }
    QStringList stocks;
    QList<bool> actives;
    QList<int> messages;
};

TEST(TradingPanelHub, EveryLivingPanelHearsAPostBeforeItReturns)
{
    auto a = std::make_unique<CountingPanel>();
    auto b = std::make_unique<CountingPanel>();
    auto gone = std::make_unique<CountingPanel>();
    gone.reset();
    StockSearch s = ticketStock(QStringLiteral("00700"), 7);
    TradingInstanceMessage::sendStock(s, false);
    emit TradingInstanceMessage::getInstance()->SendOrPostMessage(s);
    TradingInstanceMessage::sendListMessage(QVariant::fromValue(RwhfInfoData(4)));
    for (CountingPanel* p : {a.get(), b.get()}) {
        EXPECT_EQ(p->stocks, QStringList({QStringLiteral("00700"), QStringLiteral("00700")}));
        EXPECT_EQ(p->actives, QList<bool>({false, true})) << "the one-argument form delivers active true";
        EXPECT_EQ(p->messages, QList<int>({4}));
    }
}

TEST(TradingPanelHub, TopFlagRepaintsOnlyOnAChange)
{
    CountingPanel p;
    p.show();
    p.setTop(true);
    EXPECT_TRUE(p.isTop());
    p.setTop(true);
    p.setTop(false);
    EXPECT_FALSE(p.isTop());
    EXPECT_EQ(p.titleBorder()->objectName(), QStringLiteral("appTradingTitleBd"));
}

struct PanelFixture {
    PanelFixture()
    {
        panel = std::make_unique<TradingPanel>();
        panel->ownsOrderSystem = false;
        recorder.attach(*panel);
    }
    ~PanelFixture()
    {
        for (int i = 1; i < TradeWidget::kRegistrySize; ++i) delete TradeWidget::s_tradeWidgets[i];
        LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
    }
    std::unique_ptr<TradingPanel> panel;
    Recorder recorder;
};

TEST(TradingPanel, FollowsTheHubAndPostsItsOwnSwitchOnce)
{
    PanelFixture f;
    CountingPanel listener;
    StockSearch hk = ticketStock(QStringLiteral("00700"), 7);
    hk.target = 1;
    TradingInstanceMessage::sendStock(hk, true);
    EXPECT_EQ(f.panel->stock().code, QStringLiteral("00700"));
    // The panel's own post comes back to it and ends there.
    EXPECT_EQ(listener.stocks, QStringList({QStringLiteral("00700"), QStringLiteral("00700")}));
    TradingInstanceMessage::sendStock(hk, true);
    EXPECT_EQ(listener.stocks.size(), 3) << "an unchanged stock was posted again";

    // Kinds by market.
    QStringList kinds;
    for (int i = 0; i < 6; ++i) {
        f.panel->typeCombox()->selectIndex(i);
        kinds << QString::number(f.panel->typeCombox()->currentKind());
    }
    EXPECT_TRUE(kinds.join(',').startsWith(QStringLiteral("9,12,13,15"))) << kinds.join(',').toStdString();
}

TEST(TradingPanel, OwnPriceFollowsOnlyThreeLastPricesAfterASwitch)
{
    PanelFixture f;
    StockSearch hk = ticketStock(QStringLiteral("00700"), 7);
    f.panel->setStock(hk, true);
    for (double p : {10.0, 10.02, 10.04, 10.06, 10.08}) f.panel->LastPriceChanged(p);
    EXPECT_DOUBLE_EQ(f.panel->priceLine()->getLText().toDouble(), 10.04);
    emit f.panel->ladder()->sigForcePrice(10.2, false);
    f.panel->LastPriceChanged(10.3);
    f.panel->LastPriceChanged(10.4);
    EXPECT_DOUBLE_EQ(f.panel->priceLine()->getLText().toDouble(), 10.3);
}

TEST(TradingPanel, ExtraWindowsTakeTheLowestFreeNumberUpToTwentySix)
{
    PanelFixture f;
    f.panel->show();
    f.panel->CreateTradeWC(0);
    f.panel->CreateTradeWC(0);
    ASSERT_NE(TradeWidget::s_tradeWidgets[2], nullptr);
    ASSERT_NE(TradeWidget::s_tradeWidgets[3], nullptr);
    const QPoint two = TradeWidget::s_tradeWidgets[2]->geometry().center();
    const QPoint three = TradeWidget::s_tradeWidgets[3]->geometry().center();
    EXPECT_EQ(three - two, QPoint(20, 25));
    // Ctrl+2 while window 2 is open raises it rather than opening another.
    f.panel->CreateTradeWC(2);
    EXPECT_EQ(TradeWidget::s_tradeWidgets[4], nullptr);
    for (int i = 0; i < 30; ++i) f.panel->CreateTradeWC(0);
    for (int i = 2; i <= 26; ++i) EXPECT_NE(TradeWidget::s_tradeWidgets[i], nullptr) << i;
    EXPECT_EQ(f.recorder.notices.count(tx(858)), 7);
    // A number freed by closing is reused, lowest first.
    TradeWidget::s_tradeWidgets[5]->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TradeWidget::s_tradeWidgets[5], nullptr);
    f.panel->CreateTradeWC(0);
    EXPECT_NE(TradeWidget::s_tradeWidgets[5], nullptr);
}

TEST(MoreTradePanel, LayoutToggleReturnsAndConditionWindowOffersOnlyConditionKinds)
{
    auto* window = new MoreTradePanel(2, QStringLiteral("w"), QString(), nullptr);
    const QSize whole = window->size();
    const QString property = window->simpleButton()->property("swProperty").toString();
    window->SlotSimple();
    EXPECT_EQ(window->formText(), QStringLiteral("SIMPLE"));
    EXPECT_LT(window->width(), whole.width());
    window->SlotSimple();
    EXPECT_EQ(window->size(), whole);
    EXPECT_EQ(window->simpleButton()->property("swProperty").toString(), property);
    delete window;

    const struct {
        int exchange;
        QList<int> kinds;
    } cases[] = {{9, {16, 17, 18, 15}}, {7, {15}}, {5, {15}}};
    for (const auto& c : cases) {
        auto* condition = new MoreTradePanel(1, tx(519), QString(), nullptr);
        Recorder recorder;
        recorder.attach(*condition);
        condition->loadStock(ticketStock(c.exchange == 9 ? QStringLiteral("AAPL") : QStringLiteral("600000"), c.exchange));
        QList<int> kinds;
        for (int i = 0; i < c.kinds.size() + 1; ++i) {
            condition->setKindIndex(i);
            if (!kinds.contains(condition->typeCombox()->currentKind())) kinds << condition->typeCombox()->currentKind();
        }
        EXPECT_EQ(kinds, c.kinds) << c.exchange;
        EXPECT_TRUE(condition->topButton()->isHidden());
        EXPECT_TRUE(condition->simpleButton()->isHidden());
        delete condition;
    }
}

// The condition window's validity dates follow the market of the stock it shows, not the one
// shown before: at 11:48 Beijing time a Hong Kong stock still trades today, while a US stock's
// next close is that of the coming US day (12-29 16:00 US Eastern, 05:00 Beijing time on 12-30).
TEST(MoreTradePanel, ConditionValidityDatesFollowTheShownStocksMarket)
{
    auto* window = new MoreTradePanel(1, tx(519), QString(), nullptr);
    Recorder recorder;
    recorder.attach(*window);
    MiniStockSellOrBuyWidget* ladder = window->ladder();
    ladder->now = [] { return QDateTime(QDate(2026, 12, 29), QTime(11, 48), Qt::UTC); };
    ladder->usHourOffset = [] { return 13; };
    const struct {
        const char* code;
        int exchange;
        QString first;
        const char* validity;
    } cases[] = {
        {"AAPL", 9, tx(270), "2026-12-30 05:00"},
        {"00005", 7, QStringLiteral("12-29    ") + tx(269), "2026-12-29 16:00"},
        {"AAPL", 9, tx(270), "2026-12-30 05:00"},
        {"600000", 5, QStringLiteral("12-29    ") + tx(269), "2026-12-29 15:00"},
    };
    for (const auto& c : cases) {
        window->loadStock(ticketStock(QString::fromLatin1(c.code), c.exchange));
        EXPECT_EQ(ladder->validityCombo()->itemText(0), c.first) << c.code;
        EXPECT_TRUE(ladder->getTriggerAndValidity().second.startsWith(QString::fromLatin1(c.validity)))
            << c.code << " " << ladder->getTriggerAndValidity().second.toStdString();
    }
    delete window;
}

TEST(MoreTradePanel, UnpinnedWindowBecomesAChildOfThePanelAndPinnedAgainStandsAlone)
{
    PanelFixture f;
    f.panel->show();
    f.panel->CreateTradeWC(2);
    auto* window = static_cast<MoreTradePanel*>(TradeWidget::s_tradeWidgets[2]);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), nullptr);
    window->SlotTopBtn();
    EXPECT_EQ(window->parentWidget(), f.panel.get());
    EXPECT_TRUE(window->isVisible());
    window->SlotTopBtn();
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->isVisible());
}

} // namespace
