// The market page over the business library logged in to the local backend, pushes off: what
// a user sees after sorting a list and after editing the watch list from a row's menu.
#include <SarvikMarket/SarvikMarket.h>

#include "FirstTierWidget.h"
#include "HoverTierWidget.h"
#include "PaintWidget.h"
#include "SarvikQuoteMenu.h"
#include "SarvikQuoteTable.h"
#include "SarvikQuoteTableHeader.h"
#include "SecondTierWidget.h"
#include "EmbeddedWidget.h"

#include "LoggedInCentre.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/MarketChannel.h>
#include <SarvikBLL/OptionStockCache.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikSignalStock/DealTableWidget.h>
#include <SarvikSignalStock/DishWidget.h>
#include <SarvikChartLib/LableButton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikCommon/AppUserHighPowerResponse.h>
#include <SharedGlobals/LTranslater.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <QV/Testing/Universe.h>

#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>

namespace {

using QV::Testing::Backend;

bool waitFor(const std::function<bool()>& condition, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// The figure of a record that a sort column ranks by.
double figure(const SarvikQuoteTableData& r, int column)
{
    switch (column) {
    case 2: return r.lastPrice;
    case 3: return r.change;
    case 4: return r.changeRate;
    case 5: return r.bidPrice;
    case 6: return r.askPrice;
    case 7: return r.bidVolume;
    case 8: return r.askVolume;
    case 9: return static_cast<double>(r.volume);
    case 10: return r.turnover;
    case 11: return r.openPrice;
    case 12: return r.highPrice;
    case 13: return r.lowPrice;
    case 14: return r.preClose;
    default: return 0;
    }
}

class MarketOnBackend : public ::testing::Test, public QV::Testing::LoggedInCentre {
protected:
    void SetUp() override
    {
        Backend::Options options;
        options.rates.snapshots = options.rates.books = options.rates.deals = options.rates.bars = 0;
        options.rates.timeShare = options.rates.lists = options.rates.orders = 0;
        Steps steps;
        steps.model = 2;
        steps.userData = userData;
        ASSERT_TRUE(startBackendAndLogIn("market-backend", options, steps));
        LocalMemoryCache::getInstance()->getOptionStockCache()->loadData();
        page = std::make_unique<SarvikMarket>(nullptr, true);
        page->resize(1400, 800);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        page->SetActivate(true);
    }
    void TearDown() override
    {
        page.reset();
        QCoreApplication::processEvents();
        logOutAndStopBackend();
    }
    SarvikQuoteTable& table() { return *page->quoteTable(); }
    // Every visible row holds a record from the quote server.
    bool rowsFilled()
    {
        const QList<QString> keys = table().keyList();
        if (keys.isEmpty()) return false;
        for (int p = table().firstVisibleRow(); p < table().lastVisibleRow() && p < keys.size(); ++p) {
            SarvikQuoteTableDataPtr r = table().recordOf(keys[p]);
            if (!r || r->lastPrice == 0) return false;
        }
        return true;
    }
    // The visible rows that hold no quote yet, for a failure's message.
    QString unquotedRows()
    {
        QString out;
        const QList<QString> keys = table().keyList();
        for (int p = table().firstVisibleRow(); p < table().lastVisibleRow() && p < keys.size(); ++p) {
            SarvikQuoteTableDataPtr r = table().recordOf(keys[p]);
            if (!r || r->lastPrice == 0) out += keys[p] + (r ? QStringLiteral(" ") : QStringLiteral("(no record) "));
        }
        return out;
    }
    // The visible rows' figures of a column in display order.
    QList<double> shown(int column)
    {
        QList<double> out;
        const QList<QString> keys = table().keyList();
        for (int p = table().firstVisibleRow(); p < table().lastVisibleRow() && p < keys.size(); ++p)
            if (SarvikQuoteTableDataPtr r = table().recordOf(keys[p])) out << figure(*r, column);
        return out;
    }
    void openMarket(int word)
    {
        // The menu's announcement reaches the table queued: until then it shows the last list.
        const QString market = QStringLiteral("|") + LTranslater::getTranstext(word) + QStringLiteral("|");
        page->quoteMenu()->onFirstTierPressed(LTranslater::getTranstext(word));
        ASSERT_TRUE(waitFor([&] { return table().currentBlockName().startsWith(market) && rowsFilled(); }));
    }

    std::unique_ptr<SarvikMarket> page;
    bool userData = false;
};

// A start whose user's settings keep the composite index, as the single-stock page leaves them
// when no stock was ever chosen: the order book opens on the stock the list highlights, with its
// levels and deals, not on the index beside a list that highlights another row.
class MarketOnBackendAfterARestart : public MarketOnBackend {
protected:
    MarketOnBackendAfterARestart() { userData = true; }
};

TEST_F(MarketOnBackendAfterARestart, TheOrderBookShowsTheHighlightedRowFilled)
{
    page.reset();
    {
        QSettings ini(SettingSingleton::getInstance()->getCurrentUserIni(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Stock/Code"), QStringLiteral("000001"));
        ini.setValue(QStringLiteral("Stock/Exchang"), 5);
    }
    ASSERT_NE(StockSearchCache::getInstance()->quickGet(QStringLiteral("000001"), 5).kind, StockSearch::KindNone);
    PaintWidget::selectedMarketRow = PaintWidget::selectedDragRow = -1;
    page = std::make_unique<SarvikMarket>(nullptr, true);
    page->resize(1400, 800);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    page->SetActivate(true);
    DishWidget* book = page->orderBook();
    EmbeddedWidget* strip = table().rowStrip();
    ASSERT_TRUE(waitFor([&] { return rowsFilled() && book->currentStock().kind != StockSearch::KindNone; }));
    ASSERT_GT(strip->rowCount(), 0);
    EXPECT_EQ(book->currentStock().code, strip->row(0)->code()) << book->currentStock().name.toStdString();
    EXPECT_TRUE(strip->row(0)->isSelectedRow());
    // The book's levels, found by their class: an index's panel hides them.
    const auto shownPart = [&](const char* className) {
        for (QWidget* w : book->findChildren<QWidget*>())
            if (qstrcmp(w->metaObject()->className(), className) == 0 && w->isVisible() && w->height() > 0) return true;
        return false;
    };
    // The deals are the stock's own: they come only once its deal list was subscribed.
    const auto dealsShown = [&] {
        for (DealTableWidget* t : book->findChildren<DealTableWidget*>())
            if (t->isVisible() && !t->getRows().isEmpty()) return true;
        return false;
    };
    EXPECT_TRUE(waitFor([&] { return book->acceptsAnswers() && shownPart("DishLevel") && dealsShown(); }))
        << "the order book of " << book->currentStock().code.toStdString() << " stayed empty";
}

TEST_F(MarketOnBackend, EverySortableColumnSortsBothWaysInEachMarketsFirstList)
{
    // Prices walk on the server clock: stopped, the sorted figures hold still while they are read.
    clock->set(clock->nowMs(), false);
    // Each market's first list: the US, Hong Kong and mainland column sets.
    for (int market : {162, 160, 367}) {
        openMarket(market);
        SarvikQuoteTableHeader* header = table().scrollingHeader();
        int sorted = 0;
        for (int s = 0; s < header->sectionCount(); ++s) {
            const int column = header->section(s).index + 2;
            if (Utility::GetSortName(column).isEmpty()) continue;
            // The day's volume and turnover of a stock no client has seen yet are carried on
            // from the web's history only once it is subscribed: those two columns are ranked
            // by the quote server's figures from before that.
            if (column == 9 || column == 10) continue;
            for (Qt::SortOrder order : {Qt::DescendingOrder, Qt::AscendingOrder}) {
                QTest::mouseClick(header, Qt::LeftButton, {}, {header->section(s).rect.center().x(), 5});
                const QString what = QStringLiteral("market %1 column %2 %3")
                                         .arg(market)
                                         .arg(column)
                                         .arg(order == Qt::AscendingOrder ? "up" : "down");
                ASSERT_EQ(table().currentSortColumn(), column) << what.toStdString();
                const bool ok = waitFor([&] {
                    const QList<double> v = shown(column);
                    if (v.size() < 5 || !rowsFilled()) return false;
                    // Figures the server ranks as one tie may differ here in their last bits
                    // (a rate worked out from other roundings): such a pair is in order either way.
                    for (int i = 1; i < v.size(); ++i) {
                        const double slack = 1e-9 * std::max(1.0, std::fabs(v[i - 1]));
                        if (order == Qt::DescendingOrder ? v[i] > v[i - 1] + slack : v[i] < v[i - 1] - slack)
                            return false;
                    }
                    return true;
                });
                QString values;
                for (double v : shown(column)) values += QString::number(v) + QLatin1Char(' ');
                EXPECT_TRUE(ok) << what.toStdString() << ": " << values.toStdString()
                                << (rowsFilled() ? "" : "; rows without a quote: ") << unquotedRows().toStdString();
                EXPECT_NE(header->section(s).sortState, 0) << what.toStdString();
            }
            ++sorted;
        }
        EXPECT_GE(sorted, 8) << market;
    }
}

// The user's Hong Kong and US quote rights, as the login's rights answer grants them.
void grantRights(bool hongKong, bool us)
{
    AppUserHighPowerResponse answer;
    answer.hk_kcik = answer.hk_all = hongKong;
    answer.us_kcik = answer.us_all = us;
    SystemSingleton::getInstance()->checkUserPower(answer, false);
}

// The first row lists the backend's markets under their own flags, and the delayed-quote notice
// shows for a Hong Kong or US list without that market's right, never for a mainland list.
TEST_F(MarketOnBackend, EachMarketTabCarriesItsFlagAndItsNotice)
{
    const QList<FirstTierWidget*> tabs = page->quoteMenu()->firstTierButtons();
    struct Tab {
        int word;
        const char* flag;
        int kind;
        int notice; // 0: none
    } const tabTable[] = {{367, ":/Images/ch.png", 0, 0}, {160, ":/Images/hk.png", 1, 193}, {162, ":/Images/us.png", 2, 914}};
    ASSERT_EQ(tabs.size(), 4); // the watch list and the three markets
    EXPECT_EQ(tabs[0]->name(), LTranslater::getTranstext(386));
    for (int n = 0; n < 3; ++n) {
        const Tab& t = tabTable[n];
        SCOPED_TRACE(LTranslater::getTranstext(t.word).toStdString());
        EXPECT_EQ(tabs[n + 1]->name(), LTranslater::getTranstext(t.word));
        EXPECT_EQ(tabs[n + 1]->flag().toImage(), QPixmap(QString::fromLatin1(t.flag)).toImage());
    }
    for (bool rights : {true, false}) {
        grantRights(rights, rights);
        for (const Tab& t : tabTable) {
            const std::string what = LTranslater::getTranstext(t.word).toStdString() + (rights ? " with" : " without");
            openMarket(t.word);
            ASSERT_TRUE(waitFor([&] { return page->purchaseKind() == t.kind; })) << what;
            const bool shown = !rights && t.notice != 0;
            EXPECT_EQ(!page->noticeBar()->isHidden(), shown) << what;
            if (shown) EXPECT_EQ(page->noticeLabel()->text(), LTranslater::getTranstext(t.notice) + QStringLiteral(",")) << what;
        }
    }
    EXPECT_EQ(page->purchaseButton()->text(), LTranslater::getTranstext(912));
    grantRights(false, false);
}

// The same in English: the tree's English names are the market names the page looks for.
class MarketOnBackendInEnglish : public MarketOnBackend {
protected:
    void SetUp() override
    {
        saved = LTranslater::lg;
        LTranslater::lg = LTranslater::English;
        MarketOnBackend::SetUp();
    }
    void TearDown() override
    {
        MarketOnBackend::TearDown();
        LTranslater::lg = saved;
    }
    LTranslater::Language saved = LTranslater::Chinese;
};

TEST_F(MarketOnBackendInEnglish, EachMarketTabCarriesItsFlagAndItsNotice)
{
    ASSERT_EQ(LTranslater::getTranstext(160), QStringLiteral("HK"));
    const QList<FirstTierWidget*> tabs = page->quoteMenu()->firstTierButtons();
    ASSERT_EQ(tabs.size(), 4);
    const int words[] = {367, 160, 162};
    for (int n = 0; n < 3; ++n) EXPECT_EQ(tabs[n + 1]->name(), LTranslater::getTranstext(words[n]));
    grantRights(false, false);
    const struct {
        int word, kind;
        bool shown;
    } tabTable[] = {{160, 1, true}, {367, 0, false}, {162, 2, true}};
    for (const auto& t : tabTable) {
        openMarket(t.word);
        ASSERT_TRUE(waitFor([&] { return page->purchaseKind() == t.kind; })) << t.word;
        EXPECT_EQ(!page->noticeBar()->isHidden(), t.shown) << t.word;
    }
}

// A block chosen from the overflow popup is the one marked: its button (in the overflow set)
// is pressed, no other is, and the popup shows it chosen when it opens again.
TEST_F(MarketOnBackend, ABlockChosenFromTheOverflowStaysMarked)
{
    openMarket(162);
    SarvikQuoteMenu* menu = page->quoteMenu();
    ASSERT_FALSE(menu->overflowArrow()->isHidden()) << "the US blocks fit into the row";
    auto openPopup = [&] {
        QLabel* arrow = menu->overflowArrow();
        const QPoint at = arrow->mapTo(menu, arrow->rect().center());
        QMouseEvent move(QEvent::MouseMove, at, arrow->mapToGlobal(arrow->rect().center()), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(menu, &move);
        return menu->overflowPopup()->isVisible();
    };
    ASSERT_TRUE(openPopup());
    const QList<PaintItem> entries = menu->overflowPopup()->paintItems();
    ASSERT_GE(entries.size(), 2);
    const PaintItem chosen = entries[1];
    QTest::mouseClick(menu->overflowPopup(), Qt::LeftButton, {}, chosen.rect.center());
    ASSERT_TRUE(waitFor([&] { return table().currentBlockName().endsWith(chosen.item.key); }))
        << table().currentBlockName().toStdString();
    EXPECT_FALSE(menu->overflowPopup()->isVisible());
    int pressed = 0;
    for (SecondTierWidget* b : menu->rowButtons()) pressed += b->isPressed() ? 1 : 0;
    EXPECT_EQ(pressed, 0) << "a row button is still marked";
    for (SecondTierWidget* b : menu->overflowButtons()) {
        pressed += b->isPressed() ? 1 : 0;
        EXPECT_EQ(b->isPressed(), b->name() == chosen.item.key) << b->name().toStdString();
    }
    EXPECT_EQ(pressed, 1);
    ASSERT_TRUE(openPopup());
    for (const PaintItem& e : menu->overflowPopup()->paintItems())
        EXPECT_EQ(e.item.selected, e.item.key == chosen.item.key) << e.item.key.toStdString();
    menu->overflowPopup()->hide();
}

// A stock's row carries its own capital figures from the quote: turnover rate, market values
// and the earnings and book ratios, at the row's own price and volume; stocks differ.
TEST_F(MarketOnBackend, StockRowsCarryTurnoverRateAndMarketValue)
{
    using QV::Testing::Universe;
    for (int market : {367, 160, 162}) {
        openMarket(market);
        int rows = 0;
        std::set<double> ratios;
        const QList<QString> keys = table().keyList();
        for (int p = table().firstVisibleRow(); p < table().lastVisibleRow() && p < keys.size(); ++p) {
            SarvikQuoteTableDataPtr r = table().recordOf(keys[p]);
            ASSERT_TRUE(r);
            const std::string what = LTranslater::getTranstext(market).toStdString() + " " + r->code.toStdString();
            const char* word = r->exchange == 5 ? "SESH" : r->exchange == 6 ? "SESZ" : r->exchange == 7 ? "HKEX"
                             : r->exchange == 9 ? "NASDAQ" : "NYSE";
            const Universe::Instrument* u = Universe::instance().find(word, r->code.toStdString());
            ASSERT_NE(u, nullptr) << what;
            ASSERT_GT(u->floatShares, 0.0) << what;
            EXPECT_NEAR(r->totalValue, r->lastPrice * u->totalShares, 1.0) << what;
            EXPECT_NEAR(r->floatValue, r->lastPrice * u->floatShares, 1.0) << what;
            EXPECT_NEAR(r->turnoverRate, 100.0 * static_cast<double>(r->volume) / u->floatShares, 1e-4) << what;
            EXPECT_GT(r->turnoverRate, 0) << what;
            EXPECT_NEAR(r->peRatio, u->peRatio, 1e-9) << what;
            EXPECT_NEAR(r->pbRatio, u->pbRatio, 1e-6) << what;
            ratios.insert(r->peRatio);
            ++rows;
        }
        EXPECT_GE(rows, 5) << market;
        EXPECT_GE(ratios.size(), 3u) << market << ": the stocks share one P/E";
    }
}

TEST_F(MarketOnBackend, AStockAddedFromARowMenuShowsInTheWatchListTab)
{
    openMarket(162);
    OptionStockCache* cache = LocalMemoryCache::getInstance()->getOptionStockCache();
    QString code;
    int exchange = 0;
    for (const QString& key : table().keyList()) {
        SarvikQuoteTableDataPtr r = table().recordOf(key);
        if (r && !cache->isOptionStockExist(r->code, r->exchange)) {
            code = r->code;
            exchange = r->exchange;
            break;
        }
    }
    ASSERT_FALSE(code.isEmpty());
    // What the row menu's add entry does.
    ASSERT_TRUE(cache->addOptionStock(code, exchange));
    emit page->quoteMenu()->sigSelfpress(static_cast<Market::Quote::Exchange>(0));
    EXPECT_TRUE(waitFor([&] {
        for (const QString& k : table().keyList())
            if (SarvikQuoteTableDataPtr r = table().recordOf(k))
                if (r->code == code && r->exchange == exchange) return true;
        return false;
    })) << code.toStdString();
}

// An index in the watch list shows no bid or ask: it is not traded.
TEST_F(MarketOnBackend, AnIndexInTheWatchListHasNoBidOrAsk)
{
    OptionStockCache* cache = LocalMemoryCache::getInstance()->getOptionStockCache();
    if (!cache->isOptionStockExist(QStringLiteral("HSI"), 7)) ASSERT_TRUE(cache->addOptionStock(QStringLiteral("HSI"), 7));
    emit page->quoteMenu()->sigSelfpress(static_cast<Market::Quote::Exchange>(0));
    SarvikQuoteTableDataPtr index;
    ASSERT_TRUE(waitFor([&] {
        index = table().recordOf(QStringLiteral("HKEXHSI"));
        return index && index->lastPrice != 0;
    })) << "no quote for HSI in the watch list";
    EXPECT_EQ(index->bidPrice, 0);
    EXPECT_EQ(index->askPrice, 0);
    EXPECT_EQ(index->bidVolume, 0);
    EXPECT_EQ(index->askVolume, 0);
}

} // namespace

namespace {

// The A-share market's whole-market list holds that market's stocks, each row with its quote.
TEST_F(MarketOnBackend, TheMainlandWholeMarketListHoldsMainlandStocksWithTheirQuotes)
{
    openMarket(367);
    SecondTierWidget* whole = nullptr;
    for (SecondTierWidget* b : page->quoteMenu()->rowButtons())
        if (b->name() == QString::fromUtf8("全市场") || b->name() == QStringLiteral("Whole market")) whole = b;
    QStringList names;
    for (SecondTierWidget* b : page->quoteMenu()->rowButtons()) names << b->name();
    ASSERT_TRUE(whole) << "no whole-market block under the A shares: " << names.join(QLatin1Char(',')).toStdString();
    QTest::mouseClick(whole, Qt::LeftButton, {}, {5, 5});
    const QString name = whole->name();
    ASSERT_TRUE(waitFor([&] { return table().currentBlockName().endsWith(name) && rowsFilled(); }))
        << table().currentBlockName().toStdString();
    const QList<QString> keys = table().keyList();
    EXPECT_GE(keys.size(), 600);
    int others = 0;
    for (const QString& k : keys) {
        SarvikQuoteTableDataPtr r = table().recordOf(k);
        ASSERT_TRUE(r) << k.toStdString();
        if (r->exchange != 5 && r->exchange != 6) ++others;
    }
    EXPECT_EQ(others, 0) << "rows of other markets, which the list's mainland quotes leave empty";
}

} // namespace

namespace {

// Through the window as a user types: the whole-market block chosen with the mouse, Page Down
// and Page Up page the list the server fills row range by row range, and Enter opens the stock
// of the keyboard's row.
TEST_F(MarketOnBackend, PageKeysPageTheWholeMarketListAndEnterOpensTheRowsStock)
{
    table().setSettleInterval(1);
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    openMarket(367);
    SecondTierWidget* whole = nullptr;
    for (SecondTierWidget* b : page->quoteMenu()->rowButtons())
        if (b->name() == QString::fromUtf8("全市场") || b->name() == QStringLiteral("Whole market")) whole = b;
    ASSERT_TRUE(whole);
    QTest::mouseClick(whole, Qt::LeftButton, {}, {5, 5});
    ASSERT_TRUE(waitFor([&] { return table().currentBlockName().endsWith(whole->name()) && rowsFilled(); }));
    const int pageRows = table().lastVisibleRow() - table().firstVisibleRow();
    ASSERT_GE(pageRows, 5);
    ASSERT_GT(table().keyList().size(), 3 * pageRows);
    // The rows before a page step hold quotes only as far as the server sent them.
    auto rowQuoted = [&](int p) {
        const SarvikQuoteTableDataPtr r = table().recordOf(table().keyList().value(p));
        return r && r->lastPrice != 0;
    };
    ASSERT_FALSE(rowQuoted(3 * pageRows)) << "the server sent rows far below the view";

    QWindow* window = page->windowHandle();
    QTest::keyClick(window, Qt::Key_PageDown);
    QTest::keyClick(window, Qt::Key_PageDown);
    EXPECT_GE(table().firstVisibleRow(), 2 * (pageRows - 2));
    ASSERT_TRUE(waitFor([&] { return rowsFilled() && rowQuoted(table().firstVisibleRow()); }))
        << "rows " << table().firstVisibleRow() << " on never got their quotes";
    // The keyboard's row is one of the new page's.
    const int selected = PaintWidget::selectionOf(false);
    EXPECT_GT(selected, table().firstVisibleRow());
    EXPECT_LE(selected, table().lastVisibleRow());

    QSignalSpy opened(&table(), &SarvikQuoteTable::sigStockSearch);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1);
    const StockSearch stock = opened.at(0).at(0).value<StockSearch>();
    const SarvikQuoteTableDataPtr row = table().recordOf(table().keyList().value(selected - 1));
    ASSERT_TRUE(row);
    EXPECT_EQ(stock.code, row->code);
    EXPECT_EQ(stock.target, 3);

    QTest::keyClick(window, Qt::Key_PageUp);
    QTest::keyClick(window, Qt::Key_PageUp);
    QTest::keyClick(window, Qt::Key_PageUp);
    EXPECT_EQ(table().firstVisibleRow(), 0);
    EXPECT_EQ(PaintWidget::selectionOf(false), 1) << "at the top the first row is the keyboard's";
}

} // namespace

namespace {

// The page closed while the web holds its sort answer, with more sorts clicked behind it:
// closing returns within its wait, the queued sorts never reach the web, and the channel is
// deleted on its own thread once the held answer comes back.
TEST_F(MarketOnBackend, ClosingDuringAnUnansweredSortReturnsAndSendsNoQueuedSort)
{
    const std::string sortPath = "/TorvexStock/stock/getBlockOrderPC";
    openMarket(160);
    SarvikQuoteTableHeader* header = table().scrollingHeader();
    QList<int> sortable;
    for (int s = 0; s < header->sectionCount(); ++s)
        if (!Utility::GetSortName(header->section(s).index + 2).isEmpty()) sortable << s;
    ASSERT_GE(sortable.size(), 2);
    auto click = [&](int s) {
        QTest::mouseClick(header, Qt::LeftButton, {}, {header->section(s).rect.center().x(), 5});
    };
    page->setCloseWait(200);
    // Bounded, so that a page that waits for every sort shows as slow rather than hanging.
    backend->web().holdAnswers(sortPath, std::chrono::milliseconds(6000));
    const std::size_t before = backend->web().received(sortPath).size();
    QSignalSpy asked(&table(), &SarvikQuoteTable::SigNewSort);
    click(sortable[0]);
    ASSERT_TRUE(waitFor([&] { return backend->web().received(sortPath).size() == before + 1; }));
    click(sortable[1]);
    click(sortable[0]);
    ASSERT_EQ(asked.size(), 3) << "two sorts wait behind the held one";

    MarketChannel* channel = page->marketChannel();
    std::atomic<bool> channelGone{false};
    QObject::connect(channel, &QObject::destroyed, [&channelGone] { channelGone = true; });
    QPointer<QThread> threadObject(channel->thread());
    QElapsedTimer closing;
    closing.start();
    page.reset();
    EXPECT_LT(closing.elapsed(), 2000);
    EXPECT_FALSE(channelGone.load()) << "the sort was still held";

    backend->web().releaseAnswers(sortPath);
    ASSERT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return channelGone.load() && threadObject.isNull();
    }));
    EXPECT_EQ(backend->web().received(sortPath).size(), before + 1);
}

} // namespace
