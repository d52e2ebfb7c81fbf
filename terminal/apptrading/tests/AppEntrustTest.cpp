#include "EntrustTestSupport.h"

#include "AppConditionWidget.h"
#include "ChgPriceView.h"
#include "LineTip.h"
#include "ModifyWidget.h"
#include "ModifyWindows.h"
#include "MyCellWidget.h"
#include "OperateButtons.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/QuoteInstrumentInfo.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/communication/QuoteDef.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikChartLib/CustomTable.h>
#include <SarvikChartLib/OptionMenu.h>
#include <SarvikChartLib/PRadioButton.h>
#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QPointer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>

namespace entrustpagetest {

using namespace entrusttest;

QString t(int n) { return LTranslater::getTranstext(n); }

class EntrustPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        userIni();
        setIni(QStringLiteral("HeaderOrder/AppEntrustWidget"), QVariant());
        setIni(QStringLiteral("HeaderWidth/AppEntrustWidget"), QVariant());
        OMSTradeChannelProbe::setOrders({});
        OMSTradeChannelProbe::setDeals({});
        LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
        make();
    }
    void TearDown() override
    {
        page.reset();
        LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
        drain();
    }
    void make()
    {
        page = std::make_unique<AppEntrustWidget>();
        page->setPromptHook([this](const AppEntrustWidget::Prompt& p) {
            prompts.push_back(p);
            return answer;
        });
        page->setNoticeHook([this](int code, const QString& title, const QString& text) {
            notices.push_back({code, title, text});
        });
        page->resize(1400, 700);
        page->show();
        page->setTradeLogin(true);
    }
    void load(const QList<TradeEntrustNodeData>& orders, const QList<TradeOverInfoData>& deals = {})
    {
        OMSTradeChannelProbe::setOrders(orders);
        OMSTradeChannelProbe::setDeals(deals);
        emit OMSTradeChannel::getInstance()->sigRespEntrustList(QV::RspInfoField{});
        emit OMSTradeChannel::getInstance()->sigRespTradeList(QV::RspInfoField{});
        drain();
    }
    CustomTable* table() const { return page->entrustTable(); }
    QString cell(int row, int key) const
    {
        QTableWidgetItem* it = table()->item(row, page->entrustColumn(key));
        return it ? it->text() : QStringLiteral("<none>");
    }
    MyCellWidget* label(int row, int key) const
    {
        return qobject_cast<MyCellWidget*>(table()->cellWidget(row, page->entrustColumn(key)));
    }
    QStringList shownIds() const
    {
        QStringList ids;
        for (int r = 0; r < table()->rowCount(); ++r) ids << cell(r, AppEntrustWidget::KeyOrderId);
        return ids;
    }
    void doubleClick(int row)
    {
        const QPoint at = table()->visualItemRect(table()->item(row, 1)).center();
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, at);
    }
    void clickFilter(int i) { QTest::mousePress(page->filterButtons().at(i), Qt::LeftButton); }
    QPushButton* plusOf(ChgPriceView* editor) const
    {
        for (QPushButton* b : editor->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("+")) return b;
        return nullptr;
    }

    std::unique_ptr<AppEntrustWidget> page;
    std::vector<AppEntrustWidget::Prompt> prompts;
    std::vector<Notice> notices;
    int answer = 1;
};

TEST_F(EntrustPage, RowsFollowStatusMarketAndOrderType)
{
    const struct {
        int status, exchange, orderType;
        const char* typeText; // "69"/"74": the market-price texts
        bool editor, buttons, changeEnabled, mark;
        const char* style;
    } cases[] = {
        {1, 7, 2, "", true, true, true, false, "stateCange"},     {2, 9, 2, "", true, true, true, false, "stateCange"},
        {3, 7, 2, "", true, true, true, false, "stateCange"},     {4, 7, 2, "", false, false, false, false, "stateOver"},
        {5, 7, 2, "", false, false, false, false, "normal"},      {6, 7, 2, "", false, false, false, false, "normal"},
        {7, 7, 2, "", false, false, false, true, "normal"},       {8, 7, 2, "", false, false, false, false, "normal"},
        {9, 7, 2, "", false, false, false, false, "normal"},      {2, 5, 2, "", false, true, false, false, "stateCange"},
        {2, 6, 2, "", false, true, false, false, "stateCange"},   {2, 9, 1, "", false, true, false, false, "stateCange"},
        {0, 7, 2, "", false, false, false, false, "normal"},      {42, 7, 2, "", false, false, false, false, "normal"},
        {4, 7, 2, "74", false, false, false, false, "stateOver"},
        // A market the terminal does not list: no steps to take, so no editor and no window.
        {2, 0, 2, "", false, true, false, false, "stateCange"},
    };
    QList<TradeEntrustNodeData> orders;
    int n = 0;
    for (const auto& c : cases) {
        auto d = order(QString::number(1000 + n), c.status, c.exchange, 100 - n);
        d.orderType = c.orderType;
        if (*c.typeText) d.orderTypeText = t(QString::fromLatin1(c.typeText).toInt());
        orders << d;
        ++n;
    }
    load(orders);
    ASSERT_EQ(table()->rowCount(), n);
    for (int i = 0; i < n; ++i) {
        const auto& c = cases[i];
        const int row = page->rowOfOrder(QString::number(1000 + i));
        ASSERT_GE(row, 0) << i;
        EXPECT_EQ(page->editorAt(row) != nullptr, c.editor) << "case " << i;
        OperateButtons* b = page->buttonsAt(row);
        EXPECT_EQ(b != nullptr, c.buttons) << "case " << i;
        if (b) EXPECT_EQ(b->changeButton()->isEnabled(), c.changeEnabled) << "case " << i;
        EXPECT_EQ(label(row, AppEntrustWidget::KeyStatus)->isTipShown(), c.mark) << "case " << i;
        EXPECT_EQ(label(row, AppEntrustWidget::KeyStatus)->colorProperty(), QLatin1String(c.style)) << "case " << i;
        if (!c.editor) EXPECT_FALSE(cell(row, AppEntrustWidget::KeyPrice).isEmpty()) << "case " << i;
    }
    EXPECT_EQ(cell(page->rowOfOrder(QStringLiteral("1014")), AppEntrustWidget::KeyPrice), t(492));
    EXPECT_EQ(cell(page->rowOfOrder(QStringLiteral("1003")), AppEntrustWidget::KeyPrice), QStringLiteral("300.200"));
    EXPECT_EQ(cell(page->rowOfOrder(QStringLiteral("1015")), AppEntrustWidget::KeyPrice), QStringLiteral("300.20"));
}

