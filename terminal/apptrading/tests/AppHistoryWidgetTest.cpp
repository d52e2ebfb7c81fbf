// The history page driven as the host and a user drive it: date ranges, the query each kind
// sends, answers that belong to an overtaken query, the waiting limit, filters, paging,
// sorting, awkward records, row clicks, and both exports read back with openpyxl.

#include "ExportReadBack.h"

#include "AppHistoryWidget.h"
#include "MyCellWidget.h"
#include "TradeText.h"
#include "WaitWidget.h"

#include <SarvikChartLib/CustomTable.h>
#include <SarvikChartLib/PRadioButton.h>
#include <SharedGlobals/LTranslater.h>

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

AppEntrustResponseData_Node order(const QString& code, const QString& exchange, int i)
{
    AppEntrustResponseData_Node n;
    n.exchange = exchange;
    n.code = code;
    n.stock_info.exchange = exchange;
    n.stock_info.code = code;
    n.stock_info.name = QStringLiteral("名称%1").arg(i);
    n.orderqty = 100 + i;
    n.matchqty = i;
    n.orderprice = 10.5 + i;
    n.matchamt = 1234.5 + i;
    n.orderstatus = QStringLiteral("Filled");
    n.orderstatusval = QStringLiteral("4");
    n.dir = i % 2 ? 1 : -1;
    n.avg_trade_price = QStringLiteral("10.25");
    n.orderdatetime = QStringLiteral("2024-05-%1 09:30:00").arg(1 + i % 28, 2, 10, QChar('0'));
    n.order_seq = QString::number(1000 + i);
    return n;
}

AppHistoryOverResponseData_Node deal(const QString& code, const QString& exchange, int i)
{
    AppHistoryOverResponseData_Node n;
    n.exchange = exchange;
    n.code = code;
    n.stock_info.exchange = exchange;
    n.stock_info.code = code;
    n.stock_info.name = QStringLiteral("成交%1").arg(i);
    n.match_qty = 200 + i;
    n.match_price = 3.5 + i;
    n.matchamt = 700.25 + i;
    n.dir = 1;
    n.matchtype = QStringLiteral("0");
    n.exchange_date = QStringLiteral("2024-05-03 10:00:%1").arg(i % 60, 2, 10, QChar('0'));
    n.depute_seq = QStringLiteral("D%1").arg(i);
    n.order_seq = QStringLiteral("O%1").arg(i);
    return n;
}

class AppHistoryPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        page = std::make_unique<AppHistoryWidget>();
        page->setToday(QDate(2024, 5, 20));
        page->setMessageShower([this](const QString&, const QString& text) { messages << text; });
        QObject::connect(page.get(), &AppHistoryWidget::sigGetHistoryEntrust,
                         [this](AppEntrustRequestData& r) { entrustRequests << r; });
        QObject::connect(page.get(), &AppHistoryWidget::sigGetHistoryOver,
                         [this](AppHistoryOverRequestData& r) { overRequests << r; });
        page->resize(1400, 600);
        page->show();
    }
    void TearDown() override
    {
        page.reset();
        QCoreApplication::processEvents();
    }
    void setRange(const QDate& start, const QDate& end)
    {
        page->startDateEdit()->setDate(start);
        page->endDateEdit()->setDate(end);
    }
    void answerOrders(const QList<AppEntrustResponseData_Node>& rows)
    {
        EntrustAnswer a;
        a.header.response_code = 0;
        for (const auto& r : rows) a.data.details.append(r);
        page->takeEntrustAnswer(page->latestQuery(), a);
    }
    void answerDeals(const QList<AppHistoryOverResponseData_Node>& rows)
    {
        HistoryOverAnswer a;
        a.header.response_code = 0;
        for (const auto& r : rows) a.data.details.append(r);
        page->takeOverAnswer(page->latestQuery(), a);
    }
    void searchOrders(const QList<AppEntrustResponseData_Node>& rows)
    {
        page->searchButton()->click();
        answerOrders(rows);
    }
    void clickRadio(PRadioButton* radio) { QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(3, 3)); }
    QStringList column(CustomTable* t, int tableColumn)
    {
        QStringList out;
        for (int r = 0; r < t->rowCount(); ++r) out << (t->item(r, tableColumn) ? t->item(r, tableColumn)->text() : QString());
        return out;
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

    std::unique_ptr<AppHistoryWidget> page;
    QList<AppEntrustRequestData> entrustRequests;
    QList<AppHistoryOverRequestData> overRequests;
    QStringList messages;
};

