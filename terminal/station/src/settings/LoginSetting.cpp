#include "LoginSetting.h"

#include "SettingSection.h"

#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QPainter>
#include <QRadioButton>

namespace {

const QColor kGeneralSection(66, 139, 249);
// The colour section's own heading: the choice "red rises" is no title for both choices.
constexpr int kColourHeading = 9545;

// A pair of exclusive radio buttons (ids 0 and 1) named "trade".
QButtonGroup* radioPair(QWidget* page, QRadioButton*& first, int firstText, QRadioButton*& second, int secondText)
{
    first = new QRadioButton(LTranslater::getTranstext(firstText), page);
    second = new QRadioButton(LTranslater::getTranstext(secondText), page);
    first->setObjectName(QStringLiteral("trade"));
    second->setObjectName(QStringLiteral("trade"));
    auto* group = new QButtonGroup(page);
    group->addButton(first, 0);
    group->addButton(second, 1);
    return group;
}

} // namespace

LoginSetting::LoginSetting(QWidget* parent) : QWidget(parent)
{
    ScreensDpi& dpi = ScreensDpi::getInstance();
    m_font.setPixelSize(dpi.getFontsize());
    const QString size = QStringLiteral("font-size:%1px").arg(dpi.getFontsize());
    SystemSingleton* system = SystemSingleton::getInstance();

    radioPair(this, m_autoOn, 217, m_autoOff, 218);
    m_autoLogin = system->getUserAuto();
    (m_autoLogin ? m_autoOn : m_autoOff)->setChecked(true);
    connect(m_autoOn, &QRadioButton::toggled, this, [this](bool on) { m_autoLogin = on; });

    m_message = new QCheckBox(LTranslater::getTranstext(219), this);
    m_sound = new QCheckBox(LTranslater::getTranstext(220), this);
    m_message->setObjectName(QStringLiteral("msoundbox"));
    m_sound->setObjectName(QStringLiteral("msoundbox"));
    m_fillMessage = system->getMessTrade();
    m_fillSound = system->getSoundTrade();
    m_message->setChecked(m_fillMessage);
    m_sound->setChecked(m_fillSound);
    connect(m_message, &QCheckBox::toggled, this, [this](bool on) { m_fillMessage = on; });
    connect(m_sound, &QCheckBox::toggled, this, [this](bool on) { m_fillSound = on; });

    radioPair(this, m_chinese, 720, m_english, 721);
    const bool english = LTranslater::lg != LTranslater::Chinese;
    (english ? m_english : m_chinese)->setChecked(true);

    radioPair(this, m_redUpButton, 916, m_greenUpButton, 917);
    m_redUp = Utility::getRedisUp();
    (m_redUp ? m_redUpButton : m_greenUpButton)->setChecked(true);
    connect(m_redUpButton, &QRadioButton::toggled, this, [this](bool on) { m_redUp = on; });

    for (QWidget* button : {static_cast<QWidget*>(m_autoOn), static_cast<QWidget*>(m_autoOff),
                            static_cast<QWidget*>(m_message), static_cast<QWidget*>(m_sound),
                            static_cast<QWidget*>(m_chinese), static_cast<QWidget*>(m_english),
                            static_cast<QWidget*>(m_redUpButton), static_cast<QWidget*>(m_greenUpButton)}) {
        button->setStyleSheet(size);
        button->adjustSize();
    }

    const double rate = dpi.getRealRate();
    const int factor = english ? 150 : 100;
    const int languageWidth = static_cast<int>(rate * factor);
    const int languageHeight = static_cast<int>(rate * 24);
    m_autoOn->move(35, 60);
    m_autoOff->move(35, 90);
    m_message->move(35, 165);
    m_sound->move(35, 195);
    m_chinese->setGeometry(35, 250, languageWidth, languageHeight);
    m_english->setGeometry(35 + languageWidth + 35, 250, languageWidth, languageHeight);
    m_redUpButton->move(35, static_cast<int>(rate * 24 + 300));
    m_greenUpButton->move(35, static_cast<int>(rate * 24 + 330));
}

int LoginSetting::language() const
{
    return m_chinese->isChecked() ? 0 : 1;
}

void LoginSetting::setTitleColor(const QColor& colour)
{
    m_titleColor = colour;
    update();
}

void LoginSetting::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    SettingSection::draw(painter, m_font, kGeneralSection, m_titleColor, LTranslater::getTranstext(221),
                         SettingSection::firstTop);
    SettingSection::draw(painter, m_font, kGeneralSection, m_titleColor, LTranslater::getTranstext(222),
                         m_autoOff->geometry().bottom() + 1 + 15);
    SettingSection::draw(painter, m_font, kGeneralSection, m_titleColor, LTranslater::getTranstext(722),
                         m_sound->geometry().bottom() + 1 + 15);
    SettingSection::draw(painter, m_font, kGeneralSection, m_titleColor, LTranslater::getTranstext(kColourHeading),
                         m_chinese->geometry().bottom() + 1 + 15);
}
