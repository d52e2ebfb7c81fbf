#include "EmbeddedWidget.h"
#include "PaintWidget.h"
#include "SarvikQuoteTable.h"
#include "SarvikQuoteTableHeader.h"

#include "FakeQuoteCentre.h"

#include <SarvikBLL/MarketChannel.h>

#include <SharedGlobals/LTranslater.h>

#include <QApplication>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace {

QString hkCode(int i)
{
    return QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
}

BlockItemPtr hkBlock(FakeQuoteCentre& centre, int count, int from = 1)
{
    auto block = std::make_shared<BlockItem>();
    block->m_BlockName = "B";
    for (int i = from; i < from + count; ++i) {
        centre.addInstrument(hkCode(i), 7, 10, 3);
        block->m_Contracts.push_back(Utility::convertKey(hkCode(i), 7));
    }
    return block;
}

SarvikQuoteTableDataPtr record(const QString& code, int exchange, double last, int stamp)
{
    SarvikQuoteTableDataPtr r(new SarvikQuoteTableData);
    r->code = code;
    r->exchange = exchange;
    r->name = QStringLiteral("N") + code;
    r->preClose = 10;
    r->lastPrice = last;
    r->change = last - 10;
    r->changeRate = r->change / 10;
    r->quoteTime = stamp;
    return r;
}

ResponseListDataTemplate<ReceiveStockSort> sortReply(const QList<QString>& codes, const QString& exchange = "HKEX")
{
    ResponseListDataTemplate<ReceiveStockSort> reply;
    for (const QString& c : codes) {
        ReceiveStockSort item;
        item.code = c;
        item.exchange = exchange;
        reply.append(item);
    }
    return reply;
}

// The table's block requests as the channel would receive them.
struct MarketRequests {
    struct Request {
        QString block;
        int column, first, count;
        QVariant at(int i) const
        {
            switch (i) {
            case 0: return block;
            case 1: return column;
            case 3: return first;
            case 4: return count;
            }
            return {};
        }
        QVariant operator[](int i) const { return at(i); }
    };
    explicit MarketRequests(SarvikQuoteTable* table)
    {
        QObject::connect(table, &SarvikQuoteTable::sigMarketReq, &context,
                         [this](QString block, int column, Qt::SortOrder, int first, int count,
                                std::vector<Market::Quote::InstrumentKey>&) {
                             list.append({block, column, first, count});
                         });
    }
    int size() const { return list.size(); }
    bool isEmpty() const { return list.isEmpty(); }
    void clear() { list.clear(); }
    const Request& operator[](int i) const { return list[i]; }
    QObject context;
    QList<Request> list;
};

class QuoteTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PaintWidget::selectedMarketRow = PaintWidget::selectedDragRow = -1;
        hk = QStringLiteral("|") + LTranslater::getTranstext(160) + QStringLiteral("|B");
        us = QStringLiteral("|") + LTranslater::getTranstext(162) + QStringLiteral("|B");
        table = std::make_unique<SarvikQuoteTable>(nullptr, &centre, nullptr);
        table->setSettleInterval(1);
        table->resize(900, 10 * table->rowHeightPixels());
        table->show();
    }
    // Text of a cell in a visible row.
    QString cell(int row, int index) const
    {
        PaintWidget* r = table->rowStrip()->row(row);
        return r && index < r->paintCells().size() ? r->paintCells()[index]->text : QString();
    }
    bool isPermutation(const QSet<QString>& all) const
    {
        const QList<QString> keys = table->keyList();
        return keys.size() == all.size() && QSet<QString>(keys.begin(), keys.end()) == all;
    }

    FakeQuoteCentre centre;
    QString hk, us;
    std::unique_ptr<SarvikQuoteTable> table;
};

