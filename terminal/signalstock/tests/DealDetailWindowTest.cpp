// The full-screen deal window: paging with the keys, the wheel and resizing, pushes while it
// is open, its title, and the one page request it keeps outstanding.

#include "SignalStockFakes.h"

#include "DealDetailPanel.h"
#include "DealDetailTableWidget.h"

#include <SarvikBLL/DealDetailChannel.h>

#include <SharedGlobals/LTranslater.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

class DealDetail : public ::testing::Test {
protected:
    void SetUp() override { centre = std::make_unique<PagedDealCentre>(); }
    void TearDown() override
    {
        table.reset();
        channel.reset();
        drainEvents();
        centre.reset();
    }
    // A table of 5 columns of 10 rows (a page of 50) over a channel of n deals on the GUI
    // thread, shown and painted once.
    void open(int n, int rowsPerColumn = 10)
    {
        centre->setDeals(QStringLiteral("00700"), 7, n);
        channel = std::make_unique<DealDetailChannel>(DEAL_TRANSACTION, nullptr, centre.get());
        channel->subDealStock(QStringLiteral("00700"), 7, DEAL_TRANSACTION);
        table = std::make_unique<DealDetailTableWidget>();
        table->resize(800, 21 * (rowsPerColumn + 1));
        table->show();
        table->setChannel(channel.get());
        table->repaint();
        settle();
    }
    void settle() { drainEvents(); }
    // The first and last deal shown.
    std::pair<int, int> shown() const
    {
        const auto& rows = table->getRows();
        if (rows.isEmpty()) return {-1, -1};
        return {rows.first().priceText.toInt(), rows.last().priceText.toInt()};
    }
    void key(Qt::Key k)
    {
        QTest::keyClick(table.get(), k);
        settle();
    }
    std::unique_ptr<PagedDealCentre> centre;
    std::unique_ptr<DealDetailChannel> channel;
    std::unique_ptr<DealDetailTableWidget> table;
};

TEST_F(DealDetail, KeysPageThroughTheDay)
{
    open(120);
    EXPECT_EQ(table->getPageSize(), 50);
    EXPECT_EQ(shown(), std::make_pair(70, 119)) << "the first paint shows the last page";
    struct Step {
        Qt::Key key;
        int first, last;
    } steps[] = {{Qt::Key_PageUp, 20, 69},  {Qt::Key_PageUp, 0, 49},    {Qt::Key_Up, 0, 49},
                 {Qt::Key_PageDown, 50, 99}, {Qt::Key_Down, 70, 119},    {Qt::Key_Home, 0, 49},
                 {Qt::Key_End, 70, 119},     {Qt::Key_Left, 70, 119},    {Qt::Key_Right, 70, 119}};
    for (const Step& s : steps) {
        key(s.key);
        EXPECT_EQ(shown(), std::make_pair(s.first, s.last)) << QTest::toString(s.key);
    }
}

// Whether the day's numbers start at 0 or at 1, the first page is a full one: the deals from
// the day's first on, the last column filled to its bottom row.
TEST_F(DealDetail, FirstPageIsFullWhereverTheDayStartsNumbering)
{
    for (const bool fromOne : {false, true}) {
        SCOPED_TRACE(fromOne ? "numbered from 1" : "numbered from 0");
        open(121);
        if (fromOne) centre->numberFromOne(QStringLiteral("00700"), 7);
        key(Qt::Key_Home);
        const int first = fromOne ? 1 : 0;
        EXPECT_EQ(table->getRows().size(), 50);
        EXPECT_EQ(shown(), std::make_pair(first, first + 49));
        EXPECT_TRUE(std::all_of(table->getRows().begin(), table->getRows().end(),
                                [](const ShowData& r) { return r.valid; }));
        // The last column's bottom cell is drawn: its row's lower edge in the grid colour.
        const QImage picture = table->grab().toImage();
        const int columnWidth = table->width() / 5;
        EXPECT_EQ(picture.pixelColor(4 * columnWidth + 5, 11 * 21 - 1), QColor(0, 0, 0));
        key(Qt::Key_PageDown);
        EXPECT_EQ(shown(), std::make_pair(50, 99)) << "the second page goes on from the first";
        key(Qt::Key_PageUp);
        EXPECT_EQ(shown(), std::make_pair(first, first + 49));
        table.reset();
        channel.reset();
    }
}

