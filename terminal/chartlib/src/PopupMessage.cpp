#include <SarvikChartLib/PopupMessage.h>

#include <SarvikChartLib/Border.h>

#include "StylePaint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

PopupMessage::PopupMessage(QWidget* parent) : QWidget(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);

    m_titleBorder = new Border(this);
    m_titleBorder->setObjectName(QStringLiteral("messageBorder"));
    m_titleBorder->setMouseTracking(true);
    m_titleLabel = new QLabel(m_titleBorder);
    m_iconLabel = new QLabel(m_titleBorder);
    m_iconLabel->setCursor(Qt::PointingHandCursor);
    m_closeLabel = new QLabel(m_titleBorder);
    m_closeLabel->setCursor(Qt::PointingHandCursor);
    setCloseColor(QColor());

    auto* strip = new QHBoxLayout(m_titleBorder);
    strip->setContentsMargins(10, 0, 5, 0);
    strip->setSpacing(5);
    strip->addWidget(m_iconLabel);
    strip->addWidget(m_titleLabel);
    strip->addStretch();
    strip->addWidget(m_closeLabel);
}

void PopupMessage::pushData(const QPen& pen, const QFont& font, const QString& text, int x, int y,
                            const QFontMetrics& metrics, PopupMessage* target)
{
    PaintItem item;
    item.pen = pen;
    item.font = font;
    item.text = text;
    item.points = {QPoint(x, y), QPoint(x + metrics.horizontalAdvance(text), y + metrics.height())};
    target->m_items.append(item);
}

void PopupMessage::resetSize(int fontSize)
{
    if (fontSize != m_titleLabel->font().pixelSize()) {
        StylePaint::repolish(m_titleLabel);
        m_fontSize = fontSize;
        setTitleColor(m_titleColor);
    }
    m_fontSize = fontSize;
}

// The title label's own sheet outranks the skin's, so the skin's colour is written into it.
void PopupMessage::setTitleColor(const QColor& color)
{
    m_titleColor = color;
    if (m_fontSize <= 0) return; // sized later by resetSize
    m_titleLabel->setStyleSheet(QStringLiteral("font-size:%0px;color:%1").arg(m_fontSize + 2).arg(color.name()));
    m_titleLabel->adjustSize();
}

// The mark's image is drawn for dark strips; a light skin recolours it, keeping its shape.
void PopupMessage::setCloseColor(const QColor& color)
{
    m_closeColor = color;
    const QPixmap image(QStringLiteral(":/Images/messclose.png"));
    QPixmap mark = image.scaled(image.width() - 5, image.height() - 5, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (color.isValid()) {
        QPainter painter(&mark);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(mark.rect(), color);
    }
    m_closeLabel->setPixmap(mark);
}

void PopupMessage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_titleBorder->setGeometry(0, 0, width(), m_fontSize + 20);
}

void PopupMessage::mousePressEvent(QMouseEvent* event)
{
    const QPoint inStrip = m_titleBorder->mapFrom(this, event->pos());
    if (m_closeLabel->geometry().contains(inStrip)) {
        close();
    } else if (m_titleBorder->geometry().contains(event->pos()) && !m_iconLabel->geometry().contains(inStrip) &&
               !m_titleLabel->geometry().contains(inStrip)) {
        m_dragging = true;
        m_pressX = event->pos().x();
        m_pressY = event->pos().y();
    }
    QWidget::mousePressEvent(event);
}

void PopupMessage::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) move(pos() + event->pos() - QPoint(m_pressX, m_pressY));
    QWidget::mouseMoveEvent(event);
}

void PopupMessage::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void PopupMessage::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    StylePaint::background(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (const PaintItem& item : qAsConst(m_items)) {
        p.setPen(item.pen);
        if (item.isLine) {
            for (int i = 0; i + 1 < item.points.size(); i += 2) p.drawLine(item.points[i], item.points[i + 1]);
        } else if (item.points.size() >= 2) {
            p.setFont(item.font);
            p.drawText(QRect(item.points[0], item.points[1]), item.text, QTextOption());
        }
    }
}
