// The order book against the in-process local backend, logged in with a demo account: live
// books per exchange, an index's constituents, and subscriptions that end with the panel.

#include "SignalStockFakes.h"

#include "LoggedInCentre.h"

#include "CalendarWidget.h"
#include "DishLevel.h"
#include "DishRelateWidget.h"
#include "paintReWidget.h"
#include "DishTitlePanel.h"
#include "DishSummaryPanel.h"
#include "MentModel.h"
#include "MentStockWidget.h"
#include "MentTableView.h"

#include <SarvikSignalStock/BuyPowerWidget.h>
#include <SarvikSignalStock/DishWidget.h>

#include <QV/Testing/Backend.h>
#include <QV/Testing/ServerClock.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OptionStockCache.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/UserService.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/communication/CommunicationManager.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <SarvikChartLib/Initialize.h>

#include <SharedGlobals/LTranslater.h>

#include <SarvikCommon/AppUserHighPowerResponse.h>

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>

namespace {

using namespace std::chrono_literals;
using QV::Testing::ServerClock;

class DishBackend : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    void start(QV::Testing::Backend::Options options = {})
    {
        ASSERT_TRUE(startBackendAndLogIn("qv-dish", options, {3, "00700", false}));
    }
    void TearDown() override
    {
        drainEvents();
        logOutAndStopBackend();
    }
    int subscribers()
    {
        int n = 0;
        for (const auto& kind : centre->subscriptions())
            for (const auto& s : kind.second) n += s.subscriberCount;
        return n;
    }
    StockSearch found(const QString& code, int exchange)
    {
        StockSearch s = StockSearchCache::getInstance()->quickGet(code, exchange);
        s.kind = 0;
        return s;
    }

};

TEST_F(DishBackend, LiveBooksPerExchangeAndSubscriptionsEndWithThePanel)
{
    start();
    const int before = subscribers();
    {
        DishWidget panel(false, nullptr);
        panel.resize(panel.width(), 900);
        panel.setActivate(true);
        // The levels follow the account's rights: ten in Hong Kong with them and one without, five
        // on the mainland, one in the US with them and none without (the purchase panel instead).
        const struct {
            const char* code;
            int exchange;
            int withRight;
            int withoutRight;
        } stocks[] = {{"00700", 7, 10, 1}, {"600000", 5, 5, 5}, {"AAPL", 9, 1, 0}};
        bool first = true;
        for (const auto& s : stocks) {
            SCOPED_TRACE(s.code);
            const StockSearch stock = found(QString::fromLatin1(s.code), s.exchange);
            ASSERT_NE(stock.code, QString());
            const bool right = SystemSingleton::getInstance()->getStockPower(s.exchange, false);
            const int levels = right ? s.withRight : s.withoutRight;
            panel.customStock(stock);
            if (first) panel.show();
            first = false;
            EXPECT_EQ(panel.purchasePanel()->isVisible(), !right);
            if (levels == 0) {
                ASSERT_TRUE(waitUntil([&] { return panel.acceptsAnswers() && panel.levelsPanel()->isHidden(); }, 20000));
                continue;
            }
            ASSERT_TRUE(waitUntil([&] { return panel.acceptsAnswers() && panel.levelsPanel()->bids().size() == levels &&
                                         panel.levelsPanel()->shownLevels() == levels; },
                                  20000))
                << panel.levelsPanel()->shownLevels() << " levels";
            ASSERT_TRUE(waitUntil([&] { return !panel.levelsPanel()->bids().isEmpty() &&
                                         panel.levelsPanel()->bids().first().priceText != QStringLiteral("-"); },
                                  20000))
                << "live book";
        }
        panel.hide();
        panel.setActivate(false);
    }
    drainEvents();
    EXPECT_TRUE(waitUntil([&] { return subscribers() == before; }, 20000)) << subscribers() << " left of " << before;
}

