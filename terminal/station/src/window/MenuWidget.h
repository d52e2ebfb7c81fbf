#pragma once

#include <SarvikBLL/NavigationStruct.h>
#include <SarvikChartLib/BaseStyleWidget.h>

#include <functional>
#include <memory>
#include <vector>

class CustomEventFilter;
class NavigationMenu;
class QDialog;
class QEvent;
class QPushButton;
class UserImage;
class UserTooltip;

// The 56 px bar along the main window's left edge: the user's picture (hover shows the user
// card), the navigation menu, and the messages, contact and settings buttons. Children are
// placed by hand. GUI thread.
class MenuWidget : public BaseStyleWidget {
    Q_OBJECT
public:
    explicit MenuWidget(QWidget* parent = nullptr);
    ~MenuWidget() override;

    void setMenus(std::vector<NavigationStruct> entries, int currentId);
    void goBack();

    NavigationMenu* navigationMenu() const { return m_navigationMenu; }
    UserImage* userImage() const { return m_userImage; }
    UserTooltip* userCard() const { return m_userCard.get(); }
    QDialog* contactDialog() const { return m_contactDialog.get(); }
    // Runs the contact dialog in place of its modal exec (tests drive it without a loop).
    void setContactRunner(std::function<void(QDialog&)> run) { m_contactRunner = std::move(run); }

signals:
    void sigCurrentMenu(NavigationStruct menu);
    void SigToolTip();
    void SigMiniHeight(int height);
    void sigShowMessage();
    void sigReboot(int code);
    // Declared for the pages' wiring; the bar itself never raises it.
    void sigShowTrading();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    void onHeightChanged(int height);
    void onPictureEvent(QEvent* event);

    UserImage* m_userImage;
    CustomEventFilter* m_pictureFilter;
    std::unique_ptr<UserTooltip> m_userCard;
    NavigationMenu* m_navigationMenu;
    QPushButton* m_settingsButton;
    std::unique_ptr<QDialog> m_contactDialog;
    QPushButton* m_contactButton;
    QPushButton* m_messageButton;
    bool m_firstHeight = true;
    std::function<void(QDialog&)> m_contactRunner;
};
