// The assets panel's currency list clicked as a window system delivers the click: the press to
// the widget under the mouse, the release to the open popup when there is one (it grabs the
// mouse), wherever the mouse is.

#include "AppAssetPanel.h"
#include "TotalAssets.h"

#include <SarvikChartLib/CutormCombox.h>
#include <SharedGlobals/LTranslater.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

// Named: a unity batch joins this file with the other panel tests.
namespace asset_panel_list {

// One event as the window system routes it: to the active popup if any, else to the widget.
void routed(QWidget* under, QEvent::Type type, const QPoint& at)
{
    QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : under;
    const QPoint global = under->mapToGlobal(at);
    QMouseEvent e(type, target->mapFromGlobal(global), global, Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

void click(QWidget* under)
{
    const QPoint at = under->rect().center();
    routed(under, QEvent::MouseButtonPress, at);
    routed(under, QEvent::MouseButtonRelease, at);
    QApplication::processEvents();
}

TEST(AppAssetPanelList, ACurrencyClickOpensTheListAndTheNextClickClosesIt)
{
    AppAssetPanel panel;
    panel.resize(520, 600);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    auto* edit = panel.findChild<QLineEdit*>(QStringLiteral("comEdit"));
    ASSERT_NE(edit, nullptr);
    CutormCombox* box = panel.currencyBox();

    click(edit);
    EXPECT_TRUE(box->view()->isVisible()) << "the release of the opening click closed the list";
    EXPECT_TRUE(box->GetShowHide());

    click(edit); // the press goes to the open list, outside it: the list closes and stays closed
    EXPECT_FALSE(box->view()->isVisible());
    EXPECT_FALSE(box->GetShowHide());

    // Choosing a currency from the opened list shows its table.
    click(edit);
    ASSERT_TRUE(box->view()->isVisible());
    box->setCurrentIndex(1);
    box->hidePopup();
    EXPECT_EQ(box->currentText(), LTranslater::getTranstext(430));
}

} // namespace asset_panel_list