TEST_F(DishBackend, IndexConstituentsLoadAskForASortedWindowAndEndTheirSubscription)
{
    start();
    centre->downIndexMent();
    StockSearch index = StockSearchCache::getInstance()->quickGet(QStringLiteral("HSI"), 7);
    index.kind = 0;
    index.instrumentType = 4;
    index.exchange = 7;
    index.code = QStringLiteral("HSI");
    const int before = subscribers();
    {
        MentStockWidget panel;
        panel.active = true;
        panel.resize(410, 600);
        panel.show();
        panel.startRequest(index);
        ASSERT_TRUE(waitUntil([&] { return panel.mentModel()->rowCount() == 80; }, 20000))
            << panel.mentModel()->rowCount() << " rows";
        ASSERT_TRUE(waitUntil([&] { return subscribers() > before; }, 20000)) << "visible rows subscribed";
        const auto codes = [&panel] {
            QStringList list;
            for (const MentStock& m : panel.mentModel()->list()) list.append(m.code);
            return list;
        };
        const QStringList initial = codes();
        panel.tableView()->slotSectionClicked(3);
        ASSERT_TRUE(waitUntil([&] { return panel.windowCount() > 0; }, 20000));
        // The server's order arrives for the index's own members: the rows change places but stay
        // the same members, each once.
        ASSERT_TRUE(waitUntil([&] { return codes() != initial; }, 20000)) << "the sorted window was applied";
        QStringList after = codes();
        EXPECT_EQ(QSet<QString>(after.begin(), after.end()).size(), after.size());
        QStringList sortedBefore = initial;
        sortedBefore.sort();
        after.sort();
        EXPECT_EQ(after, sortedBefore);
        // The window asked for starts at the top and reaches 31 rows past the visible ones.
        EXPECT_EQ(panel.windowStart(), 1);
        EXPECT_EQ(panel.windowCount(), panel.visibleRowCount() + 31);
        drainEvents();
        EXPECT_EQ(panel.mentModel()->rowCount(), 80);
        ASSERT_TRUE(waitUntil([&] { return subscribers() > before; }, 20000)) << "subscribed again after the reorder";
        panel.hide();
        EXPECT_TRUE(waitUntil([&] { return subscribers() == before; }, 20000)) << "hiding ends the subscription";
    }
    drainEvents();
    EXPECT_EQ(subscribers(), before);
}

// An index's constituents show the weight each member has in it, as the member files give it:
// every weight above 0, and the members' weights make the index's whole.
TEST_F(DishBackend, IndexConstituentsShowTheirWeightsInTheIndex)
{
    start();
    centre->downIndexMent();
    StockSearch index = StockSearchCache::getInstance()->quickGet(QStringLiteral("HSI"), 7);
    index.kind = 0;
    index.instrumentType = 4;
    index.exchange = 7;
    index.code = QStringLiteral("HSI");
    MentStockWidget panel;
    panel.active = true;
    panel.resize(410, 600);
    panel.show();
    panel.startRequest(index);
    ASSERT_TRUE(waitUntil([&] { return panel.mentModel()->rowCount() == 80; }, 20000)) << panel.mentModel()->rowCount();
    EXPECT_FALSE(panel.tableView()->isColumnHidden(4));
    double total = 0.0;
    QSet<QString> distinct;
    for (int row = 0; row < panel.mentModel()->rowCount(); ++row) {
        const QString shown = panel.mentModel()->index(row, 4).data().toString();
        QString number = shown;
        ASSERT_TRUE(number.endsWith(QLatin1Char('%'))) << shown.toStdString();
        number.chop(1);
        bool ok = false;
        const double weight = number.toDouble(&ok);
        EXPECT_TRUE(ok && weight > 0.0) << row << ": " << shown.toStdString();
        total += weight;
        distinct.insert(shown);
    }
    EXPECT_NEAR(total, 100.0, 0.01);
    EXPECT_GT(distinct.size(), 1) << "members weigh by their size";
    panel.hide();
    drainEvents();
}

