#include "PositionInfoWidget.h"

#include <SarvikBLL/Utility.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QPainter>

const QColor& PositionInfoWidget::neutralColor()
{
    static const QColor c(QStringLiteral("#b3b7be"));
    return c;
}

PositionInfoWidget::PositionInfoWidget(QWidget* parent)
    : QWidget(parent)
    , m_textColor(neutralColor())
{
    m_font.setPixelSize(ScreensDpi::getInstance().getFontsize());
    const bool redUp = Utility::getRedisUp();
    m_riseColor = QColor(redUp ? QStringLiteral("#FF2121") : QStringLiteral("#28F888"));
    m_fallColor = QColor(redUp ? QStringLiteral("#28F888") : QStringLiteral("#FF2121"));
    setAttribute(Qt::WA_MouseTracking);
}

void PositionInfoWidget::setValueColor(double value)
{
    const QColor& color = value > 1e-8 ? m_riseColor : value < -1e-8 ? m_fallColor : neutralColor();
    if (color == m_textColor) return;
    m_textColor = color;
    update();
}

// The table sets every cell again with each refresh: a cell that reads the same is not repainted.
void PositionInfoWidget::setText(const QString& text)
{
    if (text == m_text) return;
    m_text = text;
    update();
}

void PositionInfoWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_textColor);
    painter.setFont(m_font);
    painter.drawText(QRect(0, 0, width() - m_rightMargin, height()), Qt::AlignRight | Qt::AlignVCenter, m_text);
}
