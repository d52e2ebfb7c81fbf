#include <SarvikMarket/SarvikMarket.h>

#include "SarvikQuoteMenu.h"
#include "SarvikQuoteTable.h"

#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikChartLib/LableButton.h>
#include <SarvikSignalStock/BuyPowerWidget.h>
#include <SarvikSignalStock/DishWidget.h>
#include <SharedGlobals/LTranslater.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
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