TEST_F(DealDetail, ShortDayShowsEverythingWhateverTheKey)
{
    open(30);
    EXPECT_EQ(shown(), std::make_pair(0, 29));
    for (Qt::Key k : {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End}) {
        key(k);
        EXPECT_EQ(shown(), std::make_pair(0, 29));
    }
}

TEST_F(DealDetail, WheelPagesLikeTheKeys)
{
    open(120);
    const auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(10, 10), table->mapToGlobal(QPoint(10, 10)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(table.get(), &e);
        settle();
    };
    wheel(120);
    EXPECT_EQ(shown(), std::make_pair(20, 69));
    wheel(-120);
    EXPECT_EQ(shown(), std::make_pair(70, 119));
}

TEST_F(DealDetail, ResizingKeepsTheLastDealShown)
{
    open(120);
    ASSERT_EQ(shown(), std::make_pair(70, 119));
    table->resize(800, 21 * 9);  // 8 rows per column: a page of 40
    settle();
    EXPECT_EQ(table->getPageSize(), 40);
    EXPECT_EQ(shown(), std::make_pair(80, 119));
    table->resize(800, 21 * 11);
    settle();
    EXPECT_EQ(shown(), std::make_pair(70, 119));
}

TEST_F(DealDetail, PushesKeepAFullPageAndRefillAShortOne)
{
    open(120);
    centre->appendDeals(QStringLiteral("00700"), 7, 1);
    centre->push(QStringLiteral("00700"), 7);
    ASSERT_TRUE(waitUntil([&] { return table->getTotal() == 121; }));
    settle();
    EXPECT_EQ(shown(), std::make_pair(70, 119)) << "70 + 50 < 121: the page stays";
    table.reset();
    channel.reset();

    open(30);
    centre->appendDeals(QStringLiteral("00700"), 7, 1);
    centre->push(QStringLiteral("00700"), 7);
    ASSERT_TRUE(waitUntil([&] { return shown() == std::make_pair(0, 30); }));
}

TEST_F(DealDetail, NoDealsNoRequest)
{
    open(0);
    EXPECT_TRUE(table->getRows().isEmpty());
    const int reads = centre->pageReads.load();
    key(Qt::Key_End);
    EXPECT_EQ(centre->pageReads.load(), reads);
}

// Pushes arriving faster than pages are built: one request in flight, the newest one waiting.
TEST_F(DealDetail, BurstOfPushesAsksForOnePageAtATime)
{
    open(30);
    const int before = centre->pageReads.load();
    for (int i = 0; i < 100; ++i) {
        centre->appendDeals(QStringLiteral("00700"), 7, 1);
        centre->push(QStringLiteral("00700"), 7);
    }
    ASSERT_TRUE(waitUntil([&] { return table->getTotal() == 130; }));
    settle();
    EXPECT_LE(centre->pageReads.load() - before, 3);
    // Once the list outgrew the page, the full page stays where it is.
    EXPECT_EQ(shown(), std::make_pair(0, 49));
}

