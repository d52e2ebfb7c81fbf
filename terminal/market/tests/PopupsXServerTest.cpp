#include "HoverTierWidget.h"
#include "SarvikQuoteMenu.h"
#include "SecondTierWidget.h"
#include "ThirdTierWidget.h"

#include <QV/Testing/VirtualDisplay.h>

#include <SharedGlobals/LTranslater.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// The popups are frameless top-level windows that hide when they lose the focus. Offscreen
// there is no window focus to lose, so this runs again in a child of this program on a private
// Xvfb with the xcb platform (skipped only when no X server starts).
TEST(PopupsUnderXServer, FocusLossHidesThePopupsOnXcb)
{
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) GTEST_SKIP() << "already the child";
    QV::Testing::VirtualDisplay x(QStringLiteral("1280x800x24"));
    if (!x.start()) GTEST_SKIP() << "no X server could start";
    const auto r = x.run(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PopupsOnXcb.*")},
                         x.childEnvironment(), 120000);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.right(6000).toStdString();
    EXPECT_TRUE(r.output.contains("[  PASSED  ]")) << r.output.right(2000).toStdString();
    EXPECT_FALSE(r.output.contains("[  SKIPPED ]")) << r.output.right(2000).toStdString();
}

namespace popups_x {

BlockItemPtr popupNode(const std::string& name, const BlockItemPtr& parent = nullptr)
{
    auto n = std::make_shared<BlockItem>();
    n->m_BlockName = name;
    if (parent) {
        n->m_Parent = parent;
        parent->m_Childs.push_back(n);
    }
    return n;
}

// One market of twelve blocks, the first with five sub-blocks: narrow, the row overflows.
BlockItemPtr menuTree()
{
    auto root = popupNode("root");
    auto market = popupNode(LTranslater::getTranstext(367).toStdString(), root);
    for (int b = 0; b < 12; ++b) {
        auto block = popupNode("Block" + std::to_string(b), market);
        if (b == 0)
            for (int s = 0; s < 5; ++s) popupNode("Sub" + std::to_string(s), block);
    }
    return root;
}

class PopupsOnXcb : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "runs in the X server child";
        root = menuTree();
        window = std::make_unique<QWidget>();
        window->setGeometry(100, 100, 700, 300);
        menu = new SarvikQuoteMenu(nullptr, [this] { return root; });
        menu->setParent(window.get());
        menu->setGeometry(0, 0, 500, menu->height());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 10000));
        ASSERT_TRUE(activate(window.get()));
    }

    // Without a window manager a window takes the focus only once the server shows it.
    static bool activate(QWidget* w)
    {
        return QTest::qWaitFor(
            [w] {
                if (!w->isActiveWindow()) w->activateWindow();
                return w->isActiveWindow();
            },
            10000);
    }

    BlockItemPtr root;
    std::unique_ptr<QWidget> window;
    SarvikQuoteMenu* menu = nullptr;
};

TEST_F(PopupsOnXcb, ThirdTierHidesWhenAnotherWindowTakesTheFocus)
{
    ThirdTierWidget* popup = menu->thirdTierPopup();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QCursor::setPos(window->mapToGlobal(QPoint(400, 20)));
        menu->onSecondTierDropDown(QStringLiteral("Block0"));
        ASSERT_TRUE(popup->isVisible());
        // The popup takes the focus by itself: the user does not click into it first.
        ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isActiveWindow(); }, 10000));
        EXPECT_FALSE(window->isActiveWindow());
        ASSERT_TRUE(activate(window.get()));
        EXPECT_TRUE(QTest::qWaitFor([popup] { return !popup->isVisible(); }, 10000));
    }
}

TEST_F(PopupsOnXcb, OverflowHidesWhenAnotherWindowTakesTheFocus)
{
    QLabel* arrow = menu->overflowArrow();
    ASSERT_TRUE(QTest::qWaitFor([arrow] { return arrow->isVisible(); }, 5000)) << "the row does not overflow";
    HoverTierWidget* popup = menu->overflowPopup();
    // The pointer over the overflow arrow shows the popup (the arrow sits in the second row).
    const QPoint at = arrow->mapTo(menu, arrow->rect().center());
    QMouseEvent move(QEvent::MouseMove, at, menu->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(menu, &move);
    ASSERT_TRUE(popup->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isActiveWindow(); }, 10000));
    ASSERT_TRUE(activate(window.get()));
    EXPECT_TRUE(QTest::qWaitFor([popup] { return !popup->isVisible(); }, 10000));
}

// While the third tier is open the overflow stays: the focus went from one popup to the other.
TEST_F(PopupsOnXcb, OverflowStaysWhileTheThirdTierTakesTheFocus)
{
    QLabel* arrow = menu->overflowArrow();
    ASSERT_TRUE(QTest::qWaitFor([arrow] { return arrow->isVisible(); }, 5000));
    HoverTierWidget* overflow = menu->overflowPopup();
    ThirdTierWidget* third = menu->thirdTierPopup();
    const QPoint at = arrow->mapTo(menu, arrow->rect().center());
    QMouseEvent move(QEvent::MouseMove, at, menu->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(menu, &move);
    ASSERT_TRUE(QTest::qWaitFor([overflow] { return overflow->isActiveWindow(); }, 10000));
    QCursor::setPos(window->mapToGlobal(QPoint(400, 20)));
    menu->onSecondTierDropDown(QStringLiteral("Block0"));
    ASSERT_TRUE(QTest::qWaitFor([third] { return third->isActiveWindow(); }, 10000));
    EXPECT_TRUE(overflow->isVisible());
    // Leaving both hides both.
    ASSERT_TRUE(activate(window.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !third->isVisible() && !overflow->isVisible(); }, 10000));
}

} // namespace
