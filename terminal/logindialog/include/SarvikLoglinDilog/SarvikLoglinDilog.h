#pragma once

#include <SarvikLoglinDilog/Export.h>

#include <QDialog>
#include <QString>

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
    // How the dialog ended without a login ("close button", "Escape", or "closed by the
    // program" for a rejection from outside, such as the termination signals); empty while it
    // runs or after a login. It is logged when the dialog ends.
    QString closeReason() const { return m_closeReason; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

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
    QString m_cause;
    QString m_closeReason;
};
