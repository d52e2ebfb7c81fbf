#include "FirstTierWidget.h"
#include "SarvikQuoteMenu.h"
#include "SecondTierWidget.h"
#include "ThirdTierWidget.h"

#include <SharedGlobals/LTranslater.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

BlockItemPtr node(const QString& name, BlockItemPtr parent = nullptr)
{
    auto n = std::make_shared<BlockItem>();
    n->m_BlockName = name.toStdString();
    if (parent) {
        n->m_Parent = parent;
        parent->m_Childs.push_back(n);
    }
    return n;
}

// Markets A-shares, HK and US; each has `blocks` blocks, block 0 with three sub-blocks.
BlockItemPtr tree(int blocks)
{
    auto root = node(QStringLiteral("root"));
    for (int market : {367, 160, 162}) {
        auto m = node(LTranslater::getTranstext(market), root);
        for (int b = 0; b < blocks; ++b) {
            auto block = node(QStringLiteral("B%1").arg(b), m);
            if (b == 0)
                for (int s = 0; s < 3; ++s) node(QStringLiteral("S%1").arg(s), block);
        }
    }
    return root;
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = tree(8);
        menu = std::make_unique<SarvikQuoteMenu>(nullptr, [this] { return root; });
    }
    QString path(std::initializer_list<QString> parts) const
    {
        QString p;
        for (const QString& s : parts) p += QStringLiteral("|") + s;
        return p;
    }

    BlockItemPtr root;
    std::unique_ptr<SarvikQuoteMenu> menu;
};

TEST_F(MenuTest, StartsOnTheFirstMarketAndAnnouncesItsFirstSubBlock)
{
    EXPECT_EQ(menu->marketItems().size(), 4);
    EXPECT_EQ(menu->currentMarket(), 1);
    EXPECT_EQ(menu->currentBlock(), 0);
    EXPECT_EQ(menu->currentSubBlock(), 0);
    EXPECT_TRUE(menu->firstTierButtons()[1]->isPressed());
    QSignalSpy changed(menu.get(), &SarvikQuoteMenu::sigBlockChanged);
    menu->sendCurrentBlock(true);
    ASSERT_EQ(changed.size(), 1);
    const QString a = LTranslater::getTranstext(367);
    EXPECT_EQ(changed[0][0].toString(), path({a, QStringLiteral("B0"), QStringLiteral("S0")}));
    EXPECT_TRUE(changed[0][2].toBool());
}

TEST_F(MenuTest, ChoosingMarketsBlocksAndSubBlocks)
{
    QSignalSpy changed(menu.get(), &SarvikQuoteMenu::sigBlockChanged);
    const QString hk = LTranslater::getTranstext(160);
    // The current market's button does nothing.
    QTest::mouseClick(menu->firstTierButtons()[1], Qt::LeftButton);
    EXPECT_TRUE(changed.isEmpty());

    QTest::mouseClick(menu->firstTierButtons()[2], Qt::LeftButton);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.takeFirst()[0].toString(), path({hk, QStringLiteral("B0"), QStringLiteral("S0")}));

    menu->onSecondTierPressed(QStringLiteral("B3"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.takeFirst()[0].toString(), path({hk, QStringLiteral("B3")}));
    // An already pressed block button does nothing.
    QTest::mouseClick(menu->rowButtons()[3], Qt::LeftButton, {}, {5, 5});
    EXPECT_TRUE(changed.isEmpty());

    // A sub-block of another block moves the current block there first.
    menu->onThirdTierPressed(QStringLiteral("S2"), 2, 0);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.takeFirst()[0].toString(), path({hk, QStringLiteral("B0"), QStringLiteral("S2")}));
    EXPECT_EQ(menu->currentBlock(), 0);
    EXPECT_TRUE(menu->rowButtons()[0]->isPressed());
    EXPECT_FALSE(menu->rowButtons()[3]->isPressed());
    EXPECT_EQ(menu->rowButtons()[0]->shownText(), QStringLiteral("S2"));

    // Coming back to the block keeps its chosen sub-block; unknown names are ignored.
    menu->onSecondTierPressed(QStringLiteral("B1"));
    menu->onSecondTierPressed(QStringLiteral("B0"));
    EXPECT_EQ(changed.last()[0].toString(), path({hk, QStringLiteral("B0"), QStringLiteral("S2")}));
    changed.clear();
    menu->onSecondTierPressed(QStringLiteral("nothing"));
    menu->onFirstTierPressed(QStringLiteral("nothing"));
    EXPECT_TRUE(changed.isEmpty());
}

TEST_F(MenuTest, WatchListGroupsAnnounceTheirExchanges)
{
    QSignalSpy changed(menu.get(), &SarvikQuoteMenu::sigBlockChanged);
    QSignalSpy self(menu.get(), &SarvikQuoteMenu::sigSelfpress);
    menu->onFirstTierPressed(LTranslater::getTranstext(386));
    ASSERT_EQ(menu->rowButtons().size(), 4);
    EXPECT_EQ(menu->rowButtons()[0]->name(), LTranslater::getTranstext(387));
    EXPECT_TRUE(menu->rowButtons()[0]->isPressed());
    const int expected[] = {0, 7, 9, 6};
    for (int i : {2, 1, 3, 0}) menu->onSecondTierPressed(menu->rowButtons()[i]->name());
    ASSERT_EQ(self.size(), 5);
    EXPECT_EQ(self[0][0].toInt(), 0);
    EXPECT_EQ(self[1][0].toInt(), expected[2]);
    EXPECT_EQ(self[2][0].toInt(), expected[1]);
    EXPECT_EQ(self[3][0].toInt(), expected[3]);
    EXPECT_EQ(self[4][0].toInt(), expected[0]);
    // The watch list never announces a block.
    menu->sendCurrentBlock(true);
    EXPECT_TRUE(changed.isEmpty());
}