TEST_F(EntrustPage, BadRecordsShowPlainAndSafely)
{
    auto markup = order(QStringLiteral("1"), 6);
    markup.statusText = QStringLiteral("<img src=x><b>Rejected</b>");
    markup.statusInfo = QStringLiteral("<a href='http://x'>click</a>");
    auto longText = order(QStringLiteral("2"), 6, 7, 1);
    longText.statusInfo = QString(200, QLatin1Char('W'));
    auto empty = order(QStringLiteral("3"), 6, 7, 2);
    empty.statusText.clear();
    auto fractional = order(QStringLiteral("4"), 4, 9, 3);
    fractional.volume = 0.25;
    fractional.tradedVolume = 0.125;
    fractional.fractional = true;
    auto huge = order(QStringLiteral("5"), 4, 7, 4);
    huge.volume = 3e9;
    huge.price = std::numeric_limits<double>::quiet_NaN();
    auto negative = order(QStringLiteral("6"), 2, 7, 5);
    negative.volume = -5;
    load({markup, longText, empty, fractional, huge, negative, markup});

    EXPECT_EQ(table()->rowCount(), 6); // the duplicate id gives one row
    const int m = page->rowOfOrder(QStringLiteral("1"));
    EXPECT_EQ(label(m, AppEntrustWidget::KeyStatus)->textFormat(), Qt::PlainText);
    EXPECT_EQ(cell(m, AppEntrustWidget::KeyInfo), markup.statusInfo);
    EXPECT_FALSE(table()->item(m, page->entrustColumn(AppEntrustWidget::KeyInfo))->toolTip().contains(QLatin1String("<a")));
    EXPECT_EQ(cell(page->rowOfOrder(QStringLiteral("2")), AppEntrustWidget::KeyInfo).size(), 200);
    EXPECT_EQ(cell(page->rowOfOrder(QStringLiteral("4")), AppEntrustWidget::KeyVolume), QStringLiteral("0.2500"));
    EXPECT_EQ(cell(page->rowOfOrder(QStringLiteral("4")), AppEntrustWidget::KeyFilled), QStringLiteral("0.1250"));
    EXPECT_EQ(cell(page->rowOfOrder(QStringLiteral("5")), AppEntrustWidget::KeyVolume), QStringLiteral("3000000000"));

    // A push of a duplicate and of an order the page never saw.
    auto again = markup;
    again.statusText = QStringLiteral("again");
    page->slotRespEntrustRtn(again);
    page->slotRespEntrustRtn(order(QStringLiteral("77"), 2, 7, 50));
    page->slotRespEntrustRtn(order(QStringLiteral("77"), 2, 7, 50));
    EXPECT_EQ(table()->rowCount(), 7);
    EXPECT_EQ(label(page->rowOfOrder(QStringLiteral("1")), AppEntrustWidget::KeyStatus)->text(), QStringLiteral("again"));
    EXPECT_EQ(page->rowOfOrder(QStringLiteral("77")), 0); // newest order time first
}