// The order book's event calendar reads in the interface's language: the dividend line of a
// stock with events says what is paid in English under the English texts.
TEST_F(DishBackend, CalendarEventsReadInTheInterfacesLanguage)
{
    ASSERT_EQ(LTranslater::lg, LTranslater::English);
    start();
    DishWidget panel(false, nullptr);
    panel.resize(panel.width(), 900);
    panel.setActivate(true);
    panel.customStock(found(QStringLiteral("00001"), 7));
    panel.show();
    CalendarWidget* calendar = panel.summaryPanel()->calendar();
    const auto lines = [&] {
        QStringList out;
        for (const QRect& r : calendar->hitAreas()) out.append(calendar->tipAt(r.center()));
        return out;
    };
    ASSERT_TRUE(waitUntil([&] { return !calendar->isHidden() && !lines().isEmpty(); }, 20000));
    const QStringList shown = lines();
    const QRegularExpression han(QStringLiteral("[\\x{4e00}-\\x{9fff}\\x{3000}-\\x{303f}\\x{ff00}-\\x{ffef}]"));
    bool dividend = false;
    for (const QString& line : shown) {
        EXPECT_FALSE(line.contains(han)) << line.toStdString();
        dividend = dividend || (line.startsWith(LTranslater::getTranstext(932)) &&
                                line.contains(QStringLiteral("Dividend of 0.50 per share")));
    }
    EXPECT_TRUE(dividend) << shown.join(QLatin1Char('|')).toStdString();
    panel.hide();
    panel.setActivate(false);
}

// An index pays no dividend and reports no earnings: its calendar is empty, while a stock's
// lists its dividend.
TEST_F(DishBackend, AnIndexsCalendarListsNoEvents)
{
    start();
    DishWidget panel(false, nullptr);
    panel.resize(panel.width(), 900);
    panel.setActivate(true);
    panel.show();
    CalendarWidget* calendar = panel.summaryPanel()->calendar();
    const auto lines = [&] {
        QStringList out;
        for (const QRect& r : calendar->hitAreas()) out.append(calendar->tipAt(r.center()));
        return out;
    };
    const auto paysDividend = [&] {
        for (const QString& line : lines())
            if (line.startsWith(LTranslater::getTranstext(932))) return true;
        return false;
    };
    for (const auto& index : {std::make_pair("HSI", 7), std::make_pair("000001", 5)}) {
        SCOPED_TRACE(index.first);
        // A stock's calendar first, so that an empty one afterwards is the index's answer.
        panel.customStock(found(QStringLiteral("00001"), 7));
        ASSERT_TRUE(waitUntil(paysDividend, 20000)) << lines().join(QLatin1Char('|')).toStdString();
        panel.customStock(found(QString::fromLatin1(index.first), index.second));
        EXPECT_TRUE(waitUntil([&] { return lines().isEmpty() && calendar->isHidden(); }, 20000))
            << lines().join(QLatin1Char('|')).toStdString();
    }
    panel.hide();
    panel.setActivate(false);
}