TEST_F(AppHistoryPage, TheDateRangeDecidesWhetherAQueryLeaves)
{
    struct Case {
        QDate start, end;
        bool sent;
    };
    const QDate today(2024, 5, 20);
    const Case cases[] = {{{2024, 5, 10}, {2024, 5, 3}, false},
                          {today, today, false},
                          {today.addDays(-1), today.addDays(-1), true},
                          {{2024, 5, 1}, {2024, 5, 7}, true}};
    for (const Case& c : cases) {
        entrustRequests.clear();
        setRange(c.start, c.end);
        page->searchButton()->click();
        EXPECT_EQ(entrustRequests.size(), c.sent ? 1 : 0) << c.start.toString().toStdString();
        EXPECT_EQ(page->hintLabel()->isVisible(), !c.sent);
        if (!c.sent) {
            EXPECT_EQ(page->hintLabel()->text(), LTranslater::getTranstext(504));
            EXPECT_TRUE(page->searchButton()->isEnabled());
            EXPECT_TRUE(page->exportButton()->isEnabled());
            continue;
        }
        EXPECT_EQ(entrustRequests[0].order_type, 1);
        EXPECT_EQ(entrustRequests[0].strdate, c.start.toString("yyyyMMdd").toInt());
        EXPECT_EQ(entrustRequests[0].enddate, c.end.toString("yyyyMMdd").toInt());
        EXPECT_EQ(entrustRequests[0].type, QStringLiteral("1"));
        EXPECT_FALSE(page->searchButton()->isEnabled()) << "until the answer";
        EXPECT_TRUE(page->waitWidget()->isVisible());
        answerOrders({});
        EXPECT_TRUE(page->searchButton()->isEnabled());
        EXPECT_FALSE(page->waitWidget()->isVisible());
    }

    clickRadio(page->typeRadio(1));
    ASSERT_EQ(overRequests.size(), 1) << "choosing deals queries them";
    EXPECT_EQ(overRequests[0].type, QStringLiteral("1"));
    EXPECT_EQ(page->view(), 1);
    EXPECT_TRUE(page->overTable()->isVisible());
    EXPECT_FALSE(page->entrustTable()->isVisible());
}

TEST_F(AppHistoryPage, OnlyTheLatestQueryIsAnsweredAndASilentChannelEndsTheWait)
{
    setRange({2024, 4, 1}, {2024, 4, 30});
    page->searchButton()->click();
    const int first = page->latestQuery();
    setRange({2024, 5, 1}, {2024, 5, 7});
    page->activate(QString()); // a second query before the first answer
    EntrustAnswer old;
    old.header.response_code = 0;
    old.data.details.append(order("OLD", "HKEX", 1));
    page->takeEntrustAnswer(first, old);
    EXPECT_TRUE(page->entrustDisplay().isEmpty()) << "an overtaken answer is dropped";
    EXPECT_TRUE(page->waitWidget()->isVisible());
    answerOrders({order("00700", "HKEX", 2)});
    ASSERT_EQ(page->entrustDisplay().size(), 1);
    EXPECT_EQ(page->entrustDisplay()[0].code, QStringLiteral("00700"));

    HistoryOverAnswer wrongKind;
    wrongKind.header.response_code = 0;
    wrongKind.data.details.append(deal("X", "HKEX", 1));
    page->searchButton()->click();
    page->takeOverAnswer(page->latestQuery(), wrongKind);
    EXPECT_TRUE(page->waitWidget()->isVisible()) << "a deals answer does not answer an orders query";

    page->setWaitLimit(20);
    page->searchButton()->click();
    ASSERT_TRUE(waitFor([&] { return page->hintLabel()->isVisible(); }));
    EXPECT_EQ(page->hintLabel()->text(), LTranslater::getTranstext(9121));
    EXPECT_FALSE(page->waitWidget()->isVisible());
    EXPECT_TRUE(page->searchButton()->isEnabled());
    answerOrders({order("LATE", "HKEX", 3)});
    EXPECT_EQ(page->entrustDisplay()[0].code, QStringLiteral("00700")) << "an answer after the limit is dropped";

    page->searchButton()->click();
    page->queryFailed(page->latestQuery());
    EXPECT_TRUE(page->searchButton()->isEnabled()) << "a failed request ends the wait at once";
    EXPECT_TRUE(page->hintLabel()->isVisible());
}

