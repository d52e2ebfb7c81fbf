#include "pages/SarvikAppTrading.h"
#include "pages/SarvikMarket.h"
#include "window/FrameMessage.h"
#include "window/MainContent.h"
#include "window/MenuToolWidget.h"
#include "window/MenuWidget.h"
#include "window/NavigationMenu.h"
#include "window/TitleWidget.h"
#include "window/UserImage.h"
#include "window/UserTooltip.h"

#include <SarvikBLL/FrameManager.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

TEST(MainContent, SimpleMessagesBecomeSignalsAndUnreadableOnesAreIgnored)
{
    MainContent content;
    QSignalSpy set(&content, &MainContent::SigSet);
    QSignalSpy restore(&content, &MainContent::SigDoubleClick);
    QSignalSpy width(&content, &MainContent::sigMiniWidth);
    struct Case {
        QVariant message;
        int set, restore, width;
    };
    const Case cases[] = {
        {FrameMessage::make(0), 1, 0, 0},
        {FrameMessage::make(1), 0, 1, 0},
        {FrameMessage::make(2), 0, 0, 1},
        {FrameMessage::make(7), 0, 0, 0},
        {FrameMessage::make(8), 0, 0, 0},
        {QVariant(2), 0, 0, 1},                         // a plain number converts
        {QVariant(QStringLiteral("settings?")), 0, 0, 0}, // unreadable: not "open the settings"
        {QVariant(), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toString().toStdString());
        set.clear();
        restore.clear();
        width.clear();
        FrameManager::getInstance()->FrameManagerSendMessage(c.message);
        EXPECT_EQ(set.count(), c.set);
        EXPECT_EQ(restore.count(), c.restore);
        EXPECT_EQ(width.count(), c.width);
    }
}

namespace {

// A page that counts what the content area tells it.
class CountingPage : public FrameContainerBase {
public:
    CountingPage(QWidget* parent, bool active) : FrameContainerBase(parent, active) {}
    void SetActivate(bool active) override
    {
        FrameContainerBase::SetActivate(active);
        ++(active ? m_activations : m_deactivations);
    }
    int activations() const { return m_activations; }
    int deactivations() const { return m_deactivations; }

protected:
    void CustomEvent(StockSearch) override {}
    void ReceiveSimpleMessage(const QVariant&) override {}

private:
    int m_activations = 0;
    int m_deactivations = 0;
};

} // namespace

TEST(MainContent, SwitchPageActivatesSetCurrentPageDoesNot)
{
    MainContent content;
    CountingPage market(nullptr, true);
    CountingPage trading(nullptr, false);
    content.addPage(&market);
    content.addPage(&trading);
    content.setCurrentPage(&market);
    EXPECT_EQ(market.activations(), 0);

    content.switchPage(&trading);
    EXPECT_EQ(content.currentPage(), &trading);
    EXPECT_EQ(market.deactivations(), 1);
    EXPECT_EQ(trading.activations(), 1);
    EXPECT_TRUE(trading.getActivate());
    EXPECT_FALSE(market.getActivate());

    // The current page again: deactivated and activated once more.
    content.switchPage(&trading);
    EXPECT_EQ(trading.deactivations(), 1);
    EXPECT_EQ(trading.activations(), 2);

    // Stock messages never change the page.
    StockSearch message;
    message.target = 2;
    FrameManager::getInstance()->FrameManagerSendMessage(message);
    EXPECT_EQ(content.currentPage(), &trading);

    // An empty stack has nothing to deactivate.
    MainContent empty;
    CountingPage other(nullptr, false);
    empty.switchPage(&other);
    EXPECT_EQ(other.activations(), 1);
}

TEST(TitleWidget, ButtonsAndMouseSignalAndMaxStateToggles)
{
    TitleWidget title;
    title.resize(800, 41);
    title.show();
    QSignalSpy max(&title, &TitleWidget::sendMax);
    QSignalSpy mouse(&title, &TitleWidget::sigMouseState);
    QSignalSpy close(&title, &TitleWidget::sendClose);
    QSignalSpy min(&title, &TitleWidget::sendMin);
    QSignalSpy restore(&title, &TitleWidget::sigRestore);

    for (const char* name : {"titleCloseBtn", "titleMiniBtn", "maximizeButton", "restoreBtn"})
        title.findChild<QPushButton*>(QLatin1String(name))->click();
    EXPECT_EQ(close.count(), 1);
    EXPECT_EQ(min.count(), 1);
    EXPECT_EQ(max.count(), 1);
    EXPECT_EQ(restore.count(), 1);

    // Right-button release still reports the mouse up; a left double click maximizes.
    QTest::mouseRelease(&title, Qt::RightButton, Qt::NoModifier, QPoint(400, 20));
    ASSERT_EQ(mouse.count(), 1);
    EXPECT_FALSE(mouse[0][0].toBool());
    QTest::mouseDClick(&title, Qt::LeftButton, Qt::NoModifier, QPoint(400, 20));
    EXPECT_EQ(max.count(), 2);

    QPushButton* maximize = title.findChild<QPushButton*>(QStringLiteral("maximizeButton"));
    EXPECT_TRUE(title.maxState());
    title.toggleMaxState();
    EXPECT_FALSE(title.maxState());
    EXPECT_EQ(maximize->property("maximizeProperty").toString(), QStringLiteral("restore"));
    title.toggleMaxState();
    EXPECT_TRUE(title.maxState());
    EXPECT_EQ(maximize->property("maximizeProperty").toString(), QStringLiteral("maximize"));

    // Buttons sit at the right edge, close last.
    EXPECT_EQ(title.findChild<QPushButton*>(QStringLiteral("titleCloseBtn"))->geometry().right(), 799);
}

