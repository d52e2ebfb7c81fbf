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

namespace {

// Room the flag and name keep at either side when the row is short of width.
constexpr int kTightPadding = 8;

} // namespace

void FirstTierWidget::applySize()
{
    // The full width when the row has it; in a narrow menu (the smallest window in English)
    // the tabs give up their padding first and then elide their names, so that none runs
    // under its neighbour.
    const int full = icon.width() + QFontMetrics(font_).horizontalAdvance(name_) + 100;
    setMinimumSize(qMin(full, icon.width() + 5 + 2 * kTightPadding + QFontMetrics(font_).horizontalAdvance(QStringLiteral("W…"))),
                   tierHeight());
    setMaximumSize(full, tierHeight());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateGeometry();
}

QSize FirstTierWidget::sizeHint() const
{
    return maximumSize();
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
    const QFontMetrics metrics(font_);
    const int room = width() - icon.width() - 5 - 2 * kTightPadding;
    const QString text = metrics.horizontalAdvance(name_) <= room ? name_ : metrics.elidedText(name_, Qt::ElideRight, room);
    const int nameWidth = metrics.horizontalAdvance(text);
    const int x = qMax(kTightPadding, (width() - icon.width() - nameWidth - 5) / 2);
    painter.drawPixmap(x, (height() - icon.height()) / 2, icon);
    const QColor lit(QStringLiteral("#3B84EF"));
    if (pressed || hovered) {
        painter.setPen(lit);
        painter.fillRect(QRect(0, height() - 1, width(), 1), lit);
    } else {
        painter.setPen(QColor(QStringLiteral("#DBE2E8")));
    }
    painter.drawText(QRect(x + icon.width() + 5, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, text);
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