TEST_F(MenuTest, BlocksThatDoNotFitMoveIntoTheOverflowAndBack)
{
    for (SecondTierWidget* b : menu->rowButtons()) b->setFixedWidth(100);
    menu->resize(450, menu->height());
    menu->relayoutSecondTier();
    // 23 + 5 × 100 > 450 at the fifth button: the fifth and later move, the four before fit
    // beside the arrow.
    EXPECT_EQ(menu->overflowStart(), 4);
    EXPECT_EQ(menu->rowButtons().size(), 4);
    EXPECT_EQ(menu->overflowButtons().size(), 4);
    EXPECT_FALSE(menu->overflowArrow()->isHidden());

    // Only the first fits: it stays, the rest move (the row is never left with the arrow alone).
    menu->resize(150, menu->height());
    menu->relayoutSecondTier();
    EXPECT_EQ(menu->overflowStart(), 1);
    ASSERT_EQ(menu->rowButtons().size(), 1);
    EXPECT_EQ(menu->rowButtons()[0]->name(), QStringLiteral("B0"));
    EXPECT_EQ(menu->overflowButtons().size(), 7);
    EXPECT_FALSE(menu->overflowArrow()->isHidden());

    menu->resize(650, menu->height());
    menu->relayoutSecondTier();
    EXPECT_EQ(menu->rowButtons().size(), 6);
    EXPECT_EQ(menu->rowButtons()[5]->name(), QStringLiteral("B5"));
    EXPECT_FALSE(menu->overflowArrow()->isHidden());

    menu->resize(2000, menu->height());
    menu->relayoutSecondTier();
    EXPECT_EQ(menu->rowButtons().size(), 8);
    EXPECT_TRUE(menu->overflowButtons().isEmpty());
    EXPECT_TRUE(menu->overflowArrow()->isHidden());

    // A first button wider than the menu moves nothing.
    menu->rowButtons()[0]->setFixedWidth(3000);
    menu->relayoutSecondTier();
    EXPECT_TRUE(menu->overflowButtons().isEmpty());
    EXPECT_TRUE(menu->overflowArrow()->isHidden());
}

// Long market names in a menu as narrow as the market page's list at the smallest window: the
// tabs shrink and stay inside the menu, side by side, the side-panel button beside them.
TEST(MenuNarrow, MarketTabsShareANarrowRowWithoutOverlapping)
{
    auto root = node(QStringLiteral("root"));
    for (const char* name : {"Mainland A-shares", "Hong Kong stocks", "United States stocks"})
        node(QStringLiteral("B0"), node(QString::fromLatin1(name), root));
    auto menu = std::make_unique<SarvikQuoteMenu>(nullptr, [root] { return root; });
    const QList<FirstTierWidget*> tabs = menu->firstTierButtons();
    ASSERT_EQ(tabs.size(), 4);
    int full = 0;
    for (FirstTierWidget* t : tabs) full += t->sizeHint().width();
    for (const int width : {full + 200, 520, 420}) {
        SCOPED_TRACE(width);
        menu->setFixedWidth(width);
        menu->show();
        menu->layout()->activate();
        QCoreApplication::processEvents();
        const QRect inside = menu->rect();
        QRect previous;
        for (FirstTierWidget* t : tabs) {
            SCOPED_TRACE(t->name().toStdString());
            EXPECT_TRUE(inside.contains(t->geometry())) << t->geometry().x() << "+" << t->geometry().width();
            EXPECT_GE(t->width(), t->minimumWidth());
            if (!previous.isNull()) EXPECT_FALSE(previous.intersects(t->geometry()));
            previous = t->geometry();
        }
        const QRect side = menu->sidePanelButton()->geometry();
        EXPECT_TRUE(inside.contains(side));
        EXPECT_FALSE(previous.intersects(side));
        // With room to spare each tab has its full width.
        if (width > full) for (FirstTierWidget* t : tabs) EXPECT_EQ(t->width(), t->sizeHint().width());
    }
}

TEST_F(MenuTest, ReloadWithFewerBlocksKeepsTheIndicesInsideTheLists)
{
    menu->onSecondTierPressed(QStringLiteral("B6"));
    ASSERT_EQ(menu->currentBlock(), 6);
    QSignalSpy changed(menu.get(), &SarvikQuoteMenu::sigBlockChanged);
    menu->basicChanged(7);  // another market: only the markets list
    EXPECT_TRUE(changed.isEmpty());
    root = tree(2);
    menu->basicChanged(5);
    EXPECT_EQ(menu->blockItems().size(), 2);
    EXPECT_EQ(menu->currentBlock(), 1);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toString(), path({LTranslater::getTranstext(367), QStringLiteral("B1")}));
    EXPECT_FALSE(changed[0][2].toBool());
    // A tree without markets leaves the menu alone; an empty one too.
    root = node(QStringLiteral("root"));
    menu->basicChanged(5);
    EXPECT_EQ(menu->marketItems().size(), 1);
    menu->sendCurrentBlock(true);
    root.reset();
    menu->basicChanged(5);
}

TEST(MenuWithoutTree, HasNoButtonsAndAnnouncesNothing)
{
    SarvikQuoteMenu menu(nullptr, [] { return BlockItemPtr(); });
    QSignalSpy changed(&menu, &SarvikQuoteMenu::sigBlockChanged);
    menu.sendCurrentBlock(true);
    EXPECT_TRUE(menu.firstTierButtons().isEmpty());
    EXPECT_TRUE(changed.isEmpty());
}

} // namespace
