// The positions page driven as the table host and a user drive it: lists from the trading
// channel, the search box, sorting, row clicks, pushed prices on the hand-over grid's tick, the
// price subscription as the list grows and shrinks, and the export read back with openpyxl.

#include "ExportReadBack.h"

#include "AppPositionsValuation.h"
#include "AppPositionsWidget.h"
#include "PositionInfoWidget.h"

#include <SarvikBLL/HandOverTick.h>
#include <SarvikBLL/communication/QuoteDef.h>
#include <ordersystem/Comm/TradeRecords.h>
#include <SarvikChartLib/CustomTable.h>
#include <SarvikChartLib/RefreshPacer.h>
#include <SharedGlobals/LTranslater.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

namespace {

namespace V = AppPositionsValuation;

TradePositionNodeData pos(const QString& code, int exchange, double volume, double cost, double last,
                          const QString& name = QString())
{
    TradePositionNodeData p;
    p.code = code;
    p.name = name.isEmpty() ? code : name;
    p.exchange = exchange;
    p.volume = volume;
    p.volumeInt = static_cast<int>(volume);
    p.sellable = static_cast<int>(std::abs(volume));
    p.sellableVolume = std::abs(volume);
    p.costPrice = cost;
    p.lastPrice = last;
    p.exchangeRate = 1;
    return p;
}

Market::QuoteDef::NewSmallBasic push(const char* code, int exchange, double last)
{
    Market::QuoteDef::NewSmallBasic row;
    row.key.exchange = exchange;
    row.key.setCode(code, std::strlen(code));
    row.last = last;
    return row;
}

// The market data centre as the page sees it: the list it holds subscribed.
struct FakeCentre {
    std::mutex mutex;
    int subscribed = 0; // instruments held for the page
    int subscribeCalls = 0;
    int unsubscribeCalls = 0;
    AppPositionsWidget::Subscriber subscriber()
    {
        return {[this](const std::vector<Market::Quote::InstrumentKey>& keys) {
                    std::lock_guard<std::mutex> lock(mutex);
                    subscribed = static_cast<int>(keys.size());
                    ++subscribeCalls;
                },
                [this] {
                    std::lock_guard<std::mutex> lock(mutex);
                    subscribed = 0;
                    ++unsubscribeCalls;
                }};
    }
};

class AppPositionsPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        page = std::make_unique<AppPositionsWidget>();
        page->setSubscriber(centre.subscriber());
        page->setPositionSource([this] { return source; });
        page->setMessageShower([this](const QString&, const QString& text) { messages << text; });
        page->resize(1200, 500);
        page->show();
    }
    void TearDown() override
    {
        page.reset();
        QCoreApplication::processEvents();
    }
    void answer(const QList<TradePositionNodeData>& list)
    {
        source = list;
        QV::RspInfoField ok{};
        page->slotRespTradePosition(ok);
        page->waitSubscriptions();
    }
    CustomTable* table() { return page->table(); }
    QString cell(int row, int key)
    {
        QTableWidgetItem* item = table()->item(row, page->tableColumnOf(key));
        return item ? item->text() : QString();
    }
    PositionInfoWidget* infoCell(int row, int key)
    {
        return qobject_cast<PositionInfoWidget*>(table()->cellWidget(row, page->tableColumnOf(key)));
    }
    QStringList codesShown()
    {
        QStringList codes;
        for (int r = 0; r < table()->rowCount(); ++r)
            codes << table()->item(r, page->tableColumnOf(0))->data(Qt::UserRole + 1).toString();
        return codes;
    }
    static QList<TradePositionNodeData> many(int n)
    {
        QList<TradePositionNodeData> list;
        for (int i = 0; i < n; ++i) list << pos(QStringLiteral("%1").arg(i + 1, 5, 10, QChar('0')), 7, 100, 10, 11);
        return list;
    }
    bool waitFor(const std::function<bool()>& condition)
    {
        QElapsedTimer t;
        t.start();
        while (!condition()) {
            if (t.elapsed() > 20000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    FakeCentre centre;
    QList<TradePositionNodeData> source;
    QStringList messages;
    std::unique_ptr<AppPositionsWidget> page;
};

TEST_F(AppPositionsPage, ListsEveryPositionWithItsCells)
{
    TradePositionNodeData shortOne = pos(QStringLiteral("00700"), 7, -100, 50, 45, QStringLiteral("腾讯控股"));
    shortOne.profit = 500;
    shortOne.profitRatio = 0.1;
    TradePositionNodeData flat = pos(QStringLiteral("AAPL"), 9, 10, 0, 190);
    TradePositionNodeData noRate = pos(QStringLiteral("600000"), 5, 300, 8, 8);
    noRate.exchangeRate = 0;
    TradePositionNodeData notANumber = pos(QStringLiteral("D05"), 8, 100, 5, std::numeric_limits<double>::quiet_NaN());
    notANumber.profit = std::numeric_limits<double>::infinity();
    answer({shortOne, flat, noRate, notANumber});

    ASSERT_EQ(table()->rowCount(), 4);
    EXPECT_EQ(cell(3, 7), QStringLiteral("0.0000")) << "a price that is not a number counts 0 (4 decimals below 1)";
    EXPECT_EQ(infoCell(3, 4)->text(), QStringLiteral("0.00"));
    for (const TradePositionNodeData& p : page->positionsCopy()) EXPECT_TRUE(std::isfinite(p.profit + p.lastPrice));
    EXPECT_EQ(table()->columnCount(), 11);
    EXPECT_EQ(cell(0, 1), QStringLiteral("腾讯控股"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("-100"));
    EXPECT_EQ(cell(0, 6), QStringLiteral("50.0000"));
    ASSERT_NE(infoCell(0, 4), nullptr);
    EXPECT_EQ(infoCell(0, 4)->text(), QStringLiteral("+500.00"));
    EXPECT_EQ(infoCell(0, 5)->text(), QStringLiteral("+10.00%"));
    EXPECT_NE(infoCell(0, 4)->textColor(), PositionInfoWidget::neutralColor());
    EXPECT_EQ(infoCell(1, 4)->textColor(), PositionInfoWidget::neutralColor()) << "a profit of 0 is neutral";
    EXPECT_EQ(infoCell(1, 5)->text(), QStringLiteral("--")) << "a cost price of 0 has no ratio";
    for (int r = 0; r < 4; ++r) EXPECT_EQ(cell(r, 9), QStringLiteral("--")) << "one missing rate blanks every weight";
}

TEST_F(AppPositionsPage, ShowClearAndTheSearchBoxChooseTheRows)
{
    const QList<TradePositionNodeData> list{pos(QStringLiteral("AAPL"), 9, 10, 150, 190),
                                            pos(QStringLiteral("00700"), 7, 0, 300, 310),
                                            pos(QStringLiteral("MSFT"), 9, 5, 300, 310, QStringLiteral("Apple fan"))};
    answer(list);
    EXPECT_EQ(codesShown(), (QStringList{"AAPL", "00700", "MSFT"})) << "ShowClear on: quantity 0 is listed";

    struct Search {
        const char* typed;
        QStringList shown;
    };
    const Search searches[] = {{"aa", {"AAPL"}}, {"   ", {"AAPL", "00700", "MSFT"}}, {"7", {"00700"}},
                               {"zz", {}}, {"", {"AAPL", "00700", "MSFT"}}};
    for (const Search& s : searches) {
        page->searchEdit()->setText(QString::fromLatin1(s.typed));
        EXPECT_EQ(codesShown(), s.shown) << s.typed;
    }
    EXPECT_EQ(page->searchEdit()->placeholderText(), LTranslater::getTranstext(479));

    page->m_bShowClear = false;
    answer(list);
    EXPECT_EQ(codesShown(), (QStringList{"AAPL", "MSFT"}));
    EXPECT_EQ(page->positionsCopy().size(), 2) << "left out of the list itself, so neither searched nor exported";
}

TEST_F(AppPositionsPage, HeaderClicksSortTheListAndAMovedColumnKeepsItsCells)
{
    answer({pos(QStringLiteral("B"), 7, 2.5, 1, 1), pos(QStringLiteral("A"), 7, 10, 1, 1),
            pos(QStringLiteral("C"), 7, 2.25, 1, 1)});
    EXPECT_EQ(codesShown(), (QStringList{"B", "A", "C"})) << "the channel's order until a sort";
    QHeaderView* header = table()->horizontalHeader();
    const int qtyColumn = page->tableColumnOf(2);
    header->setSortIndicator(qtyColumn, Qt::AscendingOrder);
    emit header->sectionClicked(qtyColumn);
    EXPECT_EQ(codesShown(), (QStringList{"C", "B", "A"})) << "fractional quantities compare as such";
    header->setSortIndicator(qtyColumn, Qt::DescendingOrder);
    emit header->sectionClicked(qtyColumn);
    EXPECT_EQ(codesShown(), (QStringList{"A", "B", "C"}));

    header->moveSection(header->visualIndex(page->tableColumnOf(1)), 10);
    answer(source);
    EXPECT_EQ(cell(0, 1), QStringLiteral("A")) << "cells follow their column wherever it stands";
}

TEST_F(AppPositionsPage, ARowClickAnnouncesItsStockOnceWithQuantityAndCost)
{
    answer({pos(QStringLiteral("00700"), 7, 200, 300, 310), pos(QStringLiteral("00005"), 7, 400, 60, 61)});
    QList<StockSearch> announced;
    QObject::connect(page.get(), &AppPositionsWidget::sigPositionDoubleClick,
                     [&](StockSearch& s) { announced << s; });
    for (int i = 0; i < 2; ++i) emit table()->itemClicked(table()->item(0, page->tableColumnOf(2)));
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced[0].code, QStringLiteral("00700"));
    EXPECT_EQ(announced[0].exchange, 7);
    EXPECT_EQ(announced[0].tradingUnit, 200);
    EXPECT_DOUBLE_EQ(announced[0].lastPrice, 300);
    EXPECT_EQ(announced[0].kind, 1);
    EXPECT_EQ(announced[0].target, 0);
    EXPECT_EQ(announced[0].command, 4);
    page->clearSelectState();
    emit table()->itemClicked(table()->item(0, 0));
    EXPECT_EQ(announced.size(), 2) << "after clearing the selection the same row announces again";
}

// The profit cells are made for the rows in view; the others get theirs as they scroll in,
// with the values of that moment, not those of the last refill.
TEST_F(AppPositionsPage, RowsOutOfViewGetTheirProfitCellsWithTodaysValues)
{
    page->resize(1200, 260);
    QCoreApplication::processEvents();
    QList<TradePositionNodeData> list;
    for (int i = 0; i < 40; ++i) list << pos(QStringLiteral("%1").arg(i + 1, 5, 10, QChar('0')), 7, 100, 10, 10);
    answer(list);
    ASSERT_EQ(table()->rowCount(), 40);
    const int lastInView = table()->rowAt(table()->viewport()->height() - 1);
    ASSERT_GT(lastInView, 0);
    ASSERT_LT(lastInView, 39);
    for (int r = 0; r <= lastInView; ++r) EXPECT_NE(infoCell(r, 4), nullptr) << r;
    EXPECT_EQ(infoCell(39, 4), nullptr);

    const QString lastCode = table()->item(39, page->tableColumnOf(0))->data(Qt::UserRole + 1).toString();
    std::vector<Market::QuoteDef::NewSmallBasic> rows{push(lastCode.toLatin1().constData(), 7, 12)};
    page->recePushPositionData(rows);
    page->onRefreshTimeout();
    table()->scrollToBottom();
    ASSERT_NE(infoCell(39, 4), nullptr);
    EXPECT_EQ(infoCell(39, 4)->text(), QStringLiteral("+200.00"));
    EXPECT_EQ(infoCell(39, 5)->text(), QStringLiteral("+20.00%"));
}

TEST_F(AppPositionsPage, PushedPricesShowOnTheNextTickWithTheTotals)
{
    answer({pos(QStringLiteral("00700"), 7, 200, 10, 10), pos(QStringLiteral("AAPL"), 10, 10, 100, 100)});
    QSignalSpy totals(page.get(), &AppPositionsWidget::sigSendPosiTotalAsset);
    page->onRefreshTimeout();
    EXPECT_EQ(totals.count(), 0) << "a new list alone sends no totals";

    std::vector<Market::QuoteDef::NewSmallBasic> rows{
        push("00700", 7, 10.5), push("00700", 7, 11), push("NOTHELD", 7, 99),
        push("AAPL", 10, std::numeric_limits<double>::quiet_NaN())};
    page->recePushPositionData(rows);
    page->onRefreshTimeout();
    ASSERT_EQ(totals.count(), 1);
    EXPECT_DOUBLE_EQ(totals[0][0].toDouble(), 2200) << "hk";
    EXPECT_DOUBLE_EQ(totals[0][1].toDouble(), 1000) << "us: a price that is not a number changes nothing";
    EXPECT_EQ(cell(0, 7), QStringLiteral("11.000")) << "the later of two pushes";
    EXPECT_EQ(cell(0, 8), QStringLiteral("2200.00"));
    EXPECT_EQ(infoCell(0, 4)->text(), QStringLiteral("+200.00"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("200")) << "quantities stay until the next list";

    page->onRefreshTimeout();
    EXPECT_EQ(totals.count(), 1) << "no change, no tick work";

    page->hide();
    rows = {push("00700", 7, 12)};
    page->recePushPositionData(rows);
    page->onRefreshTimeout();
    EXPECT_EQ(totals.count(), 2) << "a hidden page still values and sends totals";
    EXPECT_EQ(cell(0, 7), QStringLiteral("11.000")) << "but leaves the table alone";
}

// A stream of pushes of one stock, and a panel beside the table refreshed by the pushes through
// a pacer (the watch list, a ticket's header): the row's price changes every tick or two, and
// each time in the tick the other view refreshes in, not on a phase of the page's own timer, so
// the screen never shows two prices of the stock for longer than a frame.
TEST_F(AppPositionsPage, PushedPricesShowInTheHandOverTickOfTheOtherViews)
{
    answer({pos(QStringLiteral("00700"), 7, 200, 10, 10)});
    page->setTradeLogin(true);
    const int interval = AppPositionsWidget::kPushTickMs;
    std::vector<qint64> rowChanges, otherView;
    const int priceColumn = page->tableColumnOf(7);
    QObject::connect(table(), &QTableWidget::itemChanged, page.get(), [&](QTableWidgetItem* item) {
        if (item->column() == priceColumn) rowChanges.push_back(HandOverTick::nowMs());
    });
    RefreshPacer beside([&] { otherView.push_back(HandOverTick::nowMs()); }, page.get(), interval);
    double price = 10;
    const qint64 from = HandOverTick::nowMs();
    const qint64 until = from + 16 * interval;
    while (HandOverTick::nowMs() < until) {
        price += 0.01;
        std::vector<Market::QuoteDef::NewSmallBasic> rows{push("00700", 7, price)};
        page->recePushPositionData(rows);
        beside.request();
        const qint64 next = HandOverTick::nowMs() + 15;
        while (HandOverTick::nowMs() < next) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    page->setTradeLogin(false);
    // The first ticks are the pacer's settling in (its first refresh goes at once).
    const qint64 settled = from + 3 * interval;
    int compared = 0;
    for (qint64 t : rowChanges) {
        if (t < settled) continue;
        const bool near = std::any_of(otherView.begin(), otherView.end(), [t](qint64 o) { return std::abs(o - t) <= 20; });
        EXPECT_TRUE(near) << "the row took a push at " << t - from << " ms, the other view on none of its ticks";
        ++compared;
    }
    EXPECT_GE(compared, 6) << "the row's price fell behind the pushes";
}

TEST_F(AppPositionsPage, TheSubscriptionFollowsTheListSize)
{
    QSignalSpy polls(page.get(), &AppPositionsWidget::sigSendResqAsset);
    answer(many(50));
    EXPECT_EQ(centre.subscribed, 50);
    EXPECT_FALSE(page->isPolling());

    answer(many(51));
    EXPECT_EQ(centre.subscribed, 0) << "a list too long to push ends the earlier subscription";
    EXPECT_TRUE(page->isPolling());
    page->onRefreshTimeout();
    EXPECT_EQ(polls.count(), 1);

    answer(many(20));
    EXPECT_EQ(centre.subscribed, 20);
    EXPECT_FALSE(page->isPolling());

    answer(many(60));
    page->clearTableData();
    page->clearData();
    page->waitSubscriptions();
    EXPECT_EQ(centre.subscribed, 0);
    EXPECT_EQ(centre.unsubscribeCalls, 2) << "ended once each time it stopped being wanted";

    answer(many(5));
    page->clearTableData();
    page->waitSubscriptions();
    EXPECT_EQ(centre.subscribed, 0) << "logout ends a small list's subscription too";
    EXPECT_EQ(table()->rowCount(), 5) << "rows stay until clearData";
}

// The list is asked again after each order report: the same positions keep their rows and cell
// widgets, which take the new figures, and the centre is asked to push them once.
TEST_F(AppPositionsPage, AnAnswerListingTheSameRowsKeepsTheirCellsAndSubscribesOnce)
{
    TradePositionNodeData a = pos(QStringLiteral("00700"), 7, 200, 10, 11), b = pos(QStringLiteral("AAPL"), 10, 10, 100, 90);
    answer({a, b});
    ASSERT_EQ(table()->rowCount(), 2);
    PositionInfoWidget* const profitA = infoCell(0, 4);
    PositionInfoWidget* const ratioB = infoCell(1, 5);
    ASSERT_TRUE(profitA && ratioB);
    const QColor fallen = ratioB->textColor();
    EXPECT_EQ(profitA->text(), QStringLiteral("+200.00"));
    EXPECT_EQ(centre.subscribeCalls, 1);

    a.volume = 300;
    a.volumeInt = 300;
    a.sellable = 300;
    b.lastPrice = 110; // from a loss to a profit
    answer({a, b});
    EXPECT_EQ(infoCell(0, 4), profitA) << "the same rows keep their cells";
    EXPECT_EQ(infoCell(1, 5), ratioB);
    EXPECT_EQ(cell(0, 2), QStringLiteral("300"));
    EXPECT_EQ(profitA->text(), QStringLiteral("+300.00"));
    EXPECT_EQ(ratioB->text(), QStringLiteral("+10.00%"));
    EXPECT_NE(ratioB->textColor(), fallen) << "a cell's colour follows its sign";
    EXPECT_EQ(cell(1, 7), QStringLiteral("110.000"));
    EXPECT_EQ(table()->item(0, page->tableColumnOf(0))->data(Qt::UserRole).value<TradePositionNodeData>().volume, 300);
    EXPECT_EQ(centre.subscribeCalls, 1) << "the same instruments are not subscribed again";

    const TradePositionNodeData c = pos(QStringLiteral("00005"), 7, 400, 60, 61);
    answer({a, c, b});
    EXPECT_EQ(codesShown(), (QStringList{QStringLiteral("00700"), QStringLiteral("00005"), QStringLiteral("AAPL")}));
    EXPECT_EQ(cell(1, 2), QStringLiteral("400"));
    ASSERT_NE(infoCell(1, 4), nullptr);
    EXPECT_EQ(infoCell(1, 4)->text(), QStringLiteral("+400.00"));
    EXPECT_EQ(infoCell(2, 5)->text(), QStringLiteral("+10.00%"));
    EXPECT_EQ(centre.subscribeCalls, 2) << "another set is";

    page->setTradeLogin(true);
    page->onQuoteResubscribed(); // the quote link came back
    answer({a, c, b});
    EXPECT_EQ(centre.subscribeCalls, 3) << "and so is the same set once the link came back";
    answer({a, c, b});
    EXPECT_EQ(centre.subscribeCalls, 3);
    page->setTradeLogin(false);
}

TEST_F(AppPositionsPage, TheTickRunsOnlyWhileLoggedIn)
{
    page->setTradeLogin(true);
    EXPECT_TRUE(page->refreshTimer().isActive());
    answer(many(51));
    EXPECT_EQ(page->refreshTimer().interval(), 5000);
    EXPECT_TRUE(page->refreshTimer().isActive());
    answer(many(3));
    EXPECT_EQ(page->refreshTimer().interval(), AppPositionsWidget::kPushTickMs);
    page->setTradeLogin(false);
    EXPECT_FALSE(page->refreshTimer().isActive());
}

TEST_F(AppPositionsPage, ExportWritesEveryPositionAsTextsInDesignOrder)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/持仓 导出");
    ASSERT_TRUE(QDir().mkpath(dir));
    page->setDirectoryChooser([&] { return dir; });

    page->exportButton()->click();
    EXPECT_EQ(messages, QStringList{LTranslater::getTranstext(1044)}) << "nothing to export";
    messages.clear();

    TradePositionNodeData a = pos(QStringLiteral("00700"), 7, 200, 10, 11, QStringLiteral("腾讯控股"));
    a.profit = 200;
    a.profitRatio = 0.1;
    a.marketValue = 2200;
    a.share = 0.5;
    TradePositionNodeData b = pos(QStringLiteral("=HYPERLINK(\"x\")"), 9, 3, 0, 5, QStringLiteral("+名"));
    b.specialFlag = true;
    b.volume = 3.125;
    answer({a, b});
    QHeaderView* header = table()->horizontalHeader();
    header->moveSection(header->visualIndex(page->tableColumnOf(1)), 10);
    page->searchEdit()->setText(QStringLiteral("700")); // hides b on screen, not in the file
    ASSERT_EQ(table()->rowCount(), 1);

    page->exportButton()->click();
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages, QStringList{LTranslater::getTranstext(866)});
    const QStringList files = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].endsWith(QStringLiteral("_position.xlsx"))) << files[0].toStdString();

    const ReadBackSheet s = readBack(dir + QLatin1Char('/') + files[0]);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.sheets, QStringList{QStringLiteral("Sheet1")});
    EXPECT_EQ(s.rowCount(), 3);
    EXPECT_EQ(s.columns, 11);
    EXPECT_EQ(s.text(1, 2), LTranslater::getTranstext(372)) << "design order, whatever the table shows";
    // The weight of the list as valued on arrival: 2200 of 2200 + 3.125 x 5.
    const QStringList rowA{"00700.HK", "腾讯控股", "200", "200", "200.00", "+10.00%", "10.0000", "11.000", "2200.00",
                           "99.29%"};
    for (int c = 0; c < rowA.size(); ++c) {
        EXPECT_EQ(s.type(2, c + 1), QStringLiteral("str")) << c;
        EXPECT_EQ(s.text(2, c + 1), rowA[c]) << c;
    }
    EXPECT_EQ(s.text(3, 1), QStringLiteral("=HYPERLINK(\"x\").US")) << "a formula-like text stays text";
    EXPECT_EQ(s.text(3, 2), QStringLiteral("+名"));
    EXPECT_EQ(s.text(3, 3), QStringLiteral("3.1250"));
}