TEST_F(QuoteTableTest, ABlockShowsItsRowsAndAsksForTheVisibleOnes)
{
    MarketRequests asked(table.get());
    table->slotBlockChanged(hk, hkBlock(centre, 50), true);
    EXPECT_EQ(table->keyList().size(), 50);
    EXPECT_EQ(table->currentColumnSet(), 1);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0][0].toString(), hk);
    EXPECT_EQ(asked[0][1].toInt(), -1);
    EXPECT_EQ(asked[0][3].toInt(), 0);
    const int rows = asked[0][4].toInt();
    EXPECT_GT(rows, 3);
    EXPECT_EQ(table->rowStrip()->rowCount(), rows);
    EXPECT_EQ(cell(0, 1), QStringLiteral("00001"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("N00001"));
    EXPECT_EQ(cell(0, 4), QStringLiteral("--"));  // no data yet

    // A block without instruments: no rows and a request for none.
    asked.clear();
    table->slotBlockChanged(hk + QStringLiteral("2"), std::make_shared<BlockItem>(), true);
    EXPECT_EQ(table->rowStrip()->rowCount(), 0);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0][4].toInt(), 0);
}

TEST_F(QuoteTableTest, PushesApplyOnTheGuiThreadOnlyForTheCurrentRequest)
{
    table->slotBlockChanged(hk, hkBlock(centre, 30), true);
    auto push = [&](const QString& block, int first, double last, int stamp) {
        QList<SarvikQuoteTableDataPtr> list{record(hkCode(1), 7, last, stamp), record(hkCode(2), 9, last, stamp),
                                            record(QStringLiteral("99999"), 7, last, stamp), nullptr};
        std::thread t([&] { table->slotUpdateSortedQuote(block, -1, Qt::AscendingOrder, first, list); });
        t.join();
    };
    push(us, 0, 11, 5);  // another block
    push(hk, 3, 11, 5);  // another window
    QCoreApplication::processEvents();
    EXPECT_EQ(table->recordOf(QStringLiteral("HKEX00001"))->quoteTime, 0);

    push(hk, 0, 11, 5);
    QTRY_COMPARE_WITH_TIMEOUT(cell(0, 3), QStringLiteral("11.000"), 5000);
    EXPECT_EQ(table->rowStrip()->row(0)->paintCells()[3]->flash, 0);
    // A US record in a Hong Kong block and an instrument the block lacks are not taken.
    EXPECT_FALSE(table->recordOf(QStringLiteral("HKEX99999")));

    // The same stamp again changes nothing and does not flash.
    const PaintCells before = table->rowStrip()->row(0)->paintCells();
    push(hk, 0, 12, 5);
    QCoreApplication::processEvents();
    EXPECT_EQ(table->rowStrip()->row(0)->paintCells(), before);
    EXPECT_DOUBLE_EQ(table->recordOf(QStringLiteral("HKEX00001"))->lastPrice, 11);
}

