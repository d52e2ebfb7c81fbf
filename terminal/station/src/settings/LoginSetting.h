#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

class QCheckBox;
class QRadioButton;

// General page of the settings window: automatic login, fill notice and fill sound, language,
// and the colour of rising prices. Reads its values when made; the window saves them. GUI
// thread.
class LoginSetting : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor titleColor READ titleColor WRITE setTitleColor)
public:
    explicit LoginSetting(QWidget* parent = nullptr);

    bool autoLogin() const { return m_autoLogin; }
    bool fillMessage() const { return m_fillMessage; }
    bool fillSound() const { return m_fillSound; }
    // 0 Chinese, 1 English, as the language buttons stand now.
    int language() const;
    bool redUp() const { return m_redUp; }

    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
    QRadioButton* m_autoOn;
    QRadioButton* m_autoOff;
    QCheckBox* m_message;
    QCheckBox* m_sound;
    QRadioButton* m_chinese;
    QRadioButton* m_english;
    QRadioButton* m_redUpButton;
    QRadioButton* m_greenUpButton;
    bool m_autoLogin;
    bool m_fillMessage;
    bool m_fillSound;
    bool m_redUp;
    QColor m_titleColor = QColor(0xFF, 0xFF, 0xFF);
};
