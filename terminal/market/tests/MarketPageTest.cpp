#include <SarvikMarket/SarvikMarket.h>

#include "EmbeddedWidget.h"
#include "PaintWidget.h"
#include "SarvikQuoteMenu.h"
#include "SarvikQuoteTable.h"

#include <SarvikBLL/QuoteInstrumentInfo.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikChartLib/LableButton.h>
#include <SarvikSignalStock/BuyPowerWidget.h>
#include <SarvikSignalStock/DishWidget.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

QString word(int text)
{
    return LTranslater::getTranstext(text);
}

BlockItemPtr emptyBlock()
{
    return std::make_shared<BlockItem>();
}

class MarketPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        page = std::make_unique<SarvikMarket>(nullptr, true);
        page->resize(1400, 800);
        page->show();
        QCoreApplication::processEvents();
    }
    void choose(const QString& path)
    {
        emit page->quoteMenu()->sigBlockChanged(path, emptyBlock(), true);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<SarvikMarket> page;
};

TEST_F(MarketPageTest, NavigationEntryAndStartState)
{
    const NavigationStruct& model = page->getModel();
    EXPECT_EQ(model.moduleId, 2);
    EXPECT_EQ(model.title, word(693));
    EXPECT_TRUE(model.icon.endsWith(QStringLiteral("market_c11.png")) || model.icon.endsWith(QStringLiteral("market_c21.png")));
    EXPECT_EQ(model.secondIcon, model.thirdIcon);
    EXPECT_EQ(page->purchaseKind(), 0);
    EXPECT_EQ(page->noticeLabel()->text(), word(914) + QStringLiteral(","));
    EXPECT_EQ(page->purchaseButton()->text(), word(912));
    EXPECT_FALSE(page->noticeBar()->isHidden());
}

TEST_F(MarketPageTest, BlockPathChoosesThePurchaseKindAndTheNotice)
{
    // The user here holds no quote rights.
    struct Case {
        QString path;
        int kind;
        bool barShown;
        QString notice;
    } cases[] = {
        {QStringLiteral("|") + word(160) + QStringLiteral("|B"), 1, true, word(193)},
        {QStringLiteral("|") + word(367) + QStringLiteral("|B"), 0, false, QString()},
        {QStringLiteral("|") + word(162) + QStringLiteral("|B"), 2, true, word(914)},
        {QStringLiteral("|Other|B"), 2, true, word(914)},  // none of the words: unchanged
        {QStringLiteral("|") + word(160) + QStringLiteral("|") + word(162), 1, true, word(193)},
    };
    for (const Case& c : cases) {
        choose(c.path);
        EXPECT_EQ(page->purchaseKind(), c.kind) << c.path.toStdString();
        EXPECT_EQ(!page->noticeBar()->isHidden(), c.barShown) << c.path.toStdString();
        if (c.barShown) {
            EXPECT_EQ(page->noticeLabel()->text(), c.notice + QStringLiteral(","));
        }
        // The table fills the height under the menu and the bar.
        const int used = page->quoteMenu()->height() + (c.barShown ? page->noticeBar()->height() : 0);
        EXPECT_EQ(page->quoteTable()->height(), page->height() - used) << c.path.toStdString();
        EXPECT_EQ(page->quoteTable()->currentBlockName(), c.path);
    }
}

TEST_F(MarketPageTest, WatchListChoiceLeavesTheNoticeAlone)
{
    choose(QStringLiteral("|") + word(160) + QStringLiteral("|B"));
    QSignalSpy clicked(page.get(), &SarvikMarket::sigClicked);
    emit page->quoteMenu()->sigSelfpress(static_cast<Market::Quote::Exchange>(7));
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_FALSE(clicked[0][0].toBool());
    EXPECT_TRUE(clicked[0][1].toBool());
    EXPECT_TRUE(page->quoteTable()->watchMode);
    EXPECT_EQ(page->purchaseKind(), 1);
    EXPECT_FALSE(page->noticeBar()->isHidden());

    QSignalSpy active(page.get(), &SarvikMarket::sigActive);
    page->SetActivate(false);
    ASSERT_EQ(active.size(), 1);
    EXPECT_FALSE(active[0][0].toBool());
    EXPECT_TRUE(active[0][1].toBool());
}

TEST_F(MarketPageTest, EachPurchasePressOpensANewPanel)
{
    QTest::mouseClick(page->purchaseButton(), Qt::LeftButton);
    QTest::mouseClick(page->purchaseButton(), Qt::LeftButton);
    const QList<BuyPowerWidget*> panels = page->findChildren<BuyPowerWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(panels.size(), 2);
    for (BuyPowerWidget* p : panels) EXPECT_EQ(p->size(), QSize(500, 300));
}