// An option has no dividend or earnings of its own: its calendar holds its last trading day,
// the instrument's own, and nothing a stock's holds.
TEST_F(DishBackend, AnOptionsCalendarHoldsOnlyItsLastTradingDay)
{
    start();
    DishWidget panel(false, nullptr);
    panel.resize(panel.width(), 900);
    panel.setActivate(true);
    panel.show();
    CalendarWidget* calendar = panel.summaryPanel()->calendar();
    const auto lines = [&] {
        QStringList out;
        for (const QRect& r : calendar->hitAreas()) out.append(calendar->tipAt(r.center()));
        return out;
    };
    panel.customStock(found(QStringLiteral("00001"), 7));
    ASSERT_TRUE(waitUntil([&] { return lines().size() > 1; }, 20000)) << lines().join(QLatin1Char('|')).toStdString();
    const StockSearch option = found(QStringLiteral("AAPL270115C00100000"), 10);
    ASSERT_EQ(option.code, QStringLiteral("AAPL270115C00100000"));
    panel.customStock(option);
    ASSERT_TRUE(waitUntil([&] { return lines().size() == 1 && lines().first().startsWith(LTranslater::getTranstext(935)); }, 20000))
        << lines().join(QLatin1Char('|')).toStdString();
    for (const QString& line : lines()) {
        EXPECT_FALSE(line.startsWith(LTranslater::getTranstext(932))) << line.toStdString();
        EXPECT_FALSE(line.startsWith(LTranslater::getTranstext(951))) << line.toStdString();
    }
    panel.hide();
    panel.setActivate(false);
}

// The title's watch button adds and removes the stock through the watch list's web calls; while
// a call is under way a second click does nothing, and a failed call keeps the state shown.
TEST_F(DishBackend, WatchButtonAddsAndRemovesAndAFailedCallKeepsTheState)
{
    start();
    // The watch list's calls run on its own thread, which the terminal starts at initialisation.
    LocalMemoryCache::getInstance()->startOptionStockThread();
    OptionStockCache* cache = LocalMemoryCache::getInstance()->getOptionStockCache();
    cache->loadData();
    drainEvents();
    QString code;
    for (const StockSearch& s : StockSearchCache::getInstance()->GetStocksByExchange(7))
        if (s.instrumentType != 4 && !cache->isOptionStockExist(s.code, 7)) {
            code = s.code;
            break;
        }
    ASSERT_FALSE(code.isEmpty()) << "every Hong Kong stock is already watched";

    DishTitlePanel title(nullptr, centre);
    title.setStock(found(code, 7), true, false);
    ASSERT_FALSE(title.isInWatchList());
    const std::string save = "/TorvexStock/stock/saveOptionalStock";
    const auto saves = [&] { return backend->web().received(save).size(); };
    // What the server keeps for the user.
    const auto stored = [&] {
        QV::Testing::WebServices::User user;
        if (!backend->web().user(QV::Testing::Backend::demoUsers().front().phone, user)) return false;
        for (const auto& w : user.watchList)
            if (w.first == code.toStdString()) return true;
        return false;
    };

    const auto sent = saves();
    title.watchButton()->click();
    EXPECT_FALSE(title.watchButton()->isEnabled());
    title.watchButton()->click();  // ignored: the first is under way
    ASSERT_TRUE(waitUntil([&] { return title.isInWatchList() && title.watchButton()->isEnabled(); }, 20000))
        << code.toStdString() << " saves " << saves() - sent << " enabled " << title.watchButton()->isEnabled();
    EXPECT_TRUE(stored());
    EXPECT_EQ(saves(), sent + 1);

    backend->web().setFault(save, QV::Testing::WebServices::Fault::ErrorCode);
    title.watchButton()->click();
    ASSERT_TRUE(waitUntil([&] { return saves() == sent + 2; }, 20000));
    ASSERT_TRUE(waitUntil([&] { return title.watchButton()->isEnabled(); }, 20000));
    EXPECT_TRUE(title.isInWatchList());
    EXPECT_TRUE(stored());

    backend->web().clearFaults();
    title.watchButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !title.isInWatchList() && title.watchButton()->isEnabled(); }, 20000));
    EXPECT_FALSE(stored());
}