// A price pushed since the last tick is written with the value it makes, not beside the old one.
TEST_F(AppPositionsPage, AnExportBetweenTicksValuesEachRowAtThePriceItWrites)
{
    QTemporaryDir tmp;
    page->setDirectoryChooser([&] { return tmp.path(); });
    answer({pos(QStringLiteral("00700"), 7, 200, 10, 11, QStringLiteral("A")),
            pos(QStringLiteral("00005"), 7, 100, 10, 10, QStringLiteral("B"))});
    std::vector<Market::QuoteDef::NewSmallBasic> rows{push("00700", 7, 12.5)};
    page->recePushPositionData(rows); // no tick before the export
    page->exportButton()->click();
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
    const QStringList files = QDir(tmp.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const ReadBackSheet s = readBack(tmp.path() + QLatin1Char('/') + files[0]);
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(s.rowCount(), 3);
    const int r = s.text(2, 1) == QLatin1String("00700.HK") ? 2 : 3;
    EXPECT_EQ(s.text(r, 8), QStringLiteral("12.500"));
    EXPECT_EQ(s.text(r, 9), QStringLiteral("2500.00")) << "price x quantity";
    EXPECT_EQ(s.text(r, 5), QStringLiteral("500.00"));
    EXPECT_EQ(s.text(r, 10), QStringLiteral("71.43%")) << "2500 of 3500";
}

TEST_F(AppPositionsPage, AFailedExportSaysSoAndLeavesNoFile)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/later gone");
    page->setDirectoryChooser([&] { return dir; }); // never made
    answer({pos(QStringLiteral("00700"), 7, 200, 10, 11)});
    page->exportButton()->click();
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages, QStringList{LTranslater::getTranstext(9120)});
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    messages.clear();
    page->setDirectoryChooser([] { return QString(); });
    page->exportButton()->click();
    QTest::qWait(50);
    EXPECT_TRUE(messages.isEmpty()) << "a cancelled dialog shows nothing";
}

TEST_F(AppPositionsPage, AnExportFinishingAfterThePageIsGoneReachesNothing)
{
    QTemporaryDir tmp;
    page->setDirectoryChooser([&] { return tmp.path(); });
    answer(many(40));
    page->exportButton()->click();
    page.reset(); // the job may still run; its report must not reach the destroyed page
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