TEST_F(EntrustPage, FiltersSearchAndSorting)
{
    QList<TradeEntrustNodeData> orders;
    const int statuses[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 4, 5, 2};
    for (int i = 0; i < 12; ++i) {
        auto d = order(QString::number(10 + i), statuses[i], i % 3 == 0 ? 9 : 7, i);
        d.price = 100 + (i * 7) % 12;
        orders << d;
    }
    load(orders);
    // Newest order time first without a sort column.
    EXPECT_EQ(shownIds().first(), QStringLiteral("21"));
    EXPECT_EQ(shownIds().last(), QStringLiteral("10"));

    const struct {
        int filter, rows;
        bool fillTimeHidden;
    } filters[] = {{1, 6, true}, {2, 2, false}, {3, 2, true}, {0, 12, false}};
    for (const auto& f : filters) {
        clickFilter(f.filter);
        EXPECT_EQ(page->filterType(), f.filter);
        EXPECT_EQ(table()->rowCount(), f.rows) << f.filter;
        EXPECT_EQ(table()->isColumnHidden(page->entrustColumn(AppEntrustWidget::KeyFillTime)), f.fillTimeHidden)
            << f.filter;
        EXPECT_TRUE(page->filterButtons().at(f.filter)->IsClicked());
    }

    // Search: trimmed, upper-cased, then matched case-sensitively; debounced.
    QTest::keyClicks(page->searchEdit(), QStringLiteral(" aapl "));
    EXPECT_TRUE(page->searchTimer()->isActive());
    EXPECT_EQ(page->shownRowCount(), 12);
    page->searchTimer()->stop();
    page->slotHandleDebouncedInput();
    EXPECT_EQ(page->shownRowCount(), 4);
    for (int r = 0; r < table()->rowCount(); ++r)
        EXPECT_EQ(table()->isRowHidden(r), page->recordAt(r).code != QLatin1String("AAPL")) << r;
    // A push keeps the search: a new order that does not match stays out of sight.
    page->slotRespEntrustRtn(order(QStringLiteral("99"), 2, 7, 40));
    EXPECT_EQ(page->shownRowCount(), 4);
    page->searchEdit()->clear();
    page->searchTimer()->stop();
    page->slotHandleDebouncedInput();
    EXPECT_EQ(page->shownRowCount(), 13);

    // A header click sorts by that column; a second reverses.
    QHeaderView* header = table()->horizontalHeader();
    const int priceColumn = page->entrustColumn(AppEntrustWidget::KeyPrice);
    const QPoint at(header->sectionViewportPosition(priceColumn) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    auto prices = [&] {
        QList<double> p;
        for (int r = 0; r < table()->rowCount(); ++r) p << page->recordAt(r).price;
        return p;
    };
    QList<double> first = prices();
    EXPECT_TRUE(std::is_sorted(first.begin(), first.end()) || std::is_sorted(first.rbegin(), first.rend()));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    QList<double> second = prices();
    std::reverse(second.begin(), second.end());
    EXPECT_EQ(QList<double>(first), second);
    // Every row still finds itself through the index after the refills.
    for (int r = 0; r < table()->rowCount(); ++r) EXPECT_EQ(page->rowOfOrder(page->recordAt(r).orderId), r);
}

TEST_F(EntrustPage, PushesRewriteInPlaceLeaveTheFilterOrQueueOnce)
{
    load({order(QStringLiteral("1"), 2, 7, 1), order(QStringLiteral("2"), 2, 7, 2), order(QStringLiteral("3"), 4, 7, 3)});
    clickFilter(1);
    ASSERT_EQ(shownIds(), QStringList({QStringLiteral("2"), QStringLiteral("1")}));
    // NEW -> FILLED under "working": the row goes.
    auto filled = order(QStringLiteral("2"), 4, 7, 2);
    OMSTradeChannelProbe::setOrders({order(QStringLiteral("1"), 2, 7, 1), filled, order(QStringLiteral("3"), 4, 7, 3)});
    page->slotRespEntrustRtn(filled);
    EXPECT_EQ(shownIds(), QStringList({QStringLiteral("1")}));
    // Under "all" the same kind of push rewrites the row in place.
    clickFilter(0);
    ASSERT_EQ(table()->rowCount(), 3);
    auto partial = order(QStringLiteral("1"), 3, 7, 1);
    partial.tradedVolume = 40;
    partial.statusText = QStringLiteral("partly");
    page->slotRespEntrustRtn(partial);
    EXPECT_EQ(table()->rowCount(), 3);
    const int row = page->rowOfOrder(QStringLiteral("1"));
    EXPECT_EQ(cell(row, AppEntrustWidget::KeyFilled), QStringLiteral("40"));
    EXPECT_EQ(label(row, AppEntrustWidget::KeyStatus)->text(), QStringLiteral("partly"));
    // A new order lands at its sorted place (newest first).
    auto fresh = order(QStringLiteral("9"), 2, 7, 2);
    fresh.insertTime = fresh.insertTime.addSecs(30);
    page->slotRespEntrustRtn(fresh);
    EXPECT_EQ(shownIds(), QStringList({QStringLiteral("3"), QStringLiteral("9"), QStringLiteral("2"), QStringLiteral("1")}));
    for (int r = 0; r < table()->rowCount(); ++r) EXPECT_EQ(page->rowOfOrder(page->recordAt(r).orderId), r);
    // Hidden: nothing changes until the page is opened again.
    page->hide();
    page->slotRespEntrustRtn(order(QStringLiteral("10"), 2, 7, 60));
    EXPECT_EQ(table()->rowCount(), 4);
}

// A row's numbers read in one form however the row was written: filled with the list, rewritten
// by a pushed change, or rewritten by a reload of the list, each column in the form the list's
// first fill gives the same record.
TEST_F(EntrustPage, ARowsNumbersReadAlikeFilledPushedAndReloaded)
{
    const int keys[] = {AppEntrustWidget::KeyPrice, AppEntrustWidget::KeyVolume, AppEntrustWidget::KeyFilled,
                        AppEntrustWidget::KeyAverage, AppEntrustWidget::KeyAmount};
    const auto texts = [&] {
        QStringList l;
        for (int key : keys) l << cell(0, key);
        return l.join(QLatin1String(" | ")).toStdString();
    };
    // A mainland order (its price as text) before and after its change, a large Hong Kong order
    // and a fractional US one.
    auto mainland = order(QStringLiteral("M"), 2, 5);
    mainland.code = QStringLiteral("600000");
    mainland.price = 5.53;
    auto mainlandFilled = mainland;
    mainlandFilled.status = 4;
    mainlandFilled.tradedVolume = 100;
    mainlandFilled.averagePrice = 5.53;
    mainlandFilled.tradedAmount = 553;
    auto large = order(QStringLiteral("L"), 2, 7);
    large.volume = 2000000;
    auto largePartly = large;
    largePartly.status = 3;
    largePartly.tradedVolume = 1500000;
    largePartly.averagePrice = 300.2;
    largePartly.tradedAmount = 450300000;
    auto us = order(QStringLiteral("U"), 2, 9);
    us.volume = 0.25;
    us.fractional = true;
    auto usChanged = us;
    usChanged.price = 180.5;
    const struct {
        TradeEntrustNodeData before, after;
        // The filled quantity's and the amount's texts of `after`, as the first fill shows them.
        const char *filled, *amount;
    } cases[] = {{mainland, mainland, "0", "0.00"}, {mainland, mainlandFilled, "100", "553.00"},
                 {large, largePartly, "1500000", "450300000.00"}, {us, usChanged, "0.0000", "0.00"}};
    for (const auto& c : cases) {
        const std::string name = c.after.orderId.toStdString() + " status " + std::to_string(c.after.status);
        make();
        load({c.after});
        const std::string filled = texts();
        EXPECT_EQ(cell(0, AppEntrustWidget::KeyFilled), QLatin1String(c.filled)) << name;
        EXPECT_EQ(cell(0, AppEntrustWidget::KeyAmount), QLatin1String(c.amount)) << name;

        make();
        load({c.before});
        OMSTradeChannelProbe::setOrders({c.after});
        page->slotRespEntrustRtn(c.after);
        drain();
        EXPECT_EQ(texts(), filled) << name << ": pushed";

        emit OMSTradeChannel::getInstance()->sigRespEntrustList(QV::RspInfoField{});
        drain();
        EXPECT_EQ(texts(), filled) << name << ": reloaded";
    }
}

// A pushed order new to the page takes one row at its sorted place under every filter that
// admits it, the lists and row index follow, and nothing else is rebuilt: the other rows keep
// their widgets and the page makes no pass over the day.
TEST_F(EntrustPage, APushedNewOrderTakesOneRowAtItsPlace)
{
    const struct {
        int filter, sortClicks, status;
        const char* search;
        bool shown, visible;
    } cases[] = {
        {0, 0, 2, "", true, true},  {1, 0, 2, "", true, true},  {1, 1, 2, "", true, true},
        {1, 2, 3, "", true, true},  {2, 0, 4, "", true, true},  {2, 1, 4, "", true, true},
        {1, 0, 4, "", false, false}, {3, 0, 2, "", false, false},
        {0, 1, 2, "AAPL", true, false}, // kept in the table, hidden by the search
    };
    for (const auto& c : cases) {
        const std::string name = "filter " + std::to_string(c.filter) + " clicks " + std::to_string(c.sortClicks)
                                 + " status " + std::to_string(c.status) + " search " + c.search;
        make();
        QList<TradeEntrustNodeData> day;
        const double prices[] = {10, 20, 30, 40, 50, 60};
        const int statuses[] = {2, 3, 2, 4, 4, 5};
        for (int i = 0; i < 6; ++i) {
            day << order(QString::number(i + 1), statuses[i], i == 5 ? 9 : 7, i + 1);
            day.last().price = prices[i];
        }
        load(day);
        clickFilter(c.filter);
        QHeaderView* header = table()->horizontalHeader();
        const int priceColumn = page->entrustColumn(AppEntrustWidget::KeyPrice);
        for (int k = 0; k < c.sortClicks; ++k)
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(priceColumn) + 5, header->height() / 2));
        if (*c.search) {
            QTest::keyClicks(page->searchEdit(), QString::fromLatin1(c.search));
            page->searchTimer()->stop();
            page->slotHandleDebouncedInput();
        }
        drain();
        const int rowsBefore = table()->rowCount();
        std::map<QString, QWidget*> widgets;
        for (int r = 0; r < rowsBefore; ++r)
            widgets[page->recordAt(r).orderId] = table()->cellWidget(r, page->entrustColumn(AppEntrustWidget::KeyStatus));
        const int passes = page->fullPasses();

        auto fresh = order(QStringLiteral("9"), c.status, 7, 30);
        fresh.price = 25;
        page->slotRespEntrustRtn(fresh);
        page->slotRespEntrustRtn(fresh); // a second report of it: the same row
        drain();

        EXPECT_EQ(page->fullPasses(), passes) << name;
        EXPECT_EQ(table()->rowCount(), rowsBefore + (c.shown ? 1 : 0)) << name;
        EXPECT_EQ(shownIds().count(QStringLiteral("9")), c.shown ? 1 : 0) << name;
        for (int r = 0; r < table()->rowCount(); ++r) EXPECT_EQ(page->rowOfOrder(page->recordAt(r).orderId), r) << name;
        for (const auto& [id, w] : widgets) {
            const int r = page->rowOfOrder(id);
            ASSERT_GE(r, 0) << name;
            EXPECT_EQ(table()->cellWidget(r, page->entrustColumn(AppEntrustWidget::KeyStatus)), w) << name << " " << id.toStdString();
        }
        if (!c.shown) continue;
        const int row = page->rowOfOrder(QStringLiteral("9"));
        EXPECT_EQ(!table()->isRowHidden(row), c.visible) << name;
        // In the table's order: by price in the indicator's direction, newest first unsorted.
        QList<double> keys;
        for (int r = 0; r < table()->rowCount(); ++r)
            keys << (c.sortClicks ? page->recordAt(r).price : -double(page->recordAt(r).insertTime.toSecsSinceEpoch()));
        if (c.sortClicks == 0 || table()->sortIndicatorOrder() == Qt::AscendingOrder)
            EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << name;
        else
            EXPECT_TRUE(std::is_sorted(keys.rbegin(), keys.rend())) << name;
        // A shown push afterwards stays a rewrite of its row.
        fresh.tradedVolume = 10;
        page->slotRespEntrustRtn(fresh);
        EXPECT_EQ(page->rowOfOrder(QStringLiteral("9")), row) << name;
        EXPECT_EQ(cell(row, AppEntrustWidget::KeyFilled), QStringLiteral("10")) << name;
    }
}