TEST_F(MarketPageTest, SidePanelFoldsAndSmallSizesAreIgnored)
{
    emit page->quoteMenu()->sigBtnClicked(false);
    EXPECT_TRUE(page->orderBook()->isHidden());
    EXPECT_FALSE(page->quoteMenu()->sidePanelState());
    EXPECT_EQ(page->quoteTable()->width(), page->width());
    // Unfolding with no stock anywhere keeps it folded.
    emit page->quoteMenu()->sigBtnClicked(true);
    EXPECT_TRUE(page->orderBook()->isHidden());
    EXPECT_FALSE(page->quoteMenu()->sidePanelState());

    const QSize before = page->quoteTable()->size();
    page->resize(150, 150);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->quoteTable()->size(), before);
    page->resize(150, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->quoteTable()->width(), 150);
}

// At the smallest window the order-book panel is lower than its column and shows a scroll bar
// inside its own width: the menu and the list keep theirs, and the panel lies whole beside them.
TEST_F(MarketPageTest, TheOrderBooksScrollBarTakesNoWidthFromTheList)
{
    DishWidget* dish = page->orderBook();
    const int w = int(ScreensDpi::getInstance().getRealRate() * 410);
    for (const QSize size : {QSize(944, 521), QSize(1400, 1400)}) {
        SCOPED_TRACE(size.height());
        page->resize(size);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const bool low = size.height() < 1000;
        EXPECT_EQ(dish->columnArea()->verticalScrollBar()->isVisible(), low);
        EXPECT_EQ(dish->width(), w);
        EXPECT_EQ(page->quoteTable()->width(), page->width() - w);
        EXPECT_EQ(page->quoteMenu()->width(), page->width() - w);
        EXPECT_LE(page->quoteTable()->geometry().right(), dish->geometry().left() - 1);
        EXPECT_EQ(dish->geometry().right(), page->width() - 1);
    }
}

// The page goes while the centre pushes lists to its channel.
TEST(MarketPageTeardown, DestroyingThePageWhilePushesFlow)
{
    auto page = std::make_unique<SarvikMarket>(nullptr, true);
    page->resize(1200, 700);
    page->show();
    emit page->quoteMenu()->sigBlockChanged(QStringLiteral("|") + word(160) + QStringLiteral("|B"), emptyBlock(), true);
    QCoreApplication::processEvents();
    StockDataCenter* centre = StockDataCenter::getInstance();
    std::atomic<bool> stop{false};
    std::thread pusher([&] {
        std::vector<ExtQuote> quotes(16);
        while (!stop) centre->sigBlockList(quotes);
    });
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(2);
    }
    page.reset();
    stop = true;
    pusher.join();
}

} // namespace

#include <SarvikBLL/FrameManager.h>
#include <SharedGlobals/ScreensDpi.h>

namespace {

// The shell's scale message makes the menu and the table take the new step's sizes.
TEST_F(MarketPageTest, ScaleMessageAppliesTheNewSizes)
{
    ScreensDpi& dpi = ScreensDpi::getInstance();
    const int saved = dpi.getCurrentIndex();
    for (int index : {2, 0}) {
        dpi.setCurrentIndex(index);
        FrameManager::getInstance()->FrameManagerSendMessage(QVariant::fromValue(static_cast<RwhfInfoData>(7)));
        const int font = dpi.getFontsize();
        EXPECT_EQ(page->quoteTable()->rowHeightPixels(), font + 28) << index;
        EXPECT_EQ(page->quoteMenu()->height(), 2 * (font + 18)) << index;
    }
    // Other messages change nothing.
    dpi.setCurrentIndex(3);
    FrameManager::getInstance()->FrameManagerSendMessage(QVariant::fromValue(static_cast<RwhfInfoData>(8)));
    EXPECT_EQ(page->quoteTable()->rowHeightPixels(), dpi.getFontsize(0) + 28);
    dpi.setCurrentIndex(saved);
}

} // namespace