TEST_F(DealDetail, PanelTitleEscapeAndChannelRelease)
{
    centre->setDeals(QStringLiteral("00700"), 7, 120);
    channel = std::make_unique<DealDetailChannel>(DEAL_TRANSACTION, nullptr, centre.get());
    channel->subDealStock(QStringLiteral("00700"), 7, DEAL_TRANSACTION);
    DealDetailPanel panel;
    panel.setStock(stockOf(QStringLiteral("00700"), 7, QStringLiteral("Tencent")), DEAL_TIMER);
    EXPECT_EQ(panel.title(), QStringLiteral("00700 Tencent ") + LTranslater::getTranstext(281));
    panel.setStock(stockOf(QStringLiteral("00700"), 7, QStringLiteral("Tencent")), DEAL_TRANSACTION);
    EXPECT_EQ(panel.title(), QStringLiteral("00700 Tencent ") + LTranslater::getTranstext(282));
    panel.setStock(stockOf(QString(), 7), DEAL_TIMER);
    EXPECT_EQ(panel.title(), QStringLiteral("00700 Tencent ") + LTranslater::getTranstext(282)) << "empty code";
    panel.setChannel(channel.get());
    ASSERT_TRUE(panel.isVisible());
    ASSERT_TRUE(waitUntil([&] { return !panel.getTable()->getRows().isEmpty(); }));
    QTest::keyClick(panel.getTable(), Qt::Key_Escape);
    EXPECT_FALSE(panel.isVisible());
    // Released: a push no longer reloads the window.
    const int reads = centre->pageReads.load();
    centre->appendDeals(QStringLiteral("00700"), 7, 5);
    centre->push(QStringLiteral("00700"), 7);
    drainEvents();
    EXPECT_EQ(centre->pageReads.load(), reads);
    EXPECT_EQ(panel.getTable()->getTotal(), 120);
}

// Opened from the order book's window, the deal window takes the keys at once, and again
// each time it is shown after Esc: keys typed into the window reach its table, no click first.
TEST_F(DealDetail, OpeningTheWindowGivesItsTableTheKeys)
{
    // More deals than a maximised page holds, so Home and End show different pages.
    centre->setDeals(QStringLiteral("00700"), 7, 2000);
    channel = std::make_unique<DealDetailChannel>(DEAL_TRANSACTION, nullptr, centre.get());
    channel->subDealStock(QStringLiteral("00700"), 7, DEAL_TRANSACTION);
    QWidget book;
    book.resize(400, 300);
    book.show();
    book.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&book));
    DealDetailPanel panel(&book);
    DealDetailTableWidget* table = panel.getTable();
    panel.setChannel(channel.get());
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening == 0 ? "first opening" : "shown again");
        if (opening > 0) {
            panel.getTable()->setChannel(channel.get());
            panel.show();
            panel.showMaximized();
        }
        ASSERT_TRUE(waitUntil([&] { return table->getStart() > 0 && !table->getRows().isEmpty(); }));
        drainEvents();
        const int last = table->getStart();
        EXPECT_EQ(QApplication::activeWindow(), &panel);
        EXPECT_EQ(QApplication::focusWidget(), table);
        // Typed into the window, as the keyboard does: the event goes to its focus widget.
        QTest::keyClick(panel.windowHandle(), Qt::Key_Home);
        EXPECT_TRUE(waitUntil([&] { return table->getStart() == 0; })) << "Home reached the table";
        QTest::keyClick(panel.windowHandle(), Qt::Key_End);
        EXPECT_TRUE(waitUntil([&] { return table->getStart() == last; })) << "End reached the table";
        QTest::keyClick(panel.windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(panel.isVisible());
        // Back to the order book until the next double click.
        book.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&book));
    }
}

// The title names the kind of deal list, in either language.
TEST_F(DealDetail, TitleNamesMinuteAndTickDealsInBothLanguages)
{
    struct Case {
        const char* file;
        LTranslater::Language language;
        const char* minute;
        const char* tick;
    } cases[] = {{"/Sim_chinese.ini", LTranslater::Chinese, "分时成交", "逐笔成交"},
                 {"/English.ini", LTranslater::English, "Minute deals", "Tick-by-tick deals"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR) + QLatin1String(c.file)));
        LTranslater::lg = c.language;
        DealDetailPanel panel;
        panel.setStock(stockOf(QStringLiteral("600000"), 5, QStringLiteral("X")), DEAL_TIMER);
        EXPECT_EQ(panel.title().toStdString(), std::string("600000 X ") + c.minute);
        panel.setStock(stockOf(QStringLiteral("00700"), 7, QStringLiteral("X")), DEAL_TRANSACTION);
        EXPECT_EQ(panel.title().toStdString(), std::string("00700 X ") + c.tick);
    }
    LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/English.ini"));
    LTranslater::lg = LTranslater::English;
}

} // namespace
