#include "LayoutSetting.h"

#include "SettingSection.h"

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QPainter>
#include <QPushButton>

namespace {
constexpr int kRestoreTipText = 9549;
} // namespace

LayoutSetting::LayoutSetting(QWidget* parent) : QWidget(parent)
{
    m_font.setPixelSize(ScreensDpi::getInstance().getFontsize());
    m_restore = new QPushButton(LTranslater::getTranstext(215), this);
    m_restore->setObjectName(QStringLiteral("systemBtn"));
    m_restore->setGeometry(30, 60, 100, 30);
    // The same command as the title bar's first button: name what it restores.
    m_restore->setToolTip(LTranslater::getTranstext(kRestoreTipText));
    connect(m_restore, &QPushButton::clicked, this, &LayoutSetting::sigRestore);
}

void LayoutSetting::setTitleColor(const QColor& colour)
{
    m_titleColor = colour;
    update();
}

void LayoutSetting::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    SettingSection::draw(painter, m_font, QColor(59, 132, 239), m_titleColor, LTranslater::getTranstext(216),
                         SettingSection::firstTop);
}
