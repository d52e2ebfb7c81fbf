// The lower tab area: the panel of each tab, stock changes, the option panel's subscriptions
// and the subscriptions that end with tab changes, hiding and destruction.

#include "NewsTestSupport.h"

#include "CorrelationStockWidget.h"
#include "FundFlowWidget.h"
#include "NewsListView.h"
#include "NewsWidget.h"
#include "NewsWidgetChannel.h"
#include "RelatedModel.h"
#include "RelatedTurbine.h"
#include "UsOptionWidget.h"

#include <QSignalSpy>
#include <QStackedWidget>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

StockSearch areaStock(const QString& code, int exchange)
{
    StockSearch s;
    s.kind = 0;
    s.code = code;
    s.exchange = exchange;
    return s;
}

std::set<std::string> subscribedCodes(StockDataCenter* centre)
{
    std::set<std::string> out;
    for (const auto& kind : centre->subscriptions())
        for (const auto& s : kind.second) out.insert(s.key.code);
    return out;
}

// Everything queued to the channel's thread so far has run once this returns.
void flushChannel(NewsWidget* area)
{
    QMetaObject::invokeMethod(area->channel(), [] {}, Qt::BlockingQueuedConnection);
}

struct Area {
    Area()
    {
        area = std::make_unique<NewsWidget>();
        area->resize(1000, 320);
        area->show();
    }
    ~Area()
    {
        area.reset();
        EXPECT_EQ(newsSubscriberCount(centre), 0) << "no subscription outlives the area";
    }
    StockDataCenter* centre = StockDataCenter::getInstance();
    std::unique_ptr<NewsWidget> area;
};

TEST(NewsArea, EachKindShowsItsPanel)
{
    Area a;
    EXPECT_EQ(a.area->workerThread()->isRunning(), true);
    EXPECT_NE(a.area->channel()->thread(), QThread::currentThread());
    const struct {
        int kind;
        QWidget* shown;
    } cases[] = {
        {0, a.area->newsList()},       // as after construction: the news list stays
        {4, a.area->relatedPanel()},
        {2, a.area->fundFlow()},
        {3, a.area->correlation()},
        {9, a.area->correlation()},    // an unknown kind leaves the page as it was
        {1, a.area->newsList()},
        {5, a.area->getUsOptionWidget()},
    };
    for (const auto& c : cases) {
        a.area->setCheck(NewsModel{QStringLiteral("t"), QStringLiteral("50"), c.kind});
        EXPECT_EQ(a.area->stack()->currentWidget(), c.shown) << c.kind;
        EXPECT_EQ(a.area->channel()->activeKind(), c.kind) << c.kind;
    }
    // The option tab shows the option panel even after it hid itself.
    a.area->getUsOptionWidget()->hide();
    a.area->setCheck(NewsModel{QString(), QStringLiteral("55"), 5});
    EXPECT_TRUE(a.area->getUsOptionWidget()->isVisible());
}

TEST(NewsArea, TheSameStockAgainRefreshesOnlyTheNews)
{
    Area a;
    QSignalSpy requests(a.area->relatedPanel(), &RelatedTurbine::sigRequest);
    QSignalSpy news(a.area->newsList(), &NewsListView::getNews);
    a.area->setCheck(NewsModel{QStringLiteral("t"), QStringLiteral("50"), 1});
    a.area->setStock(areaStock(QStringLiteral("00700"), 7));
    a.area->setStock(areaStock(QStringLiteral("00700"), 7));
    EXPECT_EQ(requests.count(), 1);
    EXPECT_EQ(news.count(), 2) << "the news list is asked both times";
    a.area->setStock(areaStock(QStringLiteral("00700"), 5));
    EXPECT_EQ(requests.count(), 1) << "another exchange: no warrants to ask for";
}

TEST(NewsArea, OptionSubscriptionsRepeatOnlyWhenTheyDiffer)
{
    Area a;
    a.area->setCheck(NewsModel{QString(), QStringLiteral("55"), 5});
    UsOptionWidget* options = a.area->getUsOptionWidget();
    const auto k1 = Utility::convertKey(QStringLiteral("AAPL240621C00100000"), 9);
    const auto k2 = Utility::convertKey(QStringLiteral("AAPL240621P00100000"), 9);
    emit options->sigSubMarket({k1, k2});
    ASSERT_TRUE(newsWaitFor([&] { return subscribedCodes(a.centre).size() == 2; }));
    a.centre->unGetSnapList();  // so a repeat that got through would show again
    emit options->sigSubMarket({k1, k2});
    flushChannel(a.area.get());
    EXPECT_TRUE(subscribedCodes(a.centre).empty()) << "the same codes in the same order subscribe once";
    emit options->sigSubMarket({k2, k1});
    ASSERT_TRUE(newsWaitFor([&] { return subscribedCodes(a.centre).size() == 2; })) << "another order subscribes again";
    // Once the chain's subscription ended, the same codes subscribe again.
    emit options->sigUnsubMarket();
    ASSERT_TRUE(newsWaitFor([&] { return subscribedCodes(a.centre).empty(); }));
    emit options->sigSubMarket({k2, k1});
    ASSERT_TRUE(newsWaitFor([&] { return subscribedCodes(a.centre).size() == 2; }));
}

TEST(NewsArea, SubscriptionsEndWithTabsStocksHidingAndDestruction)
{
    Area a;
    QSignalSpy hides(a.area.get(), &NewsWidget::sigIshide);
    a.area->setStock(areaStock(QStringLiteral("00700"), 7));
    a.area->setCheck(NewsModel{QString(), QStringLiteral("54"), 4});
    // The stock search index of this test holds no warrants: the channel's answer hides the
    // panel; the rows are then given as the channel would answer them.
    ASSERT_TRUE(newsWaitFor([&] { return hides.count() == 1; }));
    a.area->relatedPanel()->show();
    QList<RTdata> rows;
    for (int i = 0; i < 50; ++i) rows.append(warrantRowOf(QString::number(10001 + i), 1));
    a.area->relatedPanel()->onReturnData(rows, false);
    ASSERT_TRUE(newsWaitFor([&] { return subscribedCodes(a.centre).count("10001") == 1; }));
    EXPECT_EQ(subscribedCodes(a.centre).count("00700"), 1u) << "the underlying's price comes with the rows";
    const struct {
        const char* step;
        std::function<void()> act;
        bool subscribed;
    } steps[] = {
        {"a news tab", [&] { a.area->setCheck(NewsModel{QString(), QStringLiteral("50"), 1}); }, false},
        {"warrants again", [&] { a.area->setCheck(NewsModel{QString(), QStringLiteral("54"), 4}); }, true},
        {"area hidden", [&] { a.area->hide(); }, false},
        {"area shown", [&] { a.area->show(); }, true},
        {"another stock", [&] { a.area->setStock(areaStock(QStringLiteral("00005"), 7)); }, false},
    };
    // (each step's subscription is checked once the channel ran what the step queued)
    for (const auto& s : steps) {
        s.act();
        QCoreApplication::processEvents();
        flushChannel(a.area.get());
        EXPECT_EQ(newsSubscriberCount(a.centre) > 0, s.subscribed) << s.step;
    }
    // Destroyed while subscribed: the fixture's destructor checks that nothing is left.
    ASSERT_TRUE(newsWaitFor([&] { return hides.count() == 3; }));
    a.area->relatedPanel()->show();
    a.area->relatedPanel()->onReturnData(rows, false);
    flushChannel(a.area.get());
    ASSERT_GT(newsSubscriberCount(a.centre), 0);
}

} // namespace
