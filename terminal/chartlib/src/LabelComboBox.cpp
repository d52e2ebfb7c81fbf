#include <SarvikChartLib/LabelComboBox.h>

#include <QFontMetrics>
#include <QPainter>

LabelComboBox::LabelComboBox(QWidget* parent) : QComboBox(parent)
{
    m_labelFont.setFamily(QStringLiteral("Microsoft YaHei"));
    m_labelFont.setPixelSize(16);
}

void LabelComboBox::setLabelText(const QString& text)
{
    m_labelText = text;
    m_labelWidth = QFontMetrics(m_labelFont).horizontalAdvance(text);
    setStyleSheet(QStringLiteral("#%1{padding-left: %2px;}").arg(objectName()).arg(m_labelWidth + 10));
}

void LabelComboBox::paintEvent(QPaintEvent* event)
{
    QComboBox::paintEvent(event);
    if (m_labelText.isEmpty()) return;
    QPainter p(this);
    p.setFont(m_labelFont);
    p.setPen(Qt::black);
    p.drawText(QRect(5, 0, m_labelWidth, height() - 2), Qt::AlignRight | Qt::AlignVCenter, m_labelText);
}
