#pragma once

#include <SarvikLoglinDilog/Export.h>
#include <SarvikLoglinDilog/RegistController.h>

#include <SarvikCommon/ReceiveAreaInfoData.h>

#include <QDialog>
#include <QPoint>
#include <QTimer>

#include <functional>
#include <thread>
#include <vector>

class CustomLogCombox;
class LableButton;
class PasswordLineEdit;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The registration (mode 1) and password-reset (mode 2) dialog: the phone number with its
// area, an SMS verification code with a 60-second countdown, the new password twice. Its
// requests run on a thread of their own, one at a time, while the dialog waits unlocked for
// nothing but its own close button. GUI thread.
class SARVIKLOGLINDILOG_API AccountSetBase : public QDialog {
    Q_OBJECT
public:
    AccountSetBase();
    ~AccountSetBase() override;

    void setRegistMode();
    void setResetMode();
    // After a mode call: the number and area the login form holds (the reset form starts with
    // them).
    void takeAccount(const QString& phone, const ReceiveAreaInfoData& area, const QString& areaCode);
    int mode() const { return m_mode; }
    RegistController* worker() { return &m_worker; }
    // The user web page's server (plain HTTP), a deployment setting.
    static void setUserWebBase(const QString& base);
    // One countdown step (the timer's tick); public so the countdown can be driven directly.
    void tick();
    // True while a request is out.
    bool busy() const { return m_busy; }

signals:
    // A registration or reset went through, just before the dialog closes: the number, its
    // area code and the text that says what was done, for the login form to take over.
    void sigAccountReady(const QString& phone, const QString& areaCode, const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void resetFields();
    void showMessage(const QString& text, bool success = false);
    void placeCodeButton();
    bool checkInput();
    void onAreaInfo();
    void onGetCode();
    void onSubmit();
    void onWorkerMessage(bool ok, const QString& text);
    void stopCountdown();
    QString currentAreaCode() const;
    // Runs a request off the GUI thread; `done` runs on the GUI thread with its result.
    void run(std::function<bool()> request, std::function<void(bool)> done);

    int m_mode = 1;
    QGridLayout* m_grid;
    QWidget* m_content;
    QPoint m_dragOrigin;
    bool m_dragging = false;
    RegistController m_worker;
    QPushButton* m_closeBtn;
    std::vector<ReceiveAreaInfoData> m_areas;
    bool m_codeRequested = false;
    bool m_submitting = false;
    bool m_busy = false;
    QTimer m_timer;
    int m_countdown = 60;
    QLabel* m_title;
    CustomLogCombox* m_account;
    QLineEdit* m_code;
    PasswordLineEdit* m_password;
    PasswordLineEdit* m_confirm;
    QCheckBox* m_agree;
    LableButton* m_agreeLink;
    QLabel* m_message;
    QPushButton* m_submit;
    LableButton* m_getCode;
    std::thread m_request;
};