// The panel in the terminal's skin for a dual listing, a US stock after hours and an index
// with its constituents, written to the build folder's screenshots to be looked at.
// The title's quote time in trading hours: the whole clock, in Hong Kong with the mainland
// zone named after it, in the US with the server's zone mark taken off.
TEST_F(DishBackend, TitleShowsTheWholeQuoteClock)
{
    start();
    clock->forcePhase(ServerClock::Market::US, ServerClock::Phase::Continuous);
    clock->forcePhase(ServerClock::Market::HongKong, ServerClock::Phase::Continuous);
    DishWidget panel(false, nullptr);
    panel.resize(panel.width(), 900);
    panel.setActivate(true);
    const QString state = QStringLiteral("(交易中|Trading) ");
    const QString hhmmss = QStringLiteral("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]");
    const struct {
        const char* code;
        int exchange;
        QString pattern;
    } stocks[] = {
        {"AAPL", 9, QStringLiteral("^%1%2$").arg(state, hhmmss)},
        {"00700", 7, QStringLiteral("^%1%2 %3$").arg(state, hhmmss, QRegularExpression::escape(LTranslater::getTranstext(438)))},
    };
    bool first = true;
    for (const auto& s : stocks) {
        SCOPED_TRACE(s.code);
        panel.customStock(found(QString::fromLatin1(s.code), s.exchange));
        if (first) panel.show();
        first = false;
        const QRegularExpression expected(s.pattern);
        const auto shown = [&] { return panel.summaryPanel()->title()->timeText(); };
        EXPECT_TRUE(waitUntil([&] { return panel.acceptsAnswers() && expected.match(shown()).hasMatch(); }, 20000))
            << shown().toStdString();
    }
    panel.hide();
    panel.setActivate(false);
}

// The quote summary shows each stock's own figures: its outer and inner volume, its own P/E
// and capital, and limit prices only where the exchange sets them (20 % on the growth boards).
TEST_F(DishBackend, SummaryShowsEachStocksOwnVolumesCapitalAndLimits)
{
    start();
    DishWidget panel(false, nullptr);
    panel.resize(panel.width(), 900);
    panel.setActivate(true);
    const auto value = [&](int text) {
        for (const SummaryItem& i : panel.summaryPanel()->shownItems())
            if (i.label == LTranslater::getTranstext(text)) return i.value;
        return QString();
    };
    const struct {
        const char* code;
        int exchange;
        const char* up;   // empty: no limit row
        const char* down;
    } stocks[] = {{"600000", 5, "5.50", "4.50"}, {"300001", 6, "25.50", "17.00"}, {"00001", 7, "", ""}};
    QSet<QString> pe;
    bool first = true;
    for (const auto& s : stocks) {
        SCOPED_TRACE(s.code);
        panel.customStock(found(QString::fromLatin1(s.code), s.exchange));
        if (first) panel.show();
        // The whole summary, which asks for the profile.
        if (first) QTest::mouseClick(panel.summaryPanel()->expandButton(), Qt::LeftButton);
        first = false;
        // This stock's rows: its own limits (none in Hong Kong), its P/E, its volumes.
        ASSERT_TRUE(waitUntil([&] { return panel.acceptsAnswers() && value(110) == QString::fromLatin1(s.up) &&
                                           !value(112).isEmpty() && value(112) != QStringLiteral("0.00") && !pe.contains(value(112)) &&
                                           value(898) != QStringLiteral("--") && !value(898).isEmpty(); }, 20000))
            << [&] {
                   std::string all;
                   for (const SummaryItem& i : panel.summaryPanel()->shownItems())
                       all += i.label.toStdString() + "=" + i.value.toStdString() + " ";
                   return all;
               }();
        EXPECT_NE(value(899), QStringLiteral("--"));
        EXPECT_NE(value(116), QStringLiteral("--"));
        pe.insert(value(112));
        if (*s.up) {
            EXPECT_EQ(value(110).toStdString(), s.up);
            EXPECT_EQ(value(111).toStdString(), s.down);
        } else {
            EXPECT_TRUE(value(110).isEmpty()) << value(110).toStdString();
        }
    }
    EXPECT_EQ(pe.size(), 3) << "every stock with the same P/E";
    panel.hide();
    panel.setActivate(false);
}