namespace {

Market::QuoteDef::QuoteInstrumentInfo mainlandStock(const std::string& code)
{
    using Info = Market::QuoteDef::QuoteInstrumentInfo;
    Info info;
    info.setInt(Info::ExchangeAt, 5);
    info.setText(Info::CodeAt, Info::codeRoom, code);
    info.setText(Info::NameAt, Info::nameRoom, "N" + code);
    info.setText(Info::ShortNameAt, Info::shortNameRoom, "S" + code);
    info.setInt(Info::InstrumentTypeAt, 1);
    info.setInt(Info::PrecisionAt, 2);
    return info;
}

// A user's settings folder, and the pages the shell builds over it at each start.
class MarketRestartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        if (const char* home = std::getenv("XDG_CONFIG_HOME")) previousHome = home;
        ::setenv("XDG_CONFIG_HOME", (folder.path() + QStringLiteral("/config")).toLocal8Bit().constData(), 1);
        SettingSingleton::getInstance()->Initialize();
        SettingSingleton::getInstance()->InitializeCurrentUserData();
        ASSERT_FALSE(SettingSingleton::getInstance()->getCurrentUserIni().isEmpty());
        StockSearchCache::getInstance()->Initialize({mainlandStock("600000"), mainlandStock("600036"), mainlandStock("688112")});
        block = std::make_shared<BlockItem>();
        block->m_BlockName = "B";
        for (const char* code : {"600000", "600036", "688112"})
            block->m_Contracts.push_back(Utility::convertKey(QString::fromLatin1(code), 5));
    }
    void TearDown() override
    {
        page.reset();
        if (previousHome.empty()) ::unsetenv("XDG_CONFIG_HOME");
        else ::setenv("XDG_CONFIG_HOME", previousHome.c_str(), 1);
    }
    // A start of the terminal: a new page, and the menu's first block reaching it.
    void start()
    {
        page.reset();
        PaintWidget::selectedMarketRow = PaintWidget::selectedDragRow = -1;
        page = std::make_unique<SarvikMarket>(nullptr, true);
        page->resize(1400, 800);
        page->show();
        emit page->quoteMenu()->sigBlockChanged(QStringLiteral("|") + word(367) + QStringLiteral("|B"), block, true);
        QCoreApplication::processEvents();
    }
    PaintWidget* row(const QString& code) const
    {
        EmbeddedWidget* strip = page->quoteTable()->rowStrip();
        for (int i = 0; i < strip->rowCount(); ++i)
            if (strip->row(i)->code() == code) return strip->row(i);
        return nullptr;
    }
    QVariant stored(const char* key) const
    {
        return QSettings(SettingSingleton::getInstance()->getCurrentUserIni(), QSettings::IniFormat).value(QLatin1String(key));
    }

    QTemporaryDir folder;
    std::string previousHome;
    BlockItemPtr block;
    std::unique_ptr<SarvikMarket> page;
};

// The stock the user chose in the list is the page's stock again after a restart (its order
// book and its highlighted row); the list's own first choice is not taken for the user's, and
// a stored code the list no longer has falls back to the first row.
TEST_F(MarketRestartTest, TheChosenStockSurvivesARestart)
{
    start();
    EXPECT_EQ(page->orderBook()->currentStock().code, QStringLiteral("600000"));
    EXPECT_FALSE(stored("Stock/Code").isValid()) << "the list's own first choice was stored as the user's";

    PaintWidget* chosen = row(QStringLiteral("688112"));
    ASSERT_NE(chosen, nullptr);
    QTest::mouseClick(chosen, Qt::LeftButton);
    EXPECT_EQ(page->orderBook()->currentStock().code, QStringLiteral("688112"));
    EXPECT_EQ(stored("Stock/Code").toString(), QStringLiteral("688112"));
    EXPECT_EQ(stored("Stock/Exchang").toInt(), 5);

    start();
    EXPECT_EQ(page->orderBook()->currentStock().code, QStringLiteral("688112"));
    ASSERT_NE(row(QStringLiteral("688112")), nullptr);
    EXPECT_TRUE(row(QStringLiteral("688112"))->isSelectedRow());
    EXPECT_FALSE(row(QStringLiteral("600000"))->isSelectedRow());

    // A code that is no longer listed: the first row, as on a first start.
    {
        QSettings ini(SettingSingleton::getInstance()->getCurrentUserIni(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Stock/Code"), QStringLiteral("688999"));
    }
    start();
    EXPECT_EQ(page->orderBook()->currentStock().code, QStringLiteral("600000"));
    EXPECT_EQ(stored("Stock/Code").toString(), QStringLiteral("688999"));
}

// The stock kept last is one the block does not list: the composite index the single-stock page
// opens on when nothing was chosen. The order book and the highlight agree on the first row
// instead of the book showing the index beside a list that highlights another stock.
TEST_F(MarketRestartTest, AStoredStockTheBlockDoesNotListGivesWayToTheFirstRow)
{
    Market::QuoteDef::QuoteInstrumentInfo index = mainlandStock("000001");
    index.setInt(Market::QuoteDef::QuoteInstrumentInfo::InstrumentTypeAt, 4);
    StockSearchCache::getInstance()->Initialize(
        {mainlandStock("600000"), mainlandStock("600036"), mainlandStock("688112"), index});
    {
        QSettings ini(SettingSingleton::getInstance()->getCurrentUserIni(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Stock/Code"), QStringLiteral("000001"));
        ini.setValue(QStringLiteral("Stock/Exchang"), 5);
    }
    start();
    EXPECT_EQ(page->orderBook()->currentStock().code, QStringLiteral("600000"));
    ASSERT_NE(row(QStringLiteral("600000")), nullptr);
    EXPECT_TRUE(row(QStringLiteral("600000"))->isSelectedRow());
    // The page's own choice does not overwrite what the other pages kept.
    EXPECT_EQ(stored("Stock/Code").toString(), QStringLiteral("000001"));

    // A row clicked now is the book's stock as before.
    QTest::mouseClick(row(QStringLiteral("600036")), Qt::LeftButton);
    EXPECT_EQ(page->orderBook()->currentStock().code, QStringLiteral("600036"));
    EXPECT_TRUE(row(QStringLiteral("600036"))->isSelectedRow());
    EXPECT_FALSE(row(QStringLiteral("600000"))->isSelectedRow());
}

} // namespace