TEST_F(AppHistoryPage, MarketsAndCodeTextFilterAndPagesAddThirtyRowsAtATime)
{
    QList<AppEntrustResponseData_Node> rows;
    const char* exchanges[] = {"HKEX", "NASDAQ", "NYSE", "BATS", "FX", "SESH", "SESZ", "SGX"};
    for (int i = 0; i < 8; ++i) rows << order(QStringLiteral("C%1").arg(i), QString::fromLatin1(exchanges[i]), i);
    rows << order(QStringLiteral("HK1"), QStringLiteral("HKEX"), 9);
    setRange({2024, 5, 1}, {2024, 5, 7});
    searchOrders(rows);

    struct Case {
        int market;
        const char* typed;
        int shown;
    };
    const Case cases[] = {{0, "", 8}, {1, "", 2}, {2, "", 4}, {3, "", 2}, {0, "hk", 1}, {1, " c0 ", 1}, {3, "hk", 0}};
    for (const Case& c : cases) {
        clickRadio(page->marketRadio(c.market));
        page->searchEdit()->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(page->entrustDisplay().size(), c.shown) << c.market << " " << c.typed;
        EXPECT_EQ(page->entrustTable()->rowCount(), c.shown);
    }
    page->searchEdit()->clear();
    EXPECT_EQ(page->searchEdit()->placeholderText(), LTranslater::getTranstext(479));

    clickRadio(page->marketRadio(0));
    rows.clear();
    for (int i = 0; i < 65; ++i) rows << order(QStringLiteral("%1").arg(i, 5, 10, QChar('0')), "HKEX", i);
    searchOrders(rows);
    CustomTable* t = page->entrustTable();
    EXPECT_EQ(t->rowCount(), 30);
    for (int expected : {60, 65, 65}) {
        QCoreApplication::processEvents();
        QScrollBar* bar = t->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        bar->setValue(bar->maximum());
        EXPECT_EQ(t->rowCount(), expected);
    }
}

// The status and direction labels are made for the rows in view; the others get theirs as
// they scroll in, with the same texts and looks.
TEST_F(AppHistoryPage, RowsOutOfViewGetTheirLabelsWhenScrolledIn)
{
    page->resize(1400, 260);
    QCoreApplication::processEvents();
    QList<AppEntrustResponseData_Node> rows;
    for (int i = 0; i < 30; ++i) rows << order(QStringLiteral("%1").arg(i, 5, 10, QChar('0')), "HKEX", i);
    rows[25].orderstatusval = QStringLiteral("7");
    setRange({2024, 5, 1}, {2024, 5, 7});
    searchOrders(rows);
    CustomTable* t = page->entrustTable();
    ASSERT_EQ(t->rowCount(), 30);
    const int status = page->entrustColumnOf(2);
    const int direction = page->entrustColumnOf(3);
    const int lastInView = t->rowAt(t->viewport()->height() - 1);
    ASSERT_GT(lastInView, 0);
    ASSERT_LT(lastInView, 25) << "the page is short enough to leave rows out of view";
    for (int r = 0; r <= lastInView; ++r) {
        EXPECT_NE(t->cellWidget(r, status), nullptr) << r;
        EXPECT_NE(t->cellWidget(r, direction), nullptr) << r;
    }
    EXPECT_EQ(t->cellWidget(29, status), nullptr);

    t->scrollToItem(t->item(25, page->entrustColumnOf(0)));
    auto* label = qobject_cast<MyCellWidget*>(t->cellWidget(25, status));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Filled"));
    EXPECT_TRUE(label->isTipShown());
    auto* dir = qobject_cast<MyCellWidget*>(t->cellWidget(25, direction));
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(dir->text(), getDirectionText(rows[25].dir));

    // A taller page shows more rows, and they get their labels too.
    t->scrollToTop();
    page->resize(1400, 1200);
    QCoreApplication::processEvents();
    EXPECT_NE(t->cellWidget(29, status), nullptr);

    clickRadio(page->typeRadio(1));
    page->resize(1400, 260);
    QCoreApplication::processEvents();
    QList<AppHistoryOverResponseData_Node> deals;
    for (int i = 0; i < 30; ++i) deals << deal(QStringLiteral("00700"), "HKEX", i);
    answerDeals(deals);
    CustomTable* o = page->overTable();
    const int dealDir = page->overColumnOf(2);
    EXPECT_NE(o->cellWidget(0, dealDir), nullptr);
    EXPECT_EQ(o->cellWidget(29, dealDir), nullptr);
    o->scrollToBottom();
    EXPECT_NE(o->cellWidget(29, dealDir), nullptr);
}