// A sort rewrites the rows in place, so a row's editor passes to another order: it steps by
// that order's rules (a US option of tick class 3 by 0.1, not by the Hong Kong editor's 0.01),
// and a row passed to an order without steps shows its price as text.
TEST_F(EntrustPage, ARowsEditorFollowsTheOrderASortGaveIt)
{
    auto us = order(QStringLiteral("U"), 2, 9, 3);
    us.price = 100.5;
    us.instrumentInfo4 = 2;
    us.securityKind = 0x20000; // an option of tick class 3: 0.1 above 3
    auto hk = order(QStringLiteral("H"), 2, 7, 2);
    // A code no search index of the process lists (a backend suite may have loaded 00700's
    // spread table): the editor steps by the default Hong Kong class.
    hk.code = QStringLiteral("08999");
    hk.price = 300.2;
    auto unlisted = order(QStringLiteral("X"), 2, 0, 1);
    unlisted.code = QStringLiteral("D05");
    unlisted.price = 8.85;
    unlisted.instrumentInfo4 = 0;
    load({us, hk, unlisted});
    ASSERT_EQ(shownIds(), QStringList({QStringLiteral("U"), QStringLiteral("H"), QStringLiteral("X")}));
    ChgPriceView* madeForHk = page->editorAt(1);
    ASSERT_NE(madeForHk, nullptr);
    QHeaderView* header = table()->horizontalHeader();
    const int priceColumn = page->entrustColumn(AppEntrustWidget::KeyPrice);
    for (int k = 0; k < 2 && page->recordAt(0).orderId != QLatin1String("X"); ++k)
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(priceColumn) + 5, header->height() / 2));
    ASSERT_EQ(shownIds(), QStringList({QStringLiteral("X"), QStringLiteral("U"), QStringLiteral("H")}));
    // Row 0 passed to the unlisted order: no editor, its price as text at two decimals.
    EXPECT_EQ(page->editorAt(0), nullptr);
    EXPECT_EQ(cell(0, AppEntrustWidget::KeyPrice), QStringLiteral("8.85"));
    // Row 1's editor, made for the Hong Kong order, now steps the US one.
    ChgPriceView* e = page->editorAt(1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e, madeForHk);
    QTest::mouseClick(plusOf(e), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(e->getLText().remove(QLatin1Char(',')).toDouble(), 100.6);
    EXPECT_TRUE(page->priceTip()->isVisible());
    page->priceTip()->cancelButton()->click();
    EXPECT_DOUBLE_EQ(e->getLText().remove(QLatin1Char(',')).toDouble(), 100.5);
    // And the Hong Kong order's row steps by its own table.
    ChgPriceView* h = page->editorAt(2);
    ASSERT_NE(h, nullptr);
    QTest::mouseClick(plusOf(h), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(h->getLText().remove(QLatin1Char(',')).toDouble(), 300.21);
    page->priceTip()->cancelButton()->click();
}

TEST_F(EntrustPage, DealsSortNewestFirstAndIgnoreRepeatedTradeIds)
{
    load({}, {deal(QStringLiteral("T1"), QStringLiteral("1"), 1), deal(QStringLiteral("T2"), QStringLiteral("1"), 5)});
    CustomTable* deals = page->tradeTable();
    ASSERT_EQ(deals->rowCount(), 2);
    EXPECT_EQ(deals->item(0, page->tradeColumn(AppEntrustWidget::TKeyTradeId))->text(), QStringLiteral("T2"));
    page->slotRespTradeOverRtn(deal(QStringLiteral("T3"), QStringLiteral("2"), 3));
    page->slotRespTradeOverRtn(deal(QStringLiteral("T3"), QStringLiteral("2"), 3));
    ASSERT_EQ(deals->rowCount(), 3);
    EXPECT_EQ(deals->item(1, page->tradeColumn(AppEntrustWidget::TKeyTradeId))->text(), QStringLiteral("T3"));
}

// A US deal's time carries the market's mark; the deal time column's default width holds it
// whole.
TEST_F(EntrustPage, AUsDealTimeFitsItsColumnWhole)
{
    const QString mark = QLatin1Char('(') + t(67) + QLatin1Char(')');
    TradeOverInfoData d = deal(QStringLiteral("T1"), QStringLiteral("1"), 1);
    d.code = QStringLiteral("AAPL");
    d.exchange = 9;
    d.tradeTimeText = QStringLiteral("2026-12-29 12:14:05") + mark;
    load({}, {d});
    CustomTable* deals = page->tradeTable();
    ASSERT_EQ(deals->rowCount(), 1);
    const int column = page->tradeColumn(AppEntrustWidget::TKeyTime);
    const QString text = deals->item(0, column)->text();
    ASSERT_TRUE(text.endsWith(mark)) << text.toStdString();
    // The skin's item padding (6 pixels a side) and the style's text margin.
    const int margin = deals->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, deals) + 1;
    EXPECT_LE(QFontMetrics(deals->font()).horizontalAdvance(text) + 2 * (6 + margin), deals->columnWidth(column));
}

