// The lower tab area's channel: quotes taken on the pushing thread without waiting, rows updated
// on the channel's own thread, figures filled in once the underlying's price arrives, option
// rows, repeated chain requests and the subscriptions it leaves behind.

#include "NewsTestSupport.h"

#include "NewsWidgetChannel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <thread>

namespace {

using Key = Market::Quote::InstrumentKey;

const QDate kChannelToday(2026, 12, 1);

struct NewsAreaChannel : ::testing::Test {
    StockDataCenter* centre = StockDataCenter::getInstance();
    int fetches = 0;
    QList<QPair<QString, QString>> asked;
    std::unique_ptr<NewsWidgetChannel> channel;

    void SetUp() override
    {
        channel = std::make_unique<NewsWidgetChannel>(
            centre,
            [this](const QString& code, const QString& expiry, QList<OptionMarket>& calls, QList<OptionMarket>&) {
                ++fetches;
                asked.append({code, expiry});
                OptionMarket o;
                o.us_opt_symbol_info.code = code + QStringLiteral("C1");
                calls.append(o);
            },
            [] { return kChannelToday; });
    }
    void TearDown() override
    {
        channel.reset();
        QCoreApplication::processEvents();
        EXPECT_EQ(newsSubscriberCount(centre), 0) << "no subscription outlives the channel";
    }
    // Two warrants of 00700 on view, kind 4.
    void showWarrants()
    {
        channel->requestRelated(true, true, true, true, QStringLiteral("00700"));
        QMap<QString, RTdata> rows;
        rows.insert(QStringLiteral("10001"), warrantRowOf(QStringLiteral("10001"), 1));
        rows.insert(QStringLiteral("10002"), warrantRowOf(QStringLiteral("10002"), 2));
        channel->subRelatedMarket({Utility::convertKey(QStringLiteral("10001"), 7), Utility::convertKey(QStringLiteral("10002"), 7)},
                                  rows);
        channel->setActiveKind(4);
    }
    // Pushes from another thread, as the quote client does, and answers how long the call took.
    std::chrono::microseconds pushFromQuoteThread(std::vector<ExtQuote> list, bool asList = true)
    {
        std::chrono::microseconds took{};
        std::thread([&] {
            const auto t0 = std::chrono::steady_clock::now();
            if (asList)
                centre->sigModel3SnapList(list);
            else
                for (const ExtQuote& q : list) centre->sigSnapshot(q);
            took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
        }).join();
        return took;
    }
};

TEST_F(NewsAreaChannel, QuoteThreadNeverWaitsAndFiguresFillInWhenTheUnderlyingPrices)
{
    showWarrants();
    QSignalSpy updates(channel.get(), &NewsWidgetChannel::sigRtnMarket);
    // The underlying has no price: the push returns at once (it used to wait up to 7 x 150 ms).
    const auto took = pushFromQuoteThread({newsQuoteOf(QStringLiteral("10001"), 7, 0.5, 0.45, 93000001)});
    EXPECT_LT(took.count(), 100000) << "the pushing thread waited";
    ASSERT_TRUE(newsWaitFor([&] { return updates.count() == 1; }));
    RTdata row = updates.takeFirst().at(0).value<QList<RTdata>>().value(0);
    EXPECT_EQ(row.texts[0].toStdString(), "0.500");
    EXPECT_EQ(row.texts[20].toStdString(), "305.00") << "break-even needs no underlying";
    EXPECT_EQ(row.texts[10].toStdString(), "--");
    EXPECT_EQ(row.texts[14].toStdString(), "--");
    // The underlying's price comes as a single snapshot: the row shown is computed again.
    pushFromQuoteThread({newsQuoteOf(QStringLiteral("00700"), 7, 290, 288, 93000002)}, false);
    ASSERT_TRUE(newsWaitFor([&] { return updates.count() == 1; }));
    const QList<RTdata> again = updates.takeFirst().at(0).value<QList<RTdata>>();
    ASSERT_EQ(again.size(), 1) << "only the row that has a price";
    EXPECT_EQ(again[0].texts[1].toStdString(), "10001");
    EXPECT_EQ(again[0].texts[10].toStdString(), "5.17%");
    EXPECT_EQ(again[0].texts[14].toStdString(), "58.00");
    EXPECT_EQ(again[0].numbers[2], 0) << "a new underlying price is no flash of the warrant";
    channel->unsubRelatedMarket(true);
}

TEST_F(NewsAreaChannel, PushesThatChangeNothingEmitNothing)
{
    QSignalSpy updates(channel.get(), &NewsWidgetChannel::sigRtnMarket);
    // No warrant rows yet: nothing is even taken from the pushing thread.
    channel->setActiveKind(4);
    pushFromQuoteThread({newsQuoteOf(QStringLiteral("10001"), 7, 0.5, 0.45, 1)});
    EXPECT_EQ(channel->pendingCount(), 0);
    showWarrants();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    pushFromQuoteThread({newsQuoteOf(QStringLiteral("10001"), 7, 0.5, 0.45, 5)});
    ASSERT_TRUE(newsWaitFor([&] { return updates.count() == 1; }));
    updates.clear();
    const struct {
        const char* what;
        ExtQuote quote;
    } cases[] = {
        {"unknown code", newsQuoteOf(QStringLiteral("99999"), 7, 0.5, 0.45, 6)},
        {"same code on another exchange", newsQuoteOf(QStringLiteral("10001"), 9, 0.7, 0.45, 6)},
        {"unchanged time stamp", newsQuoteOf(QStringLiteral("10001"), 7, 0.6, 0.45, 5)},
        {"price no number", newsQuoteOf(QStringLiteral("10001"), 7, nan, 0.45, 7)},
        {"previous close no number", newsQuoteOf(QStringLiteral("10001"), 7, 0.5, nan, 8)},
    };
    for (const auto& c : cases) {
        pushFromQuoteThread({c.quote});
        QCoreApplication::processEvents();
        EXPECT_EQ(updates.count(), 0) << c.what;
        updates.clear();
    }
    // Another tab: pushes stop being taken at all.
    channel->setActiveKind(1);
    pushFromQuoteThread({newsQuoteOf(QStringLiteral("10001"), 7, 0.8, 0.45, 9)});
    EXPECT_EQ(channel->pendingCount(), 0);
    // Cleared rows: a push still on its way changes nothing.
    channel->setActiveKind(4);
    pushFromQuoteThread({newsQuoteOf(QStringLiteral("10001"), 7, 0.9, 0.45, 10)});
    channel->unsubRelatedMarket(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(updates.count(), 0);
}

TEST_F(NewsAreaChannel, ManyPushesShareOneQueuedCall)
{
    showWarrants();
    QSignalSpy updates(channel.get(), &NewsWidgetChannel::sigRtnMarket);
    std::vector<ExtQuote> single;
    for (int i = 0; i < 200; ++i) pushFromQuoteThread({newsQuoteOf(QStringLiteral("10002"), 7, 0.5 + i * 0.001, 0.45, 100 + i)}, false);
    EXPECT_EQ(channel->pendingCount(), 200);
    ASSERT_TRUE(newsWaitFor([&] { return updates.count() >= 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(updates.count(), 1) << "one call carried them all";
    EXPECT_EQ(updates.at(0).at(0).value<QList<RTdata>>().value(0).texts[0].toStdString(), "0.699");
    channel->unsubRelatedMarket(false);
}

TEST_F(NewsAreaChannel, SubscriptionFollowsTheRowsWithTheUnderlying)
{
    showWarrants();
    std::set<std::string> held;
    for (const auto& kind : centre->subscriptions())
        for (const auto& s : kind.second) held.insert(s.key.code);
    EXPECT_EQ(held, (std::set<std::string>{"00700", "10001", "10002"}));
    // Ending without clearing keeps the rows: a push on a later subscription still updates.
    channel->unsubRelatedMarket(false);
    EXPECT_EQ(newsSubscriberCount(centre), 0);
    QSignalSpy updates(channel.get(), &NewsWidgetChannel::sigRtnMarket);
    pushFromQuoteThread({newsQuoteOf(QStringLiteral("10002"), 7, 0.5, 0.45, 11)});
    EXPECT_TRUE(newsWaitFor([&] { return updates.count() == 1; }));
    channel->unsubRelatedMarket(true);
    EXPECT_EQ(newsSubscriberCount(centre), 0);
}

TEST_F(NewsAreaChannel, OptionRowsAreCreatedForSubscribedContracts)
{
    channel->setActiveKind(5);
    channel->subOptionMarket({Utility::convertKey(QStringLiteral("AAPL240621C00100000"), 9)});
    QSignalSpy options(channel.get(), &NewsWidgetChannel::sigRtnOption);
    pushFromQuoteThread({newsQuoteOf(QStringLiteral("AAPL240621C00100000"), 9, 1.5, 1.4, 1, 1.45, 1.55),
                         newsQuoteOf(QStringLiteral("MSFT240621C00100000"), 9, 1.5, 1.4, 1)});
    ASSERT_TRUE(newsWaitFor([&] { return options.count() == 1; }));
    const QList<RTdata> rows = options.takeFirst().at(0).value<QList<RTdata>>();
    ASSERT_EQ(rows.size(), 1) << "an option not subscribed is not taken";
    EXPECT_EQ(rows[0].texts[1].toStdString(), "AAPL240621C00100000");
    EXPECT_EQ(rows[0].numbers[4], 9);
    EXPECT_EQ(rows[0].texts[0].toStdString(), "1.500");
    EXPECT_EQ(rows[0].texts[23].toStdString(), "1.450");
    EXPECT_EQ(rows[0].numbers[2], 0);
    // Unchanged stamp skipped; a new one flashes against the stored row.
    pushFromQuoteThread({newsQuoteOf(QStringLiteral("AAPL240621C00100000"), 9, 1.6, 1.4, 1)});
    pushFromQuoteThread({newsQuoteOf(QStringLiteral("AAPL240621C00100000"), 9, 1.6, 1.4, 2)}, false);
    ASSERT_TRUE(newsWaitFor([&] { return options.count() == 1; }));
    EXPECT_EQ(options.at(0).at(0).value<QList<RTdata>>().value(0).numbers[2], 1);
    channel->unsubOptionMarket();
    EXPECT_EQ(newsSubscriberCount(centre), 0);
}

TEST_F(NewsAreaChannel, RepeatedChainRequestsAreDroppedUntilTheChainIsCleared)
{
    QSignalSpy answers(channel.get(), &NewsWidgetChannel::sigOptionAnswer);
    channel->getOptionData(QStringLiteral("AAPL"), QString());
    channel->getOptionData(QStringLiteral("AAPL"), QString());
    EXPECT_EQ(fetches, 1) << "a repeat of the request served is dropped";
    channel->getOptionData(QStringLiteral("AAPL"), QStringLiteral("2024/06/21"));
    channel->getOptionData(QStringLiteral("MSFT"), QStringLiteral("2024/06/21"));
    EXPECT_EQ(fetches, 3);
    // Cleared or hidden: the same request again is served.
    channel->unsubOptionMarket();
    channel->getOptionData(QStringLiteral("MSFT"), QStringLiteral("2024/06/21"));
    EXPECT_EQ(fetches, 4);
    ASSERT_EQ(answers.count(), 4);
    // Each answer names the request it answers.
    EXPECT_EQ(answers.at(1).at(0).toString().toStdString(), "AAPL");
    EXPECT_EQ(answers.at(1).at(1).toString().toStdString(), "2024/06/21");
    EXPECT_EQ(answers.at(3).at(0).toString().toStdString(), "MSFT");
}

TEST_F(NewsAreaChannel, ShutdownStopsTakingPushes)
{
    showWarrants();
    channel->shutdown();
    EXPECT_EQ(newsSubscriberCount(centre), 0);
    pushFromQuoteThread({newsQuoteOf(QStringLiteral("10001"), 7, 0.5, 0.45, 1)});
    EXPECT_EQ(channel->pendingCount(), 0);
}

} // namespace

// The market page's snapshot list, subscribed after the warrants', outlives the lower area's
// unsubscribe on a page switch; the lower area's own list is cancelled as before.
TEST_F(NewsAreaChannel, UnsubscribingLeavesAListAnotherPageSubscribed)
{
    auto heldList = [&] {
        std::vector<std::string> codes;
        const auto all = centre->subscriptions();
        auto it = all.find(SubBlockList);
        if (it != all.end())
            for (const auto& e : it->second) codes.emplace_back(e.key.code);
        std::sort(codes.begin(), codes.end());
        return codes;
    };
    showWarrants();
    EXPECT_EQ(heldList(), (std::vector<std::string>{"00700", "10001", "10002"}));
    centre->subStocksnap({Utility::convertKey(QStringLiteral("600000"), 5), Utility::convertKey(QStringLiteral("600004"), 5)});
    channel->unsubRelatedMarket(true);
    EXPECT_EQ(heldList(), (std::vector<std::string>{"600000", "600004"}));
    centre->unGetSnapList();
    showWarrants();
    channel->unsubRelatedMarket(true);
    EXPECT_TRUE(heldList().empty());
}
