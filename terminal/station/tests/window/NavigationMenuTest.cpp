#include "window/NavigationMenu.h"

#include "pages/SarvikAppTrading.h"
#include "pages/SarvikMarket.h"
#include "pages/SarvikSignalStock.h"
#include "window/FrameMessage.h"

#include <SarvikBLL/FrameManager.h>
#include <SharedGlobals/ScreensDpi.h>

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(NavigationStruct)

namespace {

// The three pages' entries, as the main window hands them over.
struct Menu {
    SarvikMarket market{nullptr, false};
    SarvikSignalStock single{nullptr, false};
    SarvikAppTrading trading{nullptr, false};
    NavigationMenu menu;
    explicit Menu(int current = 2)
    {
        // The spies read the entry out of a QVariant: the type must be known whichever test runs first.
        qRegisterMetaType<NavigationStruct>();
        menu.setFixedWidth(56);
        menu.setMenus({market.getModel(), single.getModel(), trading.getModel()}, current);
    }
    std::vector<int> choices(QSignalSpy& spy)
    {
        std::vector<int> ids;
        for (const auto& call : spy) ids.push_back(call[0].value<NavigationStruct>().moduleId);
        return ids;
    }
};

} // namespace

TEST(NavigationMenu, ClicksSelectAndGoBackWalksTheHistory)
{
    qRegisterMetaType<NavigationStruct>();
    Menu m;
    QSignalSpy chosen(&m.menu, &NavigationMenu::sigCurrentMenu);

    // A click on the current entry does nothing.
    QTest::mouseClick(&m.menu, Qt::LeftButton, Qt::NoModifier, m.menu.hitRect(2).center());
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_TRUE(m.menu.history().empty());

    QTest::mouseClick(&m.menu, Qt::LeftButton, Qt::NoModifier, m.menu.hitRect(3).center());
    QTest::mouseClick(&m.menu, Qt::LeftButton, Qt::NoModifier, m.menu.hitRect(10).center());
    // A right click and a click between entries choose nothing.
    QTest::mouseClick(&m.menu, Qt::RightButton, Qt::NoModifier, m.menu.hitRect(2).center());
    QTest::mouseClick(&m.menu, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(m.choices(chosen), (std::vector<int>{3, 10}));
    EXPECT_EQ(m.menu.selectionRect().top(), m.menu.iconRect(10).top() - 10);

    m.menu.goBack();
    m.menu.goBack();
    m.menu.goBack(); // empty history: nothing
    EXPECT_EQ(m.choices(chosen), (std::vector<int>{3, 10, 3, 2}));
    EXPECT_EQ(m.menu.currentId(), 2);
    EXPECT_TRUE(m.menu.history().empty());
}

TEST(NavigationMenu, StockMessagesMoveTheCurrentEntry)
{
    struct Case {
        int current;
        int target;
        int after;
        std::vector<int> emitted;
    };
    const Case cases[] = {
        {2, 1, 3, {3}},       // the page in front is the market: on to the single stock
        {10, 1, 10, {}},      // the trading page is in front: stays
        {10, 3, 3, {3}},      // single stock from anywhere
        {2, 11, 10, {10}},    // the trading page (11 has no entry of its own)
        {2, 0, 2, {}},        // no target
        {2, -1, 2, {}},
        {2, 42, 2, {}},       // no such entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target);
        Menu m(c.current);
        QSignalSpy chosen(&m.menu, &NavigationMenu::sigCurrentMenu);
        StockSearch message;
        message.kind = StockSearch::KindInstrument;
        message.target = c.target;
        FrameManager::getInstance()->FrameManagerSendMessage(message);
        EXPECT_EQ(m.menu.currentId(), c.after);
        EXPECT_EQ(m.choices(chosen), c.emitted);
    }
}

TEST(NavigationMenu, HeightFollowsTheFontAndIconsAreReadOnce)
{
    Menu m;
    QSignalSpy heights(&m.menu, &NavigationMenu::sigHeightChanged);
    m.menu.layoutMenus();
    QFont font;
    font.setPixelSize(ScreensDpi::getInstance().getFontsize());
    const int expected = (62 + QFontMetrics(font).height() + 10) * 3 + 22 * 4 + 10;
    EXPECT_EQ(m.menu.height(), expected);
    ASSERT_EQ(heights.count(), 1);
    EXPECT_EQ(heights[0][0].toInt(), expected);

    // Two pictures per entry (hover and current share one), read when the entries were set and
    // never again however often the menu is painted.
    const int loads = m.menu.pictureLoads();
    EXPECT_EQ(loads, 6);
    m.menu.resize(56, expected);
    for (int i = 0; i < 5; ++i) {
        QTest::mouseMove(&m.menu, m.menu.hitRect(i % 2 ? 3 : 10).center());
        m.menu.grab();
    }
    EXPECT_EQ(m.menu.pictureLoads(), loads);
    const QImage painted = m.menu.grab().toImage();
    // The current entry's highlight is painted in the selection colour.
    EXPECT_EQ(painted.pixelColor(1, m.menu.iconRect(2).top() - 5), QColor(64, 133, 236));
}

TEST(NavigationMenu, UnknownCurrentIdHighlightsNoEntryAndScaleMessagesAreRead)
{
    Menu m(0);
    EXPECT_EQ(m.menu.currentId(), 0);
    EXPECT_LT(m.menu.selectionRect().bottom(), m.menu.iconRect(2).top());

    // An unreadable simple message is ignored; a scale change keeps the layout.
    const QRect before = m.menu.iconRect(3);
    FrameManager::getInstance()->FrameManagerSendMessage(QVariant(QStringLiteral("garbage")));
    FrameManager::getInstance()->FrameManagerSendMessage(FrameMessage::make(FrameMessage::ScaleChanged));
    EXPECT_EQ(m.menu.iconRect(3), before);
}
