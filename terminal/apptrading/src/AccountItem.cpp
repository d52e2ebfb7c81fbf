#include "AccountItem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

AccountItem::AccountItem(const QString& text, int fontSize, bool hint, QWidget* parent)
    : BaseStyleWidget(parent), m_layout(new QHBoxLayout(this)), m_label(new QLabel(text, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_layout->setContentsMargins(5, 0, 0, 0);
    m_layout->setSpacing(0);
    m_label->setStyleSheet(QStringLiteral("font-size:%0px;color:#ffffff").arg(fontSize));
    m_layout->addWidget(m_label);
    if (hint) {
        m_hint = new QLabel(this);
        m_hint->setPixmap(QPixmap(QStringLiteral(":/Images/trade/pretrade_hint.png"))
                              .scaled(12, 12, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_layout->addWidget(m_hint);
    }
    setFixedHeight(fontSize + 8);
}

void AccountItem::setFontSize(int px)
{
    m_label->setStyleSheet(QStringLiteral("font-size:%0px;").arg(px));
    setFixedHeight(px + 8);
}

void AccountItem::setHovered(bool hovered)
{
    m_hovered = hovered;
    update();
}

QString AccountItem::text() const { return m_label->text(); }

void AccountItem::enterEvent(QEvent* event)
{
    setHovered(true);
    BaseStyleWidget::enterEvent(event);
}

void AccountItem::leaveEvent(QEvent* event)
{
    setHovered(false);
    BaseStyleWidget::leaveEvent(event);
}

void AccountItem::mousePressEvent(QMouseEvent* event)
{
    BaseStyleWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) emit sigChanged(text(), m_hint == nullptr);
}

void AccountItem::paintEvent(QPaintEvent* event)
{
    BaseStyleWidget::paintEvent(event);
    if (!m_hovered) return;
    QPainter p(this);
    p.fillRect(rect(), QColor(QStringLiteral("#0078d7")));
}
