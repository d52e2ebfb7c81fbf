#include "TotalMoneyWidget.h"

#include <QPainter>
#include <QStyleOption>

TotalMoneyWidget::TotalMoneyWidget(QWidget* parent) : QWidget(parent)
{
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TotalMoneyWidget::setText(const QString& text)
{
    m_text = text;
    update();
}

void TotalMoneyWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QStyleOption option;
    option.initFrom(this);
    QPainter p(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &p, this);
    if (m_text.isEmpty()) return;
    p.setFont(m_font);
    p.setPen(QColor(QStringLiteral("#FFFFFF")));
    p.drawText(rect(), Qt::AlignCenter, m_text);
}
