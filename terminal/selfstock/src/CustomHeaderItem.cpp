#include "CustomHeaderItem.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

CustomHeaderItem::CustomHeaderItem(QWidget* parent)
    : QWidget(parent),
      m_textColor(QStringLiteral("#919aa3")),
      m_lineColor(QStringLiteral("#282d38")),
      m_upImage(QStringLiteral(":/Images/arrUp_pressed.png")),
      m_downImage(QStringLiteral(":/Images/arrDown_pressed.png"))
{
    m_font.setFamily(QStringLiteral("Microsoft YaHei"));
    m_font.setPixelSize(18);
    updateMinimumWidth();
}

void CustomHeaderItem::setText(const QString& text)
{
    m_text = text;
    updateMinimumWidth();
    update();
}

void CustomHeaderItem::setFont(const QFont& font)
{
    m_font = font;
    updateMinimumWidth();
    update();
}

void CustomHeaderItem::setPixelSize(int size)
{
    if (m_font.pixelSize() == size) return;
    // The minimum width follows only a new text or font, as the owner's layout expects.
    m_font.setPixelSize(size);
    update();
}

void CustomHeaderItem::setTextColor(const QColor& color)
{
    m_textColor = color;
    update();
}

void CustomHeaderItem::setNormalColor(const QColor& color)
{
    m_normalColor = color;
    m_background = color;
}

void CustomHeaderItem::setOrderState(int state)
{
    m_orderState = state;
    updateTextRect();
    update();
}

void CustomHeaderItem::setAlignment(int alignment)
{
    m_alignment = alignment;
    update();
}

void CustomHeaderItem::setArrowSide(int side)
{
    m_arrowSide = side;
    update();
}

void CustomHeaderItem::setMargins(int all)
{
    m_left = m_top = m_right = m_bottom = all;
    m_spacing = all;
}

void CustomHeaderItem::setMargins(int left, int top, int right, int bottom)
{
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
}

void CustomHeaderItem::updateMinimumWidth()
{
    m_minimumWidth = QFontMetrics(m_font).horizontalAdvance(m_text) + m_upImage.width() + 5;
}

void CustomHeaderItem::updateTextRect()
{
    const int w = width();
    const int h = height();
    const QRect full(m_left, m_top, w - (m_left + m_right), h - (m_top + m_bottom));
    if (m_orderState == 0) {
        m_textRect = full;
        return;
    }
    const int imageWidth = m_upImage.width();
    const int arrowX = w - imageWidth - 5;
    const int arrowY = (h - m_upImage.height()) / 2;
    const bool centred = m_alignment == Qt::AlignCenter;
    if (m_arrowSide == 1) {
        m_arrowPos = QPoint(0, arrowY);
        m_textRect = centred ? full
                             : QRect(m_left + imageWidth + 5, m_top, arrowX - (m_left + m_right), h - (m_top + m_bottom));
    } else if (m_arrowSide == 2) {
        m_arrowPos = QPoint(arrowX + 5, arrowY);
        m_textRect = centred ? full : QRect(m_left, m_top, arrowX - (m_left + m_right), h - (m_top + m_bottom));
    }
}

void CustomHeaderItem::switchOrderState()
{
    m_orderState = m_orderState == 0 ? 2 : m_orderState == 2 ? 1 : 0;
    updateTextRect();
    update();
}

void CustomHeaderItem::paintEvent(QPaintEvent*)
{
    if (isHidden() || m_text.isEmpty()) return;
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.fillRect(QRect(0, 0, w, h), m_background);
    if (m_orderState == 1) painter.drawImage(m_arrowPos, m_upImage);
    else if (m_orderState == 2) painter.drawImage(m_arrowPos, m_downImage);
    painter.setPen(m_textColor);
    painter.setFont(m_font);
    // A caption wider than its room (the arrow takes part of a narrow cell) ends in an ellipsis
    // rather than losing its first letters.
    const QFontMetrics metrics(m_font);
    const QString shown = metrics.horizontalAdvance(m_text) > m_textRect.width()
        ? metrics.elidedText(m_text, Qt::ElideRight, m_textRect.width())
        : m_text;
    painter.drawText(m_textRect, m_alignment, shown);
    // One-pixel lines as filled rectangles: the raster engine fills them as spans.
    painter.fillRect(QRect(0, 0, w, 1), m_lineColor);
    painter.fillRect(QRect(0, h - 1, w, 1), m_lineColor);
}

void CustomHeaderItem::resizeEvent(QResizeEvent*)
{
    updateTextRect();
    update();
}

void CustomHeaderItem::enterEvent(QEvent*)
{
    m_background = m_hoverColor;
    if (cursor().shape() != Qt::ArrowCursor) setCursor(Qt::ArrowCursor);
    update();
}

void CustomHeaderItem::leaveEvent(QEvent*)
{
    m_pressed = false;
    m_background = m_normalColor;
    update();
}

void CustomHeaderItem::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    m_background = m_pressedColor;
    update();
    QWidget::mousePressEvent(event);
}

void CustomHeaderItem::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressed) {
        switchOrderState();
        emit sigSendOrderState(m_orderState);
    }
    QWidget::mouseReleaseEvent(event);
}
