#pragma once

#include <SarvikChartLib/BaseQWidget.h>

class QLabel;
class QLineEdit;
class QPushButton;

// The first trade password: typed twice, letters and digits, at least one of each. The
// password leaves only through sigSetPwd; the edits are emptied once it is handed over and
// when the window closes. GUI thread.
class SetTradePassword : public BaseQWidget {
    Q_OBJECT
public:
    explicit SetTradePassword(QWidget* parent = nullptr);
    ~SetTradePassword() override;

    QLineEdit* passwordEdit() const { return m_passwordEdit; }
    QLineEdit* repeatEdit() const { return m_repeatEdit; }
    QPushButton* confirmButton() const { return m_confirmButton; }
    QString messageText() const;
    void onConfirm();

signals:
    void sigSetPwd(QString password);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showMessage(int text);

    QLabel* m_messageLabel;
    QPushButton* m_confirmButton;
    QLineEdit* m_passwordEdit;
    QLineEdit* m_repeatEdit;
};