// With the tour's push rates the header's last price is the pushed quote's, and it moves with
// the trades: for an A+H pair's H share (whose relation brings its A twin's snapshots too) as
// for a plain Hong Kong stock.
TEST_F(DishBackend, HeaderLastPriceFollowsThePushedQuote)
{
    QV::Testing::Backend::Options options;
    options.rates.snapshots = 200;
    options.rates.books = 100;
    options.rates.deals = 100;
    start(options);
    clock->forcePhase(ServerClock::Market::HongKong, ServerClock::Phase::Continuous);
    DishWidget panel(false, nullptr);
    panel.resize(panel.width(), 900);
    panel.setActivate(true);
    bool first = true;
    for (const char* code : {"00001", "00700"}) {
        SCOPED_TRACE(code);
        const auto key = Utility::convertKey(QString::fromLatin1(code), 7);
        panel.customStock(found(QString::fromLatin1(code), 7));
        if (first) panel.show();
        first = false;
        DishTitlePanel* title = panel.summaryPanel()->title();
        // The centre's last price in the header's digits.
        const auto held = [&] {
            ExtQuote q;
            const QString shown = title->lastText();
            const int dot = shown.indexOf(QLatin1Char('.'));
            if (!centre->getQuote(key, q) || q.tick.last <= 0 || dot < 0) return QString();
            return QString::number(q.tick.last, 'f', int(shown.size()) - dot - 1);
        };
        // From the first agreement on, so the previous stock's price does not count.
        ASSERT_TRUE(waitUntil([&] { return panel.acceptsAnswers() && !held().isEmpty() && title->lastText() == held(); }, 20000))
            << title->lastText().toStdString() << " against " << held().toStdString();
        std::set<QString> shown;
        int agreed = 0;
        const auto limit = std::chrono::steady_clock::now() + 20s;
        while ((shown.size() < 3 || agreed < 20) && std::chrono::steady_clock::now() < limit) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            shown.insert(title->lastText());
            if (!held().isEmpty() && title->lastText() == held()) ++agreed;
        }
        EXPECT_GE(shown.size(), 3u) << "the header stays at " << title->lastText().toStdString();
        EXPECT_GE(agreed, 20) << title->lastText().toStdString() << " against " << held().toStdString();
    }
    panel.hide();
    panel.setActivate(false);
}

// With the tour's push rates every kind trades on the tape between two books: whatever the
// snapshots, deals and bars in between did, each side of the shown book stays strictly ordered
// (bids falling, asks rising, the best bid below the best ask).
TEST_F(DishBackend, EverySideStaysStrictlyOrderedWhileEveryKindPushes)
{
    QV::Testing::Backend::Options options;
    options.rates.snapshots = 200;
    options.rates.books = 100;
    options.rates.deals = 100;
    options.rates.bars = 20;
    options.rates.timeShare = 20;
    start(options);
    DishWidget panel(false, nullptr);
    panel.resize(panel.width(), 900);
    panel.setActivate(true);
    const struct {
        const char* code;
        int exchange;
        int withRight;
        int withoutRight;
    } stocks[] = {{"600000", 5, 5, 5}, {"00700", 7, 10, 1}};
    bool first = true;
    for (const auto& s : stocks) {
        SCOPED_TRACE(s.code);
        const int shownLevels = SystemSingleton::getInstance()->getStockPower(s.exchange, false) ? s.withRight : s.withoutRight;
        panel.customStock(found(QString::fromLatin1(s.code), s.exchange));
        if (first) panel.show();
        first = false;
        DishLevel* levels = panel.levelsPanel();
        const auto full = [&] {
            const auto bids = levels->bids();
            const auto asks = levels->asks();
            if (bids.size() < shownLevels || asks.size() < shownLevels) return false;
            for (int i = 0; i < shownLevels; ++i)
                if (bids[i].price <= 0 || asks[i].price <= 0) return false;
            return true;
        };
        ASSERT_TRUE(waitUntil([&] { return panel.acceptsAnswers() && levels->shownLevels() == shownLevels && full(); }, 20000));
        std::set<QString> books;
        QString fault;
        const auto limit = std::chrono::steady_clock::now() + 20s;
        while (books.size() < 150 && fault.isEmpty() && std::chrono::steady_clock::now() < limit) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const auto bids = levels->bids();
            const auto asks = levels->asks();
            QString shown;
            for (int i = 0; i < shownLevels; ++i) shown += bids[i].priceText + QLatin1Char('/') + bids[i].volumeText + QLatin1Char(' ');
            shown += QLatin1String("| ");
            for (int i = 0; i < shownLevels; ++i) shown += asks[i].priceText + QLatin1Char('/') + asks[i].volumeText + QLatin1Char(' ');
            if (!books.insert(shown).second) continue;
            bool ordered = bids[0].price < asks[0].price;
            for (int i = 1; i < shownLevels; ++i)
                ordered = ordered && bids[i].price < bids[i - 1].price && asks[i].price > asks[i - 1].price;
            if (!ordered) fault = shown;
        }
        EXPECT_TRUE(fault.isEmpty()) << "bids | asks: " << fault.toStdString();
        EXPECT_GE(books.size(), 20u) << "the book hardly moved";
    }
    panel.hide();
    panel.setActivate(false);
}

