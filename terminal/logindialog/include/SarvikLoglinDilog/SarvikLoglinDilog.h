#pragma once

#include <SarvikLoglinDilog/Export.h>

#include <QDialog>

class LoginSettingWidget;
class LoginWidget;
class QFrame;
class QLabel;
class QStackedLayout;

// The modal login dialog the start-up sequence runs before the main window: a decorative left
// panel and, on the right, the login form and the server-line page. It is accepted only after
// a completed login; closing it rejects it and asks the application to exit with 0. GUI
// thread.
class SARVIKLOGLINDILOG_API SarvikLoglinDilog : public QDialog {
    Q_OBJECT
public:
    explicit SarvikLoglinDilog(bool languageRestart, QWidget* parent = nullptr);
    ~SarvikLoglinDilog() override;

    LoginWidget* loginPage() const { return m_login; }
    LoginSettingWidget* settingPage() const { return m_setting; }
    int currentPage() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onClose();
    void onSetting();
    void getOkOrCancal();

    QWidget* m_right;
    QFrame* m_left;
    LoginWidget* m_login;
    QStackedLayout* m_stack;
    LoginSettingWidget* m_setting;
    QLabel* m_logo;
};