// The order list's time columns keep their first width while every time fits it (so its titles
// stay in sight); a US order's times, with the market's mark, widen a column still at that width
// to hold them whole; a width the user gave stays.
TEST_F(EntrustPage, AUsOrdersTimesWidenTheirColumnsToHoldThemWhole)
{
    const int time = page->entrustColumn(AppEntrustWidget::KeyTime);
    const int fill = page->entrustColumn(AppEntrustWidget::KeyFillTime);
    TradeEntrustNodeData plain = order(QStringLiteral("1"), 2, 7);
    plain.updateTimeText = QStringLiteral("12-29 12:14:06");
    load({plain});
    ASSERT_EQ(table()->rowCount(), 1);
    const int first = table()->columnWidth(time);
    EXPECT_EQ(table()->columnWidth(fill), first);
    const int margin = table()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table()) + 1;
    auto whole = [&](int row, int column) {
        const QString text = table()->item(row, column)->text();
        return QFontMetrics(table()->font()).horizontalAdvance(text) + 2 * (6 + margin)
               <= table()->columnWidth(column);
    };
    EXPECT_TRUE(whole(0, time));
    EXPECT_TRUE(whole(0, fill));

    const QString mark = QLatin1Char('(') + t(67) + QLatin1Char(')');
    TradeEntrustNodeData us = order(QStringLiteral("2"), 2, 9, 1);
    us.insertTimeText = QStringLiteral("12-29 18:25:29") + mark;
    us.updateTimeText = QStringLiteral("12-29 18:25:30") + mark;
    page->slotRespEntrustRtn(us);
    ASSERT_EQ(table()->rowCount(), 2);
    const int row = table()->item(0, time)->text().endsWith(mark) ? 0 : 1;
    ASSERT_TRUE(table()->item(row, time)->text().endsWith(mark));
    EXPECT_TRUE(whole(row, time)) << table()->columnWidth(time);
    EXPECT_TRUE(whole(row, fill)) << table()->columnWidth(fill);

    // Narrowed by the user, a column stays so for the next US order.
    table()->setColumnWidth(time, first + 3);
    TradeEntrustNodeData next = us;
    next.orderId = QStringLiteral("3");
    page->slotRespEntrustRtn(next);
    ASSERT_EQ(table()->rowCount(), 3);
    EXPECT_EQ(table()->columnWidth(time), first + 3);
}

