#pragma once

#include <SarvikChartLib/BaseDialog.h>

#include <QFont>
#include <QVector>

class QLineEdit;
class QPushButton;
class QTimer;

// Binds this device to the trade account with a code sent by SMS. Modal, for one login press.
// GUI thread.
class BindDialog : public BaseDialog {
    Q_OBJECT
public:
    // What a refusal of the web service says: its own message, else the text of its code,
    // else a text that names the code (also when the code is missing or no number).
    static QString webRefusalText(const QString& message, const QString& code);
    // What a web call that did not take place says, from its transport outcome (libcurl's
    // code): no answer in time, the server's identity not verified, else no network.
    static QString transportFailureText(const QString& transport);
    static constexpr int kTextNoAnswerInTime = 9740;
    static constexpr int kTextIdentityUnverified = 9741;
    static constexpr int kTextServerUnreachable = 9747;
    static constexpr int kTextSessionEnded = 9168;
    explicit BindDialog(QWidget* parent = nullptr);

    void onSmsResult(const QVector<QString>& answer);
    void onBindResult(const QVector<QString>& answer);
    void onCodeClicked();
    void onBindClicked();
    void countdownStep();

    QString m_account;
    QString m_userName;
    QString m_tradeSystemId;

    QPushButton* bindButton() const { return m_bindButton; }
    QPushButton* codeButton() const { return m_codeButton; }
    QLineEdit* codeEdit() const { return m_codeEdit; }
    QTimer* countdownTimer() const { return m_timer; }
    int countdown() const { return m_countdown; }
    // Where the prompt for the code (text 597) is drawn.
    QRect promptRect() const;

    // The information box; tests record it.
    std::function<void(const QString& title, const QString& text)> inform;

signals:
    void SigSms(QString str, QString str1);
    void SigBind(QString str, QString str1, QString str2, QString str3);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void startCountdown(int seconds);

    QPushButton* m_bindButton;
    QPushButton* m_codeButton;
    QLineEdit* m_codeEdit;
    QFont m_font;
    int m_countdown = 0;
    int m_margin = 15;
    QTimer* m_timer;
};