TEST_F(DishBackend, ScreenshotsOfAPairAUsStockAfterHoursAndAnIndex)
{
    start();
    clock->forcePhase(ServerClock::Market::US, ServerClock::Phase::AfterHours);
    backend->web().setClock(clock);
    centre->downIndexMent();
    // The account's quote rights, as the shell reads them after the login.
    AppUserHighPowerResponse rights;
    ASSERT_TRUE(UserService::getUserHighPower(SystemSingleton::getInstance()->getHeader(), rights));
    SystemSingleton::getInstance()->checkUserPower(rights, false);
    ASSERT_TRUE(SystemSingleton::getInstance()->getStockPower(5, false));
    Initialize::INITIALIZE(0);
    QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    {
        DishWidget panel(false, nullptr);
        panel.resize(410, 1000);
        panel.setActivate(true);
        // The 500-member index shows its members.
        StockSearch index = found(QStringLiteral("000905"), 5);
        index.instrumentType = 4;
        index.exchange = 5;
        index.code = QStringLiteral("000905");
        const struct {
            const char* name;
            StockSearch stock;
            std::function<bool()> ready;
        } shots[] = {
            {"orderbook-ah-pair", found(QStringLiteral("00001"), 7),
             [&] { return panel.relatePanel()->isVisible() && !panel.relatePanel()->painter()->codeRect().isNull() &&
                          panel.levelsPanel()->bids().first().priceText != QStringLiteral("-"); }},
            {"orderbook-us-after-hours", found(QStringLiteral("AAPL"), 9),
             [&] { return !panel.relatePanel()->painter()->extendedLabel().isEmpty(); }},
            {"orderbook-index-constituents", index,
             [&] { return panel.constituentsPanel()->isVisible() && panel.constituentsPanel()->mentModel()->rowCount() > 0; }},
        };
        bool first = true;
        for (const auto& shot : shots) {
            SCOPED_TRACE(shot.name);
            panel.customStock(shot.stock);
            if (first) panel.show();
            first = false;
            ASSERT_TRUE(waitUntil([&] { return panel.acceptsAnswers() && shot.ready(); }, 20000));
            waitUntil([] { return false; }, 500);  // a few pushes
            const QPixmap picture = panel.grab();
            ASSERT_FALSE(picture.isNull());
            EXPECT_TRUE(picture.save(shotPath(QString::fromLatin1(shot.name))));
        }
        panel.hide();
        panel.setActivate(false);
    }
    qApp->setStyleSheet(QString());
    drainEvents();
}

} // namespace