// The calendars are made when their edit is first used, and still show the weekend in the
// weekdays' colours.
TEST_F(AppHistoryPage, ACalendarMadeOnFirstUseShowsTheWeekendLikeWeekdays)
{
    QDateEdit* edits[] = {page->startDateEdit(), page->endDateEdit()};
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(edits[0], &focus);
    QTest::mousePress(edits[1], Qt::LeftButton, {}, QPoint(edits[1]->width() - 4, edits[1]->height() / 2));
    for (QDateEdit* edit : edits) {
        QCalendarWidget* calendar = edit->calendarWidget();
        const QBrush weekday = calendar->weekdayTextFormat(Qt::Monday).foreground();
        EXPECT_EQ(calendar->weekdayTextFormat(Qt::Saturday).foreground(), weekday);
        EXPECT_EQ(calendar->weekdayTextFormat(Qt::Sunday).foreground(), weekday);
    }
    QTest::mouseRelease(edits[1], Qt::LeftButton, {}, QPoint(edits[1]->width() - 4, edits[1]->height() / 2));
    if (QWidget* popup = edits[1]->calendarWidget()->window(); popup != page.get() && popup->isVisible()) popup->close();
}

TEST_F(AppHistoryPage, HeaderClicksSortTheWholeList)
{
    clickRadio(page->typeRadio(1));
    QList<AppHistoryOverResponseData_Node> rows;
    for (int i : {3, 1, 2}) rows << deal(QStringLiteral("S%1").arg(i), "HKEX", i);
    rows[0].depute_seq = QStringLiteral("b");
    rows[1].depute_seq = QStringLiteral("C");
    rows[2].depute_seq = QStringLiteral("a");
    answerDeals(rows);
    CustomTable* t = page->overTable();
    QHeaderView* header = t->horizontalHeader();
    const int col = page->overColumnOf(8);
    header->setSortIndicator(col, Qt::AscendingOrder);
    emit header->sectionClicked(col);
    EXPECT_EQ(column(t, col), (QStringList{"C", "a", "b"})) << "case-sensitive text order";
    header->setSortIndicator(col, Qt::DescendingOrder);
    emit header->sectionClicked(col);
    EXPECT_EQ(column(t, col), (QStringList{"b", "a", "C"}));
    const int time = page->overColumnOf(7);
    header->setSortIndicator(time, Qt::AscendingOrder);
    emit header->sectionClicked(time);
    EXPECT_EQ(column(t, page->overColumnOf(0)), (QStringList{"S1.HK", "S2.HK", "S3.HK"}));
}

