#include "SecondTierWidget.h"

#include "TierHeight.h"

#include <SharedGlobals/ScreensDpi.h>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

SecondTierWidget::SecondTierWidget(const QString& name, bool leaf) : name_(name), shown(name)
{
    setMouseTracking(true);
    // The name, for assistive tools and the terminal's end-to-end driver.
    setAccessibleName(name);
    font_.setPixelSize(ScreensDpi::getInstance().getFontsize() + 2);
    if (!leaf) {
        dropDown = new QPushButton(this);
        dropDown->setObjectName(QStringLiteral("downhookBtn"));
        dropDown->setFixedSize(15, 10);
        dropDown->setFocusPolicy(Qt::NoFocus);
        connect(dropDown, &QPushButton::clicked, this, [this] { emit sigClicked(name_); });
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 10, 0);
        layout->addStretch();
        layout->addWidget(dropDown, 0, Qt::AlignVCenter);
    }
    applySize();
}

void SecondTierWidget::applySize()
{
    int w = QFontMetrics(font_).horizontalAdvance(name_) + 60;
    if (dropDown) w += dropDown->width();
    setFixedSize(w, tierHeight());
}

void SecondTierWidget::setText(const QString& text)
{
    shown = text;
    update();
}

void SecondTierWidget::setPressed(bool on)
{
    pressed = on;
    update();
}

void SecondTierWidget::setFontSize(int pixelSize)
{
    font_.setPixelSize(pixelSize);
    applySize();
    update();
}

void SecondTierWidget::paintEvent(QPaintEvent* event)
{
    BaseStyleWidget::paintEvent(event);
    QPainter painter(this);
    painter.setFont(font_);
    painter.setPen(QColor(pressed || hovered ? QStringLiteral("#3B84EF") : QStringLiteral("#DBE2E8")));
    const int reserved = dropDown ? dropDown->width() + 20 : 10;
    const QString text = QFontMetrics(font_).elidedText(shown, Qt::ElideRight, width() - reserved - 20);
    painter.drawText(QRect(10, 0, width() - 10, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void SecondTierWidget::enterEvent(QEvent*)
{
    hovered = true;
    update();
}

void SecondTierWidget::leaveEvent(QEvent*)
{
    hovered = false;
    update();
}

void SecondTierWidget::mousePressEvent(QMouseEvent* event)
{
    if (pressed || event->button() != Qt::LeftButton) return;
    if (dropDown && dropDown->geometry().contains(event->pos())) return;
    emit sigmPressed(name_);
}
