#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

class LableButton;
class QLabel;
class QLineEdit;
class QRadioButton;

// Trading-lock page of the settings window: lock the trading page after so many idle minutes,
// or never; and a link to the password web page. GUI thread.
class SafetySetting : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor titleColor READ titleColor WRITE setTitleColor)
    Q_PROPERTY(QColor hintColor READ hintColor WRITE setHintColor)
public:
    explicit SafetySetting(QWidget* parent = nullptr);

    // -1 (never) when the minutes field is empty, else its number.
    int lockMinutes() const;

    QRadioButton* lockAfterButton() const { return m_lockAfter; }
    QRadioButton* neverLockButton() const { return m_neverLock; }
    QLineEdit* minutesField() const { return m_minutes; }
    LableButton* passwordLink() const { return m_passwordLink; }

    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor& colour);
    QColor hintColor() const { return m_hintColor; }
    void setHintColor(const QColor& colour);

signals:
    // Kept for the settings window's connection; the password link no longer closes it.
    void SigCloseSettingWindow();

public slots:
    // Opens the password page (or says why not) and leaves the settings window open.
    void ShowAlterPassword();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void chooseLockAfter();
    void chooseNeverLock();

    double m_rate;
    QFont m_largeFont;
    QFont m_smallFont;
    QRadioButton* m_lockAfter;
    QRadioButton* m_neverLock;
    QLineEdit* m_minutes;
    LableButton* m_passwordLink;
    QLabel* m_hint;
    int m_passwordTop = 0;
    QColor m_titleColor = QColor(0xFF, 0xFF, 0xFF);
    QColor m_hintColor = QColor(179, 183, 190);
};