TEST_F(EntrustPage, StoredWidthsApplyOnlyWhenWhole)
{
    const QString seventeen = [] {
        QString s;
        for (int i = 0; i < 17; ++i) s += QString::number(150 + i) + QLatin1Char('/');
        return s;
    }();
    const struct {
        QString text;
        bool applied;
    } cases[] = {{seventeen, true},
                 {QStringLiteral("120/130/"), false},
                 {seventeen + QStringLiteral("99/"), false},
                 {QString(seventeen).replace(QStringLiteral("155/"), QStringLiteral("wide/")), false},
                 {QString(), false}};
    for (const auto& c : cases) {
        page.reset();
        setIni(QStringLiteral("HeaderWidth/AppEntrustWidget"), c.text);
        make();
        EXPECT_EQ(table()->columnWidth(page->entrustColumn(AppEntrustWidget::KeyName)), c.applied ? 151 : 140)
            << c.text.toStdString();
        EXPECT_EQ(table()->columnWidth(page->entrustColumn(AppEntrustWidget::KeyAmount)), c.applied ? 158 : 90)
            << c.text.toStdString();
    }
    // Widths are saved per key when the page goes, and a moved column keeps its place.
    table()->setColumnWidth(page->entrustColumn(AppEntrustWidget::KeyName), 177);
    table()->horizontalHeader()->moveSection(page->entrustColumn(AppEntrustWidget::KeyName), 5);
    const QString order = iniValue(QStringLiteral("HeaderOrder/AppEntrustWidget"));
    EXPECT_FALSE(order.isEmpty());
    page.reset();
    EXPECT_TRUE(iniValue(QStringLiteral("HeaderWidth/AppEntrustWidget")).startsWith(QStringLiteral("")));
    make();
    EXPECT_EQ(table()->columnWidth(page->entrustColumn(AppEntrustWidget::KeyName)), 177);
    EXPECT_EQ(table()->horizontalHeaderItem(page->entrustColumn(AppEntrustWidget::KeyName))->text(), t(372));
}

TEST_F(EntrustPage, ActionsWhileLoggedOutOnlyAskForTheLogin)
{
    load({order(QStringLiteral("1"), 2)});
    LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
    QSignalSpy unlock(page.get(), &AppTableBaseWidget::sigUnLockTrade);
    table()->setCurrentCell(0, 0);
    QTest::keyClick(table(), Qt::Key_Delete);
    page->buttonsAt(0)->revokeButton()->click();
    page->slotAllCancel(true);
    EXPECT_EQ(unlock.count(), 3);
    EXPECT_TRUE(prompts.empty());
    EXPECT_TRUE(notices.empty());
}

TEST_F(EntrustPage, CancelAsksNamingTheOrderAndStopsWhenDeclinedOrOffline)
{
    load({order(QStringLiteral("1"), 2), order(QStringLiteral("2"), 4, 7, 1)});
    answer = 0;
    doubleClick(page->rowOfOrder(QStringLiteral("1")));
    ASSERT_EQ(prompts.size(), 1u) << notices.size();
    EXPECT_EQ(prompts[0].kind, AppEntrustWidget::PromptKind::Cancel);
    EXPECT_EQ(prompts[0].title, t(440));
    EXPECT_EQ(prompts[0].lines.first(), QStringLiteral("00700.") + prompts[0].lines.first().mid(6));
    EXPECT_FALSE(page->isBusy(QStringLiteral("1")));
    // A filled order: a double click does nothing at all.
    doubleClick(page->rowOfOrder(QStringLiteral("2")));
    EXPECT_EQ(prompts.size(), 1u);
    // Confirmed while the order system is not connected: told, nothing sent.
    answer = 1;
    page->buttonsAt(page->rowOfOrder(QStringLiteral("1")))->revokeButton()->click();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, t(922));
    EXPECT_FALSE(page->isBusy(QStringLiteral("1")));
}

TEST_F(EntrustPage, CancelAllQuestionNamesHowManyAndCountsHiddenOrders)
{
    load({order(QStringLiteral("1"), 1), order(QStringLiteral("2"), 2, 9, 1), order(QStringLiteral("3"), 3, 7, 2),
          order(QStringLiteral("4"), 4, 7, 3), order(QStringLiteral("5"), 8, 7, 4)});
    clickFilter(2); // the working orders are not shown
    answer = 0;
    page->allCancelButton()->click();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].kind, AppEntrustWidget::PromptKind::CancelAll);
    EXPECT_TRUE(prompts[0].lines.first().contains(QStringLiteral("3"))) << prompts[0].lines.first().toStdString();
    EXPECT_FALSE(page->isCancelAllBusy());
    load({});
    page->allCancelButton()->click();
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_TRUE(prompts[1].lines.first().contains(QStringLiteral("0")));
}

TEST_F(EntrustPage, ContextMenuFollowsTheRowUnderTheMouse)
{
    load({order(QStringLiteral("1"), 2, 5), order(QStringLiteral("2"), 4, 7, 1), order(QStringLiteral("3"), 2, 7, 2)});
    struct Seen {
        bool shown = false, modify = false, cancel = false, all = false;
    };
    auto openAt = [&](const QPoint& pagePoint) {
        Seen seen;
        QTimer::singleShot(0, [&] {
            if (page->menu()->isVisible()) {
                seen = {true, page->modifyAction()->isVisible(), page->cancelAction()->isVisible(),
                        page->allCancelAction()->isVisible()};
                page->menu()->close();
            }
        });
        emit page->customContextMenuRequested(pagePoint);
        drain();
        return seen;
    };
    auto rowPoint = [&](const QString& id) {
        const QRect r = table()->visualItemRect(table()->item(page->rowOfOrder(id), 1));
        return table()->viewport()->mapTo(page.get(), r.center());
    };
    EXPECT_FALSE(openAt(table()->mapTo(page.get(), QPoint(20, 5))).shown); // the header
    EXPECT_FALSE(openAt(table()->viewport()->mapTo(page.get(), QPoint(20, table()->viewport()->height() - 3))).shown);
    const Seen shanghai = openAt(rowPoint(QStringLiteral("1")));
    EXPECT_TRUE(shanghai.shown && !shanghai.modify && shanghai.cancel && shanghai.all);
    const Seen filled = openAt(rowPoint(QStringLiteral("2")));
    EXPECT_TRUE(filled.shown && !filled.modify && !filled.cancel && filled.all);
    const Seen hk = openAt(rowPoint(QStringLiteral("3")));
    EXPECT_TRUE(hk.shown && hk.modify && hk.cancel && hk.all);
}

