#include <SarvikChartLib/CustomToggle.h>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

CustomToggle::CustomToggle(QWidget* parent)
    : QWidget(parent), m_textPen(QColor(QStringLiteral("#5399ff")), 1), m_hoverBrush(QColor(56, 63, 69))
{
    setMouseTracking(true);
    m_font.setPixelSize(14);
    m_font.setFixedPitch(true);
    show();
}

void CustomToggle::setText(const QString& first, const QString& second)
{
    m_first = first;
    m_second = second;
    calculateSize();
    update();
}

void CustomToggle::calculateSize()
{
    const QFontMetrics fm(m_font);
    const QSize size(fm.horizontalAdvance(shownText()) + 4, fm.height() + 6);
    if (size != this->size() || minimumSize() != size) m_sizePending = true;
    setFixedSize(size);
}

void CustomToggle::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    m_toggled = !m_toggled;
    calculateSize();
    update();
}

void CustomToggle::mouseMoveEvent(QMouseEvent* event)
{
    m_hovered = true;
    update();
    QWidget::mouseMoveEvent(event);
}

void CustomToggle::enterEvent(QEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void CustomToggle::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void CustomToggle::paintEvent(QPaintEvent*)
{
    if (m_first.isNull() && m_second.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(m_font);
    const QFontMetrics fm(m_font);
    const QString text = shownText();
    const QRect r(0, 0, fm.horizontalAdvance(text) + 4, fm.height() + 6);
    if (m_hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_hoverBrush);
        p.drawRoundedRect(r, 16, 16, Qt::RelativeSize);
    }
    p.setPen(m_textPen);
    p.drawText(r, Qt::AlignCenter, text);
    if (m_sizePending) {
        m_sizePending = false;
        emit resizeChanged();
    }
}