TEST(MenuWidget, ReportsItsMinimumHeightOnceAndPlacesTheButtonsAtTheBottom)
{
    MenuWidget bar;
    QSignalSpy minimum(&bar, &MenuWidget::SigMiniHeight);
    SarvikMarket market(nullptr, false);
    SarvikAppTrading trading(nullptr, false);
    bar.setMenus({market.getModel(), trading.getModel()}, 2);
    bar.resize(56, 700);
    bar.setMenus({market.getModel(), trading.getModel()}, 10);
    ASSERT_EQ(minimum.count(), 1);
    auto* settings = bar.findChild<QPushButton*>(QStringLiteral("menuSettingBtn"));
    auto* contact = bar.findChild<QPushButton*>(QStringLiteral("menumContactBtn"));
    auto* message = bar.findChild<QPushButton*>(QStringLiteral("menumMessageBtn"));
    EXPECT_EQ(minimum[0][0].toInt(), contact->height() + settings->height() + bar.userImage()->height() +
                                         bar.navigationMenu()->height() + 120);
    EXPECT_EQ(settings->geometry().bottom(), 700 - 4 - 1);
    EXPECT_EQ(message->geometry().bottom() + 2, contact->geometry().top() - 1);
    EXPECT_EQ(bar.navigationMenu()->y(), bar.userImage()->height() + 28);

    // The contact button runs the contact dialog, the one the bar made.
    QDialog* ran = nullptr;
    bar.setContactRunner([&](QDialog& dialog) { ran = &dialog; });
    contact->click();
    EXPECT_NE(ran, nullptr);
    EXPECT_EQ(ran, bar.contactDialog());

    QSignalSpy messages(&bar, &MenuWidget::sigShowMessage);
    QSignalSpy tool(&bar, &MenuWidget::SigToolTip);
    message->click();
    settings->click();
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(tool.count(), 1);
}

TEST(MenuWidget, UserCardAndToolMenuAskForASwitchOfUser)
{
    MenuWidget bar;
    QSignalSpy reboot(&bar, &MenuWidget::sigReboot);
    bar.userCard()->findChild<QPushButton*>(QStringLiteral("buyButton"))->click();
    ASSERT_EQ(reboot.count(), 1);
    EXPECT_EQ(reboot[0][0].toInt(), 100);

    MenuToolWidget tool;
    QSignalSpy toolReboot(&tool, &MenuToolWidget::sigReboot);
    QSignalSpy closed(&tool, &MenuToolWidget::SigClose);
    tool.findChild<QPushButton*>(QStringLiteral("radiusLBtn"))->click();
    tool.show();
    tool.findChild<QPushButton*>(QStringLiteral("radiusRBtn"))->click();
    ASSERT_EQ(toolReboot.count(), 1);
    EXPECT_EQ(toolReboot[0][0].toInt(), 100);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(tool.isHidden());
}

TEST(MenuWidget, PicturesFallBackWhenThePhotoIsMissing)
{
    SystemSingleton::getInstance()->setUserImageUrl(QStringLiteral("/nonexistent/photo.png"));
    UserTooltip card;
    const QPixmap photo = card.findChild<QLabel*>(QStringLiteral("imageLb"))->pixmap(Qt::ReturnByValue);
    EXPECT_FALSE(photo.isNull()); // the default photo

    UserImage image;
    image.setPhoto(QStringLiteral("/nonexistent/photo.png"));
    EXPECT_FALSE(image.hasPhoto());
    EXPECT_FALSE(image.size().isEmpty());
    // The default user picture fills the frame (not an empty circle): its middle is painted.
    QImage shown(image.size(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::transparent);
    image.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren); // the widget's own painting only
    const QColor middle = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    EXPECT_EQ(middle.alpha(), 255) << middle.name(QColor::HexArgb).toStdString();
    SystemSingleton::getInstance()->setUserImageUrl(QString());
}
