#pragma once

#include <SarvikLoglinDilog/AccountSetBase.h>
#include <SarvikLoglinDilog/Export.h>

#include <SarvikBLL/LoginUserdll.h>

#include <QWidget>

#include <boost/signals2/connection.hpp>

#include <memory>

class CustomLogCombox;
class LableButton;
class LoginController;
class PasswordLineEdit;
class QCheckBox;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QThread;
class QTimer;

// The first page of the login dialog: account, password, remember and automatic-login boxes,
// and the Login button. It checks the input, hands the attempt to its controller on the
// controller's thread, shows the progress of the instrument files and the failure texts, and
// saves a completed login before it tells the dialog. GUI thread.
class SARVIKLOGLINDILOG_API LoginWidget : public QWidget {
    Q_OBJECT
public:
    LoginWidget(bool languageRestart, QWidget* parent = nullptr);
    ~LoginWidget() override;

    LoginController* controller() const { return m_controller; }
    AccountSetBase* accountDialog() { return &m_accountDialog; }
    // For a restart to switch user: the saved user's auto-login is not acted on, so the form
    // waits for the user (the box and the saved choice stay as they are).
    void holdAutoLogin() { m_autoLoginHeld = true; }
    // How long closing waits for a web request of the controller in flight (default 2 s).
    void setCloseWait(int milliseconds) { m_closeWaitMs = milliseconds; }
    // How long the automatic login waits before it tries again after the server did not
    // answer (default 10 s).
    void setAutoRetry(int milliseconds) { m_autoRetryMs = milliseconds; }
    static constexpr int kAutoRetryMs = 10000;
    // How long a form that logs in by itself waits, from its showing, for the outcome before
    // it says that the server did not answer in time (it goes on trying). For every form
    // made after the call (default 12 s).
    static void setAutoNoticeLimit(int milliseconds);
    static constexpr int kAutoNoticeMs = 12000;
    QPushButton* loginButton() const { return m_loginBtn; }
    // Gives the keyboard focus back to the form: the first empty field, else the password.
    void focusForm();

signals:
    void sendLoadArea();
    void sendClose();
    void sendMin();
    void sendSetting();
    void sendSucceed();
    void sigLogin(QString account, QString password, QString areaCode);
    void downLoad(int filesDone);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct ProgressGate;

    bool inputValid();
    bool automatic() const;
    void retryAutomatically();
    enum class MessageKind { Error, Success };
    void showMessage(const QString& text, MessageKind kind = MessageKind::Error);
    void fitMessageRoom();
    void startAttempt();
    void onLogin();
    void onAreaInfo();
    void onResetData(const QString& areaCode);
    void onAccountReady(const QString& phone, const QString& areaCode, const QString& text);
    void onChangeData(const LoginUserData& user);
    void onDelData(const QString& areaCode, const QString& account);
    void onResult(bool ok, const QString& text);
    void onProgress(int done);
    void setLoadingView(bool on);
    QString currentAreaCode() const;

    QGridLayout* m_mainLayout;
    QGridLayout* m_lowerLayout;
    QWidget* m_content;
    QThread* m_thread;
    QPushButton* m_closeBtn;
    QPushButton* m_settingBtn;
    QPushButton* m_loginBtn;
    QPushButton* m_showPwdBtn;
    LableButton* m_registerBtn;
    QCheckBox* m_autoBox;
    CustomLogCombox* m_account;
    PasswordLineEdit* m_password;
    QCheckBox* m_rememberBox;
    LableButton* m_forgotBtn;
    QLabel* m_greeting;
    LoginController* m_controller;
    AccountSetBase m_accountDialog;
    QLabel* m_noAccount;
    QLabel* m_message;
    QProgressBar* m_progress;
    QLabel* m_nameLabel;
    QLabel* m_loadingLabel;
    bool m_inProgress = false;
    bool m_languageRestart;
    bool m_autoLoginHeld = false;
    int m_closeWaitMs = 2000;
    int m_autoRetryMs = kAutoRetryMs;
    // The last attempt's web login got no answer: an automatic login tries again.
    bool m_unanswered = false;
    bool m_quoteLost = false;
    bool m_resumeAfterQuoteLoss = false;
    QTimer* m_autoRetry = nullptr;
    QTimer* m_autoNotice = nullptr;
    bool m_autoNoticeArmed = false;
    // The instrument-file thread's progress reports pass this; closing shuts it first.
    std::shared_ptr<ProgressGate> m_progressGate;
    bool m_loadingView = false;
    boost::signals2::scoped_connection m_progressConnection;
};