TEST_F(EntrustPage, InRowStepsOnlyEditUntilOkAndCancelRestores)
{
    load({order(QStringLiteral("1"), 2)});
    ChgPriceView* editor = page->editorAt(0);
    ASSERT_NE(editor, nullptr);
    const QString original = editor->getLText();
    QPushButton* plus = plusOf(editor);
    ASSERT_NE(plus, nullptr);
    for (int i = 0; i < 3; ++i) QTest::mouseClick(plus, Qt::LeftButton);
    EXPECT_NE(editor->getLText(), original);
    EXPECT_TRUE(prompts.empty());
    EXPECT_TRUE(page->priceTip()->isVisible());
    page->priceTip()->cancelButton()->click();
    EXPECT_EQ(editor->getLText(), original);
    EXPECT_FALSE(page->priceTip()->isVisible());

    // OK asks the change confirmation, whose lines read as the order confirmation reads them:
    // the price line holds the new price (the amount is worked out from it), the validity line
    // the validity; offline it is not sent.
    QTest::mouseClick(plus, Qt::LeftButton);
    const QString stepped = editor->getLText();
    page->priceTip()->okButton()->click();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].kind, AppEntrustWidget::PromptKind::Change);
    EXPECT_EQ(prompts[0].title, t(470));
    EXPECT_DOUBLE_EQ(prompts[0].lines.value(4).toDouble(), stepped.toDouble());
    EXPECT_EQ(prompts[0].lines.value(5), t(269));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, t(922));
    EXPECT_EQ(editor->getLText(), original);

    // Reported disconnected: the change is refused with its own message and the price goes back.
    MsgServiceStatus down;
    down.type = 2;
    down.state = 1;
    StockDataCenter::getInstance()->onServiceStatusChanged(down);
    drain();
    QTest::mouseClick(plus, Qt::LeftButton);
    page->priceTip()->okButton()->click();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].title, t(475));
    EXPECT_EQ(notices[1].text, t(464) + QStringLiteral(":   ") + t(85));
    EXPECT_EQ(editor->getLText(), original);
    MsgServiceStatus up;
    up.type = 2;
    up.state = 2;
    StockDataCenter::getInstance()->onServiceStatusChanged(up);
    drain();
}

TEST_F(EntrustPage, LogoutAndAnotherAccountLeaveNothingBehind)
{
    load({order(QStringLiteral("1"), 2)}, {deal(QStringLiteral("T1"), QStringLiteral("1"), 1)});
    page->setTradeLogin(false);
    EXPECT_EQ(table()->rowCount(), 0);
    EXPECT_EQ(page->tradeTable()->rowCount(), 0);
    // Pushes of the ended session still queued: dropped.
    page->slotRespEntrustRtn(order(QStringLiteral("2"), 2));
    page->slotRespTradeOverRtn(deal(QStringLiteral("T2"), QStringLiteral("2"), 2));
    EXPECT_EQ(table()->rowCount(), 0);
    EXPECT_EQ(page->tradeTable()->rowCount(), 0);
    EXPECT_TRUE(page->entrustList().isEmpty());
}

// A search shows the rows in sight with their cells at once; the rows just past the view get
// theirs in the next turn of the event loop, before a scroll can bring them into sight.
TEST_F(EntrustPage, SearchGivesTheRowsInSightTheirCellsAtOnceAndTheMarginNext)
{
    QList<TradeEntrustNodeData> orders;
    for (int i = 0; i < 300; ++i) {
        auto d = order(QString::number(1000 + i), 2, 7, i);
        d.code = i % 2 ? QStringLiteral("00700") : QStringLiteral("00005");
        orders << d;
    }
    load(orders);
    page->searchEdit()->setText(QStringLiteral("700"));
    page->slotHandleDebouncedInput();
    const int lastInSight = table()->rowAt(table()->viewport()->height() - 1);
    ASSERT_GT(lastInSight, 0);
    for (int row = 0; row <= lastInSight; ++row) {
        if (table()->isRowHidden(row)) continue;
        EXPECT_TRUE(page->buttonsAt(row)) << row;
        EXPECT_TRUE(label(row, AppEntrustWidget::KeyStatus)) << row;
    }
    drain();
    int below = 0;
    for (int row = lastInSight + 1; row < table()->rowCount() && below < 5; ++row) {
        if (table()->isRowHidden(row)) continue;
        ++below;
        EXPECT_TRUE(page->buttonsAt(row)) << row;
    }
    EXPECT_EQ(below, 5);
}

