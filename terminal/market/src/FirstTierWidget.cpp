#include "FirstTierWidget.h"

#include "TierHeight.h"

#include <SharedGlobals/ScreensDpi.h>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

FirstTierWidget::FirstTierWidget(const QString& name, const QString& iconPath) : name_(name), icon(iconPath)
{
    setMouseTracking(true);
    // The name, for assistive tools and the terminal's end-to-end driver.
    setAccessibleName(name);
    font_.setPixelSize(ScreensDpi::getInstance().getFontsize() + 2);
    applySize();
}

void FirstTierWidget::applySize()
{
    setFixedSize(icon.width() + QFontMetrics(font_).horizontalAdvance(name_) + 100, tierHeight());
}

void FirstTierWidget::setPressed(bool on)
{
    pressed = on;
    update();
}

void FirstTierWidget::setFontSize(int pixelSize)
{
    font_.setPixelSize(pixelSize);
    applySize();
}

void FirstTierWidget::paintEvent(QPaintEvent* event)
{
    BaseStyleWidget::paintEvent(event);
    QPainter painter(this);
    painter.setFont(font_);
    const int nameWidth = QFontMetrics(font_).horizontalAdvance(name_);
    const int x = (width() - icon.width() - nameWidth - 5) / 2;
    painter.drawPixmap(x, (height() - icon.height()) / 2, icon);
    const QColor lit(QStringLiteral("#3B84EF"));
    if (pressed || hovered) {
        painter.setPen(lit);
        painter.fillRect(QRect(0, height() - 1, width(), 1), lit);
    } else {
        painter.setPen(QColor(QStringLiteral("#DBE2E8")));
    }
    painter.drawText(QRect(x + icon.width() + 5, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, name_);
}

void FirstTierWidget::enterEvent(QEvent*)
{
    hovered = true;
    update();
}

void FirstTierWidget::leaveEvent(QEvent*)
{
    hovered = false;
    update();
}

void FirstTierWidget::mousePressEvent(QMouseEvent* event)
{
    if (!pressed && event->button() == Qt::LeftButton) emit sigPressed(name_);
}