TEST_F(AppHistoryPage, AwkwardRecordsShowSafeCells)
{
    AppEntrustResponseData_Node empty; // every field missing
    empty.exchange = QStringLiteral("HKEX");
    AppEntrustResponseData_Node rejected = order("00005", "HKEX", 1);
    rejected.avg_trade_price = QString();
    rejected.orderstatusval = QStringLiteral("7");
    rejected.errormsg = QStringLiteral("<b>bad</b>");
    AppEntrustResponseData_Node blanks = order("00006", "HKEX", 2);
    blanks.avg_trade_price = QStringLiteral("  12.5 ");
    blanks.order_seq = QStringLiteral(" 77 ");
    setRange({2024, 5, 1}, {2024, 5, 7});
    searchOrders({empty, rejected, blanks});
    CustomTable* t = page->entrustTable();
    ASSERT_EQ(t->rowCount(), 3);
    EXPECT_EQ(t->item(0, page->entrustColumnOf(0))->text(), QStringLiteral("."));
    EXPECT_EQ(t->item(0, page->entrustColumnOf(7))->text(), QStringLiteral("--"));
    EXPECT_EQ(t->item(1, page->entrustColumnOf(7))->text(), QStringLiteral("--"));
    EXPECT_EQ(t->item(2, page->entrustColumnOf(7))->text(), QStringLiteral("12.5000"));
    auto* status = qobject_cast<MyCellWidget*>(t->cellWidget(1, page->entrustColumnOf(2)));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->textFormat(), Qt::PlainText);
    EXPECT_TRUE(status->isTipShown()) << "status 7 carries the warning mark";
    EXPECT_EQ(status->colorProperty(), QStringLiteral("normal"));
    EXPECT_TRUE(status->toolTip().contains(QStringLiteral("&lt;b&gt;bad&lt;/b&gt;"))) << "service texts stay plain";

    clickRadio(page->typeRadio(1));
    AppHistoryOverResponseData_Node unknown = deal("00700", "HKEX", 1);
    unknown.matchtype = QStringLiteral("7");
    answerDeals({unknown, deal("00700", "HKEX", 2)});
    EXPECT_EQ(page->overTable()->item(0, page->overColumnOf(6))->text(), LTranslater::getTranstext(505));
    EXPECT_EQ(page->overTable()->item(1, page->overColumnOf(6))->text(), LTranslater::getTranstext(497));
}

TEST_F(AppHistoryPage, ARowClickAnnouncesItsStockOnce)
{
    setRange({2024, 5, 1}, {2024, 5, 7});
    searchOrders({order("00700", "HKEX", 1), order("00700", "HKEX", 2), order("00005", "HKEX", 3)});
    QList<StockSearch> clicks;
    QObject::connect(page.get(), &AppHistoryWidget::sigHistoryClick, [&](StockSearch& s) { clicks << s; });
    CustomTable* t = page->entrustTable();
    emit t->itemClicked(t->item(0, 1));
    emit t->itemClicked(t->item(1, 1));
    emit t->itemClicked(t->item(2, 1));
    ASSERT_EQ(clicks.size(), 2);
    EXPECT_EQ(clicks[0].code, QStringLiteral("00700"));
    EXPECT_EQ(clicks[0].exchange, 7);
    EXPECT_EQ(clicks[0].kind, 1);
    EXPECT_EQ(clicks[0].command, 4);
    emit t->itemClicked(nullptr);
    EXPECT_EQ(clicks.size(), 2);
}

TEST_F(AppHistoryPage, LoggedOutTheSearchButtonSendsNothing)
{
    page->queryEnabled = false;
    page->searchButton()->click();
    page->activate(QString());
    EXPECT_TRUE(entrustRequests.isEmpty());
}

