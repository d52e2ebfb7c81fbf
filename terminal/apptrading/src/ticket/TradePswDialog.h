#pragma once

#include <SarvikChartLib/BaseDialog.h>

#include <QPointer>
#include <QSize>
#include <QVector>

#include <functional>

class BindDialog;
class LableButton;
class QLabel;
class QLineEdit;
class QPushButton;

// The trade login: the web service's trade login (with a picture code when the server asks),
// then the order system's login; a device not yet bound is bound first. The answers of the
// web-API channel arrive in slotLoginInfo. The password lives in its edit until it is sent and
// in memory only until the order-system login has it; it is never logged or stored. GUI thread.
class TradePswDialog : public BaseDialog {
    Q_OBJECT
public:
    explicit TradePswDialog(QWidget* parent = nullptr);
    ~TradePswDialog() override;

    // True while a dialog exists: the page opens no second one.
    static bool isOpen();
    // The one writer of the device-bound flag in the user's settings file (GUI thread).
    static void writeDeviceBound(const QString& userIni, bool bound = true);
    static bool readDeviceBound(const QString& userIni);
    // Largest picture code accepted (decoded bytes and pixels per side).
    static constexpr int kMaxPictureBytes = 1 << 20;
    static constexpr int kMaxPictureSide = 2000;

    void resetInput();
    void onLoginClicked();
    void onOmsLogin(int code, const QString& message);
    void layoutRows(bool withCode);
    void openForgetPassword();
    void setDeviceBound(bool bound) { m_deviceBound = bound; }
    // The web login in hand (0: none); the page sends it along so that its answer comes back
    // with it, and the dialog takes only the answer to its own request.
    quint64 webRequest() const { return m_webRequest; }
    // How long the order system may take to answer its login before the user is told.
    void setOmsLoginLimit(int milliseconds) { m_omsLimitMs = milliseconds; }
    static constexpr int kOmsLoginLimitMs = 15000;
    // How long the web login may take from the press, whatever waits before it on the
    // channel's thread; past it the user is told and its late answer is dropped.
    void setWebLoginLimit(int milliseconds) { m_webLimitMs = milliseconds; }
    static constexpr int kWebLoginLimitMs = 12000;
    static constexpr int kTextNoAnswerInTime = 9740;
    static constexpr int kTextOmsLoginLate = 9162;
    static constexpr int kTextDeviceBound = 9163;
    bool deviceBound() const { return m_deviceBound; }
    // Decodes a Base64 picture code within the limits; null when refused. A picture without a
    // size of its own takes fieldSize, the picture label's.
    static QPixmap decodePicture(const QString& base64, const QSize& fieldSize = QSize(40, 29));

    QLineEdit* accountEdit() const { return m_accountEdit; }
    QLineEdit* passwordEdit() const { return m_passwordEdit; }
    QLineEdit* codeEdit() const { return m_codeEdit; }
    QLabel* pictureLabel() const { return m_pictureLabel; }
    QPushButton* okButton() const { return m_okButton; }
    BindDialog* bindDialog() const;

    // Seams: the information box, how the bind dialog runs (modal by default), the order
    // system's login, the user's settings file.
    std::function<void(const QString& title, const QString& text)> inform;
    std::function<void(BindDialog*)> runBind;
    std::function<int(const QString& account, const QString& password)> omsLogin;
    std::function<bool(const QString& title, const QString& text)> askReset;
    // The user closed the dialog while the order system's login was unanswered: its late
    // success must not leave the order system logged in behind a locked terminal.
    std::function<void()> giveUpOmsLogin;
    QString userIni;

signals:
    void sigClose(bool ok);
    void SigGetCode();
    void SigTradeLogin(QString& account, QString& password, QString& _verifycode);
    void SigSms(QString str, QString str1);
    void SigBind(QString str, QString str1, QString str2, QString str3);
    void SigPicture(QString str, QString str1);
    void sigOmsLogin(QString, QString);

public slots:
    void slotLoginInfo(QVector<QString> answer);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void forgetPassword();
    void returnFrom(QObject* edit);
    // Whether a "tradeLogin" answer is the answer to this dialog's request in hand.
    bool ownWebAnswer(const QVector<QString>& answer) const;
    void omsLoginLate();
    void webLoginLate();
    // The information box, then the keyboard back in this dialog.
    void tell(const QString& title, const QString& text);
    void leaveOmsLogin();

    QLineEdit* m_accountEdit;
    QLineEdit* m_passwordEdit;
    QLineEdit* m_typeEdit;
    QPushButton* m_okButton;
    LableButton* m_forgetButton;
    bool m_deviceBound = false;
    QLineEdit* m_codeEdit;
    QLabel* m_labels[4];
    QLabel* m_pictureLabel;
    QString m_userName;
    QPointer<BindDialog> m_bindDialog;
    QPushButton* m_showButton;
    // Held from the web login until the order-system login took it.
    QString m_pendingPassword;
    quint64 m_webRequest = 0;
    // An order-system login was sent and its answer has not come yet.
    bool m_omsPending = false;
    int m_omsLimitMs = kOmsLoginLimitMs;
    QTimer* m_omsTimer = nullptr;
    int m_webLimitMs = kWebLoginLimitMs;
    QTimer* m_webTimer = nullptr;
};