// Every way a row gives up its operation buttons, each followed by a skin change: the freed
// buttons must be gone from what the style sheet walks (a use-after-free under the sanitizer).
TEST_F(EntrustPage, ReleasedRowButtonsAreGoneBeforeTheNextSkinChange)
{
    AppliedSkin skin;
    const struct {
        const char* what;
        std::function<void()> release;
    } cases[] = {
        {"a cancel push under the working filter removes the row",
         [this] {
             clickFilter(1);
             page->slotRespEntrustRtn(order(QStringLiteral("1"), 5));
         }},
        {"a cancel push under all orders keeps the row without buttons",
         [this] { page->slotRespEntrustRtn(order(QStringLiteral("1"), 5)); }},
        {"a filter change clears the table", [this] { clickFilter(3); }},
        {"logout", [this] { page->setTradeLogin(false); }},
        {"another account's list", [this] {
             page->setTradeLogin(false);
             page->setTradeLogin(true);
             load({order(QStringLiteral("9"), 2)});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        page.reset();
        make();
        clickFilter(0);
        load({order(QStringLiteral("1"), 2), order(QStringLiteral("2"), 2, 7, 1)});
        const int row = page->rowOfOrder(QStringLiteral("1"));
        ASSERT_GE(row, 0);
        QPointer<OperateButtons> buttons = page->buttonsAt(row);
        ASSERT_TRUE(buttons);
        ASSERT_TRUE(buttons->isVisible());
        c.release();
        skin.change();
        EXPECT_TRUE(buttons.isNull());
    }
}

} // namespace entrustpagetest

namespace entrustpagetest {

// The stock search of the modify tests: 00700 in Hong Kong, nothing else.
void searchKnowsOnlyTencent()
{
    using Info = Market::QuoteDef::QuoteInstrumentInfo;
    Info hk;
    hk.setInt(Info::ExchangeAt, Market::Quote::HKEX);
    hk.setText(Info::CodeAt, Info::codeRoom, "00700");
    hk.setText(Info::NameAt, Info::nameRoom, "TENCENT");
    hk.setInt(Info::InstrumentTypeAt, 1);
    hk.setInt(Info::TradingUnitAt, 100);
    StockSearchCache::getInstance()->Initialize(std::vector<Info>{hk});
}

TEST_F(EntrustPage, ModifyWindowsCascadeUpToFiveAndReuseTheLowestFreeSlot)
{
    searchKnowsOnlyTencent();

    std::vector<AppEntrustWidget::ModifyRequest> requests;
    AppEntrustWidget::setModifyFactory([&](AppEntrustWidget*, const AppEntrustWidget::ModifyRequest& r) -> QWidget* {
        requests.push_back(r);
        auto* w = new QWidget;
        w->resize(200, 100);
        return w;
    });
    QList<TradeEntrustNodeData> orders;
    for (int i = 0; i < 7; ++i) orders << order(QString::number(i), 2, 7, i);
    orders << order(QStringLiteral("unknown"), 2, 7, 20);
    orders.last().code = QStringLiteral("99999");
    load(orders);
    for (int i = 0; i < 6; ++i) page->buttonsAt(page->rowOfOrder(QString::number(i)))->changeButton()->click();
    ASSERT_EQ(requests.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(requests[k].slot, 28 + k);
        EXPECT_EQ(requests[k].title, t(496));
        EXPECT_EQ(requests[k].order.orderId, QString::number(k));
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, t(858));
    EXPECT_EQ(page->openModifyWindows(), 5);
    // The windows stand 20 px right and 25 px down of each other.
    const auto windows = QApplication::topLevelWidgets();
    QList<QPoint> positions;
    for (QWidget* w : windows)
        if (w->isVisible() && w->size() == QSize(200, 100)) positions << w->pos();
    ASSERT_EQ(positions.size(), 5);
    std::sort(positions.begin(), positions.end(), [](const QPoint& a, const QPoint& b) { return a.x() < b.x(); });
    for (int k = 1; k < 5; ++k) EXPECT_EQ(positions[k] - positions[k - 1], QPoint(20, 25));
    // Closing the second frees slot 29 for the next one.
    for (QWidget* w : windows)
        if (w->isVisible() && w->size() == QSize(200, 100) && w->pos() == positions[1]) w->close();
    drain();
    page->buttonsAt(page->rowOfOrder(QStringLiteral("6")))->changeButton()->click();
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests.back().slot, 29);
    // A stock the search does not know opens nothing, and the user is told why.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->size() == QSize(200, 100)) w->close();
    drain();
    page->buttonsAt(page->rowOfOrder(QStringLiteral("unknown")))->changeButton()->click();
    EXPECT_EQ(requests.size(), 6u);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].text, t(9161));
    AppEntrustWidget::setModifyFactory(nullptr);
}

// A fractional order opens no modify window (whose quantity entry and change carry whole
// shares, so 2.5 would go out as 2), and a change confirmed for it is not sent: the trader is
// told why, as the row's own change tells it.
TEST_F(EntrustPage, AFractionalOrderIsNotChangedThroughAModifyWindow)
{
    searchKnowsOnlyTencent();
    int opened = 0;
    AppEntrustWidget::setModifyFactory([&](AppEntrustWidget*, const AppEntrustWidget::ModifyRequest&) -> QWidget* {
        ++opened;
        return new QWidget;
    });
    auto fractional = order(QStringLiteral("F1"), 2, 7, 0);
    fractional.volume = 2.5;
    fractional.fractional = true;
    load({fractional});
    ASSERT_TRUE(page->buttonsAt(page->rowOfOrder(QStringLiteral("F1"))));
    page->buttonsAt(page->rowOfOrder(QStringLiteral("F1")))->changeButton()->click();
    drain();
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, t(9689));
    // A window opened before (or a modify message) confirms a whole quantity for it: not sent.
    notices.clear();
    page->slotModifyConfirmed(2, 301.2, 2, QStringLiteral("F1"));
    drain();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, t(9689));
    EXPECT_FALSE(page->isBusy(QStringLiteral("F1")));
    AppEntrustWidget::setModifyFactory(nullptr);
}

// The ticket's modify window behind the order table's factory: pre-filled with the row's order,
// and a confirmed change closes it and goes back to the table.
TEST_F(EntrustPage, TheTicketsModifyWindowOpensForARowAndClosesOnItsChange)
{
    searchKnowsOnlyTencent();
    installModifyWindows();
    load({order(QStringLiteral("7"), 2, 7, 0)});
    page->buttonsAt(page->rowOfOrder(QStringLiteral("7")))->changeButton()->click();
    ModifyWidget* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<ModifyWidget*>(w); m && m->isVisible()) window = m;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(page->openModifyWindows(), 1);
    QPointer<ModifyWidget> alive(window);
    emit window->sigChangeOrder(200, 301.2, 2, QStringLiteral("7"));
    drain();
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
    EXPECT_EQ(page->openModifyWindows(), 0);
    AppEntrustWidget::setModifyFactory(nullptr);
    AppConditionWidget::setModifyFactory(nullptr);
}

} // namespace entrustpagetest