TEST_F(AppHistoryPage, OrdersExportWritesTheWholeDisplayListWithTypedCells)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/历史 导出");
    ASSERT_TRUE(QDir().mkpath(dir));
    page->setDirectoryChooser([&] { return dir; });
    page->exportButton()->click();
    EXPECT_TRUE(messages.isEmpty()) << "no view chosen yet: nothing";

    QList<AppEntrustResponseData_Node> rows;
    for (int i = 0; i < 65; ++i) rows << order(QStringLiteral("%1").arg(i, 5, 10, QChar('0')), "HKEX", i);
    rows[1].stock_info.name = QStringLiteral("=1+1");
    rows[2].avg_trade_price = QString();
    setRange({2024, 5, 1}, {2024, 5, 7});
    searchOrders(rows);
    ASSERT_EQ(page->entrustTable()->rowCount(), 30);
    QHeaderView* header = page->entrustTable()->horizontalHeader();
    header->moveSection(header->visualIndex(page->entrustColumnOf(1)), 11);

    page->exportButton()->click();
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages, QStringList{LTranslater::getTranstext(866)});
    const QStringList files = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}\\.xlsx$")).match(files[0]).hasMatch()) << files[0].toStdString();
    const ReadBackSheet s = readBack(dir + QLatin1Char('/') + files[0]);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.sheets, QStringList{QStringLiteral("Sheet1")});
    EXPECT_EQ(s.rowCount(), 66) << "65 records, not the 30 shown";
    EXPECT_EQ(s.columns, 12);
    EXPECT_EQ(s.text(1, 2), LTranslater::getTranstext(372));
    EXPECT_EQ(s.type(1, 12), QStringLiteral("none"));
    const QStringList types{"str", "str", "str", "str", "str", "int", "int", "str", "float", "str", "str"};
    for (int c = 0; c < types.size(); ++c) EXPECT_EQ(s.type(2, c + 1), types[c]) << c;
    EXPECT_EQ(s.text(2, 1), QStringLiteral("00000.HK"));
    EXPECT_EQ(s.text(2, 2), QStringLiteral("名称0"));
    // The side as a word a filter or a formula compares: the English text keeps a space for
    // the fill notice's sentence, the cell does not.
    ASSERT_FALSE(getDirectionText(rows[0].dir).trimmed().isEmpty());
    EXPECT_EQ(s.text(2, 4), getDirectionText(rows[0].dir).trimmed());
    EXPECT_EQ(s.text(2, 5), QStringLiteral("10.500"));
    EXPECT_EQ(s.value(2, 6).toInt(), 100);
    EXPECT_DOUBLE_EQ(s.value(2, 9).toDouble(), 1234.5);
    EXPECT_EQ(s.text(3, 2), QStringLiteral("=1+1")) << "a text, never a formula";
    EXPECT_EQ(s.text(4, 8), QStringLiteral("0.000")) << "an empty average price writes zero";
}

TEST_F(AppHistoryPage, DealsExportAndAFailedSave)
{
    QTemporaryDir tmp;
    page->setDirectoryChooser([&] { return tmp.path(); });
    clickRadio(page->typeRadio(1));
    EXPECT_FALSE(page->exportButton()->isEnabled()) << "while the query runs";
    answerDeals({});
    page->exportButton()->click();
    EXPECT_EQ(messages, QStringList{LTranslater::getTranstext(865)}) << "an empty table";
    messages.clear();

    AppHistoryOverResponseData_Node d = deal("AAPL", "NASDAQ", 1);
    d.matchtype = QStringLiteral("9");
    d.match_price = 189.25;
    page->searchButton()->click();
    answerDeals({d, deal("00700", "HKEX", 2)});
    page->exportButton()->click();
    page->exportButton()->click(); // twice in the same second: two files
    ASSERT_TRUE(waitFor([&] { return messages.size() == 2; }));
    const QStringList files = QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();
    const ReadBackSheet s = readBack(tmp.path() + QLatin1Char('/') + files[0]);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.columns, 11);
    const QStringList types{"str", "str", "str", "float", "int", "float", "str", "str", "str", "str"};
    for (int c = 0; c < types.size(); ++c) EXPECT_EQ(s.type(2, c + 1), types[c]) << c;
    EXPECT_EQ(s.text(2, 1), QStringLiteral("AAPL.US"));
    EXPECT_EQ(s.text(2, 3), getDirectionText(d.dir).trimmed());
    EXPECT_DOUBLE_EQ(s.value(2, 4).toDouble(), 189.25);
    EXPECT_EQ(s.text(2, 7), LTranslater::getTranstext(505));

    messages.clear();
    page->setDirectoryChooser([&] { return tmp.path() + QStringLiteral("/missing"); });
    page->exportButton()->click();
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages, QStringList{LTranslater::getTranstext(9120)});
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

} // namespace