TEST_F(QuoteTableTest, ServerSortPlacesTheAnsweredWindowAndDropsLateAnswers)
{
    table->slotBlockChanged(hk, hkBlock(centre, 40), true);
    QSignalSpy sorts(table.get(), &SarvikQuoteTable::SigNewSort);
    MarketRequests asked(table.get());
    SarvikQuoteTableHeader* header = table->scrollingHeader();
    QTest::mouseClick(header, Qt::LeftButton, {}, {header->section(0).rect.center().x(), 5});
    ASSERT_EQ(sorts.size(), 1);
    const QVector<QString> request = sorts[0][0].value<QVector<QString>>();
    ASSERT_EQ(request.size(), 6);
    EXPECT_EQ(request[0], QStringLiteral("HKEX"));
    EXPECT_EQ(request[1], QString(hk).remove(QLatin1Char('|')));
    EXPECT_EQ(request[2], QStringLiteral("CLOSEPX"));
    EXPECT_EQ(request[3], QStringLiteral("0"));
    EXPECT_EQ(request[4], QStringLiteral("0"));
    EXPECT_EQ(table->currentSortColumn(), 2);

    // Fewer items than the window: only those places change; unknown codes are skipped.
    asked.clear();
    table->SlotReturnSort(sortReply({hkCode(40), QStringLiteral("77777"), hkCode(39)}));
    QList<QString> keys = table->keyList();
    EXPECT_EQ(keys[0], QStringLiteral("HKEX00040"));
    EXPECT_EQ(keys[1], QStringLiteral("HKEX00002"));
    EXPECT_EQ(keys[2], QStringLiteral("HKEX00039"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(cell(0, 1), hkCode(40));

    // A sort whose answer comes after the user moved to another block changes nothing there.
    QTest::mouseClick(header, Qt::LeftButton, {}, {header->section(1).rect.center().x(), 5});
    table->slotBlockChanged(hk + QStringLiteral("x"), hkBlock(centre, 40), true);
    const QList<QString> fresh = table->keyList();
    table->SlotReturnSort(sortReply({hkCode(40), hkCode(39)}));
    EXPECT_EQ(table->keyList(), fresh);
    EXPECT_EQ(table->currentSortColumn(), -1);

    // An empty answer cancels the sort.
    QTest::mouseClick(header, Qt::LeftButton, {}, {header->section(2).rect.center().x(), 5});
    EXPECT_EQ(table->currentSortColumn(), 4);
    table->SlotReturnSort(sortReply({}));
    EXPECT_EQ(table->currentSortColumn(), -1);
    EXPECT_EQ(header->section(2).sortState, 0);
}

TEST_F(QuoteTableTest, CornerPressCancelsASort)
{
    table->slotBlockChanged(hk, hkBlock(centre, 10), true);
    QTest::mouseClick(table->frozenHeader(), Qt::LeftButton, {}, {10, 5});
    EXPECT_EQ(table->currentSortColumn(), 0);
    QTest::mouseClick(table.get(), Qt::LeftButton, {}, {3, 3});
    EXPECT_EQ(table->currentSortColumn(), -1);
}

TEST_F(QuoteTableTest, ClearNoticeResetsOnlyTheBlocksOwnMarket)
{
    table->slotBlockChanged(hk, hkBlock(centre, 5), true);
    table->slotUpdateSortedQuote(hk, -1, Qt::AscendingOrder, 0, {record(hkCode(1), 7, 12, 3)});
    ASSERT_EQ(cell(0, 3), QStringLiteral("12.000"));
    centre.sigDataRefresh(7);  // US: not this block
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(table->recordOf(QStringLiteral("HKEX00001"))->lastPrice, 12);
    FakeQuoteCentre::onProducerThread([&] { centre.sigDataRefresh(6); });
    QTRY_COMPARE_WITH_TIMEOUT(table->recordOf(QStringLiteral("HKEX00001"))->lastPrice, 10.0, 5000);
    EXPECT_EQ(cell(0, 3), QStringLiteral("10.000"));
    EXPECT_EQ(cell(0, 4), QStringLiteral("--"));
}

TEST_F(QuoteTableTest, WatchListChangesFollowTheFilter)
{
    table->showWatchList(7);
    EXPECT_TRUE(table->watchMode);
    EXPECT_EQ(table->currentColumnSet(), 3);
    auto stock = [](const QString& code, int exchange) {
        StockSearch s;
        s.kind = StockSearch::KindInstrument;
        s.code = code;
        s.exchange = exchange;
        return s;
    };
    table->slotChaOptionStock(1, {stock(hkCode(1), 7), stock(hkCode(2), 7), stock(QStringLiteral("AAPL"), 9)});
    EXPECT_EQ(table->keyList(), (QList<QString>{QStringLiteral("HKEX00002"), QStringLiteral("HKEX00001")}));
    table->slotChaOptionStock(0, {stock(hkCode(1), 7)});
    EXPECT_EQ(table->keyList().first(), QStringLiteral("HKEX00001"));
    table->slotChaOptionStock(-1, {stock(hkCode(2), 7), stock(QStringLiteral("AAPL"), 9)});
    EXPECT_EQ(table->keyList(), QList<QString>{QStringLiteral("HKEX00001")});

    // A drop before any row was clicked names no instrument and sends nothing.
    QSignalSpy moved(table.get(), &SarvikQuoteTable::sigSelfmove);
    QSignalSpy asked(table.get(), &SarvikQuoteTable::sigSelfReq);
    emit table->rowStrip()->sigPoschange(0, -1, QString());
    EXPECT_TRUE(moved.isEmpty());
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(QuoteTableTest, ScrollingRepaintsAtOnceAndAsksOnceSettled)
{
    table->slotBlockChanged(hk, hkBlock(centre, 300), true);
    MarketRequests asked(table.get());
    ASSERT_TRUE(table->verticalScrollBar()->isVisible());
    for (int v = 1; v <= 20; ++v) table->verticalScrollBar()->setValue(v);
    EXPECT_GT(table->firstVisibleRow(), 0);
    EXPECT_EQ(cell(0, 0), QString::number(table->firstVisibleRow() + 1));
    EXPECT_TRUE(asked.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 5000);
    EXPECT_EQ(asked[0][3].toInt(), table->firstVisibleRow());
    QTest::qWait(20);
    EXPECT_EQ(asked.size(), 1);
}

// Scrolled to the right end on a short block, then a longer block: the rows made for it scroll
// with the header and take the columns' widths like the rows before them.
TEST_F(QuoteTableTest, RowsOfALongerBlockFollowTheScrolledHeader)
{
    table->resize(320, 10 * table->rowHeightPixels());
    table->slotBlockChanged(hk, hkBlock(centre, 3), true);
    ASSERT_EQ(table->rowStrip()->rowCount(), 3);
    ASSERT_TRUE(table->horizontalScrollBar()->isVisible());
    table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
    ASSERT_LT(table->scrollingHeader()->horizontalOffset(), 0);
    table->slotBlockChanged(hk + QStringLiteral("2"), hkBlock(centre, 30, 100), true);
    ASSERT_GT(table->rowStrip()->rowCount(), 3);
    const int scrolled = table->scrollingHeader()->horizontalOffset();
    ASSERT_LT(scrolled, 0);
    const PaintCells& first = table->rowStrip()->row(0)->paintCells();
    for (int r = 0; r < table->rowStrip()->rowCount(); ++r) {
        PaintWidget* row = table->rowStrip()->row(r);
        EXPECT_EQ(row->horizontalOffset(), scrolled) << "row " << r;
        ASSERT_EQ(row->paintCells().size(), first.size());
        for (int c = 0; c < first.size(); ++c) EXPECT_EQ(row->paintCells()[c]->width, first[c]->width) << r << "/" << c;
    }
}

// Random sort answers (current and stale), channel orders and watch-list edits never lose or
// double a key.
TEST_F(QuoteTableTest, KeyListStaysAPermutation)
{
    table->slotBlockChanged(hk, hkBlock(centre, 120), true);
    QSet<QString> all;
    for (int i = 1; i <= 120; ++i) all.insert(QStringLiteral("HKEX") + hkCode(i));
    std::mt19937 random(6321);
    SarvikQuoteTableHeader* header = table->scrollingHeader();
    for (int round = 0; round < 300; ++round) {
        const int action = int(random() % 4);
        if (action == 0) {
            QTest::mouseClick(header, Qt::LeftButton, {},
                              {header->section(int(random() % 5)).rect.center().x(), 5});
        } else if (action == 1) {
            QList<QString> codes;
            const int n = int(random() % 60);
            for (int i = 0; i < n; ++i) codes.append(hkCode(1 + int(random() % 140)));
            table->SlotReturnSort(sortReply(codes, random() % 5 == 0 ? QStringLiteral("XXX") : QStringLiteral("HKEX")));
        } else if (action == 2) {
            std::vector<Market::Quote::InstrumentKey> keys;
            const int n = int(random() % 30);
            for (int i = 0; i < n; ++i) keys.push_back(Utility::convertKey(hkCode(1 + int(random() % 130)), 7));
            table->slotMarketsort(keys);
        } else {
            table->verticalScrollBar()->setValue(int(random() % (table->verticalScrollBar()->maximum() + 1)));
        }
        ASSERT_TRUE(isPermutation(all)) << "round " << round;
    }
}

// Pushes at full rate from the centre's thread through the market-list channel while the GUI
// scrolls, sorts and switches blocks; then the table goes while they still flow.
TEST_F(QuoteTableTest, PushThreadNeverTouchesWidgets)
{
    const BlockItemPtr a = hkBlock(centre, 200);
    const BlockItemPtr b = hkBlock(centre, 200, 300);
    MarketChannel channel(&centre);
    QObject::connect(&channel, &MarketChannel::sigMarketQuote, table.get(), &SarvikQuoteTable::slotUpdateSortedQuote,
                     Qt::DirectConnection);
    // As the page wires them: the table's requests set the channel's window.
    QObject::connect(table.get(), &SarvikQuoteTable::sigMarketReq, &channel, &MarketChannel::setCurrentBlock);
    channel.slotSetActive(true);
    table->slotBlockChanged(hk, a, true);
    std::vector<ExtQuote> quotes(20);
    for (int i = 0; i < 20; ++i) centre.getQuote(Utility::convertKey(hkCode(i + 1), 7), quotes[i]);
    std::atomic<bool> stop{false};
    std::thread pusher([&] {
        int stamp = 1;
        std::vector<ExtQuote> list = quotes;
        while (!stop) {
            for (ExtQuote& q : list) {
                q.tick.last = 10 + (stamp % 7) * 0.1;
                q.tick.time2 = stamp;
            }
            centre.sigBlockList(list);
            ++stamp;
        }
    });
    for (int round = 0; round < 60; ++round) {
        table->verticalScrollBar()->setValue(round % 5);
        if (round % 10 == 0)
            table->slotBlockChanged(round % 20 == 0 ? hk : hk + QStringLiteral("2"), round % 20 == 0 ? a : b, true);
        if (round % 7 == 0) QTest::mouseClick(table->frozenHeader(), Qt::LeftButton, {}, {10, 5});
        QCoreApplication::processEvents();
    }
    EXPECT_GT(table->queuedApplies(), 0);
    // The page's teardown: the table and the channel stop taking pushes, then the table goes.
    table->closePushes();
    channel.closePushes();
    table.reset();
    QCoreApplication::processEvents();
    stop = true;
    pusher.join();
}

} // namespace

namespace {

// Block files name their markets their own way: a path without the market words still takes
// the records of its own instruments, and only those.
TEST_F(QuoteTableTest, ABlockWithoutMarketWordsTakesItsOwnInstruments)
{
    const QString other = QStringLiteral("|Concepts|Robots");
    table->slotBlockChanged(other, hkBlock(centre, 5), true);
    table->slotUpdateSortedQuote(other, -1, Qt::AscendingOrder, 0,
                                 {record(hkCode(1), 7, 12, 3), record(QStringLiteral("88888"), 7, 12, 3)});
    EXPECT_EQ(cell(0, 3), QStringLiteral("12.000"));
    EXPECT_FALSE(table->recordOf(QStringLiteral("HKEX88888")));
}

} // namespace

#include <QAction>
#include <QMenu>
#include <SarvikCommon/RequestEditOptionStockOrderList.h>

namespace {

QStringList shownActions(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        if (a->isVisible()) out.append(a->text());
    return out;
}

// The row menu's entry that adds a stock to the watch list calls the list what the market
// menu's tab beside it calls it, in both languages.
TEST_F(QuoteTableTest, TheAddEntryNamesTheWatchListAsItsTabDoes)
{
    for (const char* file : {"Sim_chinese.ini", "English.ini"}) {
        ASSERT_TRUE(LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/") + QString::fromLatin1(file)));
        SarvikQuoteTable own(nullptr, &centre, nullptr);
        own.setSettleInterval(1);
        own.resize(900, 10 * own.rowHeightPixels());
        own.show();
        own.slotBlockChanged(hk, hkBlock(centre, 5), true);
        QTest::mouseClick(own.rowStrip()->row(1), Qt::RightButton, {}, {10, 10});
        const QStringList entries = shownActions(own.contextMenu());
        own.contextMenu()->hide();
        ASSERT_EQ(entries.size(), 3) << file;
        EXPECT_TRUE(entries.at(1).contains(LTranslater::getTranstext(386), Qt::CaseInsensitive))
            << file << ": '" << entries.at(1).toStdString() << "' beside '" << LTranslater::getTranstext(386).toStdString()
            << "'";
    }
}

TEST_F(QuoteTableTest, ContextMenuOffersWhatTheViewAllows)
{
    table->slotBlockChanged(hk, hkBlock(centre, 5), true);
    QTest::mouseClick(table->rowStrip()->row(1), Qt::RightButton, {}, {10, 10});
    QMenu* menu = table->contextMenu();
    EXPECT_EQ(shownActions(menu), (QStringList{LTranslater::getTranstext(170), LTranslater::getTranstext(318),
                                               LTranslater::getTranstext(913)}));
    menu->hide();

    auto stock = [](const QString& code) {
        StockSearch s;
        s.kind = StockSearch::KindInstrument;
        s.code = code;
        s.exchange = 7;
        return s;
    };
    table->showWatchList(0);
    table->slotChaOptionStock(1, {stock(hkCode(2)), stock(hkCode(1))});
    QTest::mouseClick(table->rowStrip()->row(0), Qt::RightButton, {}, {10, 10});
    EXPECT_EQ(shownActions(menu), (QStringList{LTranslater::getTranstext(170), LTranslater::getTranstext(317),
                                               LTranslater::getTranstext(913)}));
    QTest::mouseClick(table->rowStrip()->row(1), Qt::RightButton, {}, {10, 10});
    EXPECT_TRUE(shownActions(menu).contains(LTranslater::getTranstext(384)));
    menu->hide();

    // Move to top: the menu's stock first; nothing while a sort is on.
    QList<QStringList> orders;
    QObject::connect(table.get(), &SarvikQuoteTable::sigUpdateOrder, table.get(),
                     [&](RequestEditOptionStockOrderList& order) {
                         QStringList codes;
                         for (const auto& n : order.stock_info) codes.append(n.code + QLatin1Char('.') + n.exchange);
                         orders.append(codes);
                     });
    for (QAction* a : menu->actions())
        if (a->text() == LTranslater::getTranstext(384)) a->trigger();
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders[0].first(), hkCode(2) + QStringLiteral(".HKEX"));
    QTest::mouseClick(table->frozenHeader(), Qt::LeftButton, {}, {10, 5});
    for (QAction* a : menu->actions())
        if (a->text() == LTranslater::getTranstext(384)) a->trigger();
    EXPECT_EQ(orders.size(), 1);
}

// The highlight and the keyboard's current row stay on the clicked stock when a sort answer
// or the channel's own order moves it to another place, and leave when it is gone.
TEST_F(QuoteTableTest, HighlightFollowsTheStockAcrossReorders)
{
    table->slotBlockChanged(hk, hkBlock(centre, 40), true);
    EmbeddedWidget* strip = table->rowStrip();
    QTest::mouseClick(strip->row(1), Qt::LeftButton, {}, {10, 10});
    ASSERT_EQ(PaintWidget::selectedMarketRow, 2);
    const auto highlighted = [&] {
        QString code;
        int exchange = -1;
        strip->currentCode(code, exchange);
        for (int i = 0; i < strip->rowCount(); ++i)
            if (strip->row(i)->isSelectedRow()) return std::make_pair(code, strip->row(i)->code());
        return std::make_pair(code, QString());
    };
    EXPECT_EQ(highlighted(), std::make_pair(hkCode(2), hkCode(2)));

    // A server sort puts three stocks ahead of it.
    SarvikQuoteTableHeader* header = table->scrollingHeader();
    QTest::mouseClick(header, Qt::LeftButton, {}, {header->section(0).rect.center().x(), 5});
    table->SlotReturnSort(sortReply({hkCode(40), hkCode(39), hkCode(38), hkCode(2)}));
    ASSERT_EQ(table->keyList().indexOf(QStringLiteral("HKEX00002")), 3);
    EXPECT_EQ(PaintWidget::selectedMarketRow, 4);
    EXPECT_EQ(highlighted(), std::make_pair(hkCode(2), hkCode(2)));

    // The channel's order of the block (the sort cancelled) brings it back to its own place.
    QTest::mouseClick(table.get(), Qt::LeftButton, {}, {3, 3});
    ASSERT_EQ(table->currentSortColumn(), -1);
    std::vector<Market::Quote::InstrumentKey> natural;
    for (int i = 1; i <= 40; ++i) natural.push_back(Utility::convertKey(hkCode(i), 7));
    table->slotMarketsort(natural);
    ASSERT_EQ(table->keyList().indexOf(QStringLiteral("HKEX00002")), 1);
    EXPECT_EQ(highlighted(), std::make_pair(hkCode(2), hkCode(2)));
    // Down goes on from the stock, not from the row it used to have.
    QTest::keyClick(table.get(), Qt::Key_Down);
    EXPECT_EQ(highlighted(), std::make_pair(hkCode(3), hkCode(3)));
}

// A list shows only the highlights made in it: the row clicked in one block is not marked in
// the next block or the watch list, and a row the pointer left while the keyboard had selected
// it loses the hover colour when the selection moves on.
TEST_F(QuoteTableTest, HighlightsStayWithTheListTheyWereMadeIn)
{
    table->slotBlockChanged(hk, hkBlock(centre, 40), true);
    EmbeddedWidget* strip = table->rowStrip();
    const QColor plain(QStringLiteral("#1D1F24"));
    const auto background = [&](int row) { return strip->row(row)->grab().toImage().pixelColor(1, strip->row(row)->height() / 2); };
    QTest::mouseClick(strip->row(2), Qt::LeftButton, {}, {10, 10});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(table.get()));
    QTest::mouseMove(strip->row(5), {10, 10});
    EXPECT_EQ(background(5), QColor(37, 58, 84)) << "hovered";
    for (int i = 0; i < 3; ++i) QTest::keyClick(table.get(), Qt::Key_Down);
    ASSERT_TRUE(strip->row(5)->isSelectedRow());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(strip->row(5), &leave);
    QTest::keyClick(table.get(), Qt::Key_Down);
    EXPECT_EQ(background(5), plain) << "the pointer left this row";
    QTest::mouseClick(strip->row(2), Qt::LeftButton, {}, {10, 10});
    ASSERT_EQ(PaintWidget::selectedMarketRow, 3);

    table->slotBlockChanged(QStringLiteral("|") + LTranslater::getTranstext(160) + QStringLiteral("|C"),
                            hkBlock(centre, 40, 41), true);
    for (int i = 0; i < strip->rowCount(); ++i) {
        EXPECT_FALSE(strip->row(i)->isSelectedRow()) << i;
        EXPECT_EQ(background(i), plain) << i;
    }
    EXPECT_EQ(strip->currentRow(), -1);
    // Picked there, then the watch list: its rows are plain too.
    QTest::mouseClick(strip->row(5), Qt::LeftButton, {}, {10, 10});
    table->showWatchList(0);
    for (int i = 0; i < strip->rowCount(); ++i) EXPECT_EQ(background(i), plain) << i;
    EXPECT_EQ(PaintWidget::selectedDragRow, -1);
    EXPECT_EQ(PaintWidget::selectedMarketRow, -1);
}

// Qt sends no leave event to a row that moves from under a still pointer: the page laying
// itself out at start-up left the row the pointer had entered marked as hovered elsewhere.
TEST_F(QuoteTableTest, ARowMovedFromUnderTheStillPointerIsNotHovered)
{
    const int rowHeight = table->rowHeightPixels();
    QWidget page;
    page.resize(900, 20 * rowHeight);
    table->setParent(&page);
    struct GiveBack {
        SarvikQuoteTable* table;
        ~GiveBack() { table->setParent(nullptr); }
    } giveBack{table.get()};
    table->setGeometry(0, 10 * rowHeight, 900, 10 * rowHeight);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    table->slotBlockChanged(hk, hkBlock(centre, 40), true);
    EmbeddedWidget* strip = table->rowStrip();
    const auto background = [&](int row) { return strip->row(row)->grab().toImage().pixelColor(1, strip->row(row)->height() / 2); };
    QTest::mouseMove(strip->row(1), {10, 10});
    ASSERT_EQ(background(1), QColor(37, 58, 84)) << "under the pointer";

    table->move(0, 0);  // the page laid out again; the pointer did not move
    QApplication::processEvents();
    EXPECT_EQ(background(1), QColor(QStringLiteral("#1D1F24")));
    EXPECT_FALSE(strip->row(1)->rect().contains(strip->row(1)->mapFromGlobal(QCursor::pos())));
}

TEST_F(QuoteTableTest, KeyboardSelectionScrollsPastTheVisibleRows)
{
    table->slotBlockChanged(hk, hkBlock(centre, 300), true);
    EmbeddedWidget* strip = table->rowStrip();
    const int last = strip->rowCount() - 1;
    QTest::mouseClick(strip->row(last), Qt::LeftButton, {}, {10, 10});
    const int number = strip->row(last)->rowNumber();
    EXPECT_EQ(PaintWidget::selectedMarketRow, number);
    QTest::keyClick(table.get(), Qt::Key_Down);
    EXPECT_EQ(table->verticalScrollBar()->value(), 1);
    EXPECT_EQ(PaintWidget::selectedMarketRow, number + 1);
    // Back up past the top of the view.
    for (int i = 0; i <= last + 1; ++i) QTest::keyClick(table.get(), Qt::Key_Up);
    EXPECT_EQ(table->verticalScrollBar()->value(), 0);
    EXPECT_EQ(PaintWidget::selectedMarketRow, 1);
    QTest::keyClick(table.get(), Qt::Key_Up);  // at the very top nothing moves
    EXPECT_EQ(PaintWidget::selectedMarketRow, 1);
}

} // namespace

namespace {

// The watch list's rows come from the channel's watch-list notification, as the page wires it.
TEST_F(QuoteTableTest, WatchListRowsTakeTheChannelsRecords)
{
    hkBlock(centre, 3);
    MarketChannel channel(&centre);
    QObject::connect(table.get(), &SarvikQuoteTable::sigSelfReq, &channel, &MarketChannel::slotSelfsort);
    QObject::connect(&channel, &MarketChannel::sigOptionQuote, table.get(), &SarvikQuoteTable::slotUpdateSortedOptionQuote);
    channel.slotSetActive(false);
    table->showWatchList(0);
    StockSearch s;
    s.kind = StockSearch::KindInstrument;
    s.code = hkCode(1);
    s.exchange = 7;
    table->slotChaOptionStock(1, {s});
    std::vector<ExtQuote> quotes(1);
    centre.getQuote(Utility::convertKey(hkCode(1), 7), quotes[0]);
    quotes[0].tick.last = 12.5;
    quotes[0].tick.time2 = 9;
    FakeQuoteCentre::onProducerThread([&] { centre.sigWatchList(quotes); });
    QTRY_COMPARE_WITH_TIMEOUT(cell(0, 3), QStringLiteral("12.500"), 5000);
}

} // namespace
