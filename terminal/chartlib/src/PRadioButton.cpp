#include <SarvikChartLib/PRadioButton.h>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

PRadioButton::PRadioButton(QColor, const QString& text, QWidget* parent, int fontSize, bool iconMode)
    : QWidget(parent), m_text(text), m_iconMode(iconMode)
{
    if (m_iconMode) m_mark = QPixmap(QStringLiteral(":/Images/radiobutton_unchecked.png"));
    ReSetFixedSize(fontSize);
    m_textColor = QColor(QStringLiteral("#B3B7BE"));
}

void PRadioButton::cacleSize(int& fontSize, int& width, int& height)
{
    m_font.setPixelSize(fontSize);
    const QFontMetrics fm(m_font);
    width = fm.horizontalAdvance(m_text) + (m_iconMode ? m_mark.width() + 16 : 10);
    height = fm.height() + 6;
}

void PRadioButton::ReSetSize(int fontSize)
{
    int w = 0, h = 0;
    cacleSize(fontSize, w, h);
    resize(w, h);
    update();
}

void PRadioButton::ReSetFixedSize(int fontSize)
{
    int w = 0, h = 0;
    cacleSize(fontSize, w, h);
    setFixedSize(w, h);
    update();
}

void PRadioButton::setLook(Look look)
{
    switch (look) {
    case Look::Normal:
        if (m_iconMode) m_mark = QPixmap(QStringLiteral(":/Images/radiobutton_unchecked.png"));
        m_textColor = QColor(QStringLiteral("#B3B7BE"));
        break;
    case Look::Hovered:
        if (m_iconMode) m_mark = QPixmap(QStringLiteral(":/Images/radiobutton_unchecked_hover.png"));
        m_textColor = QColor(QStringLiteral("#3B84EF"));
        break;
    case Look::Checked:
        if (m_iconMode) m_mark = QPixmap(QStringLiteral(":/Images/radiobutton_checked.png"));
        m_textColor = QColor(QStringLiteral("#3B84EF"));
        break;
    }
}

void PRadioButton::SetClicked(bool clicked)
{
    m_checked = clicked;
    if (clicked) setLook(Look::Checked);
    update();
}

void PRadioButton::ClearState()
{
    m_checked = false;
    m_hovered = false;
    setLook(Look::Normal);
    update();
}

void PRadioButton::enterEvent(QEvent* event)
{
    if (cursor().shape() != Qt::ArrowCursor) setCursor(Qt::ArrowCursor);
    if (!m_checked && !m_hovered) {
        m_hovered = true;
        setLook(Look::Hovered);
        update();
    }
    QWidget::enterEvent(event);
}

void PRadioButton::leaveEvent(QEvent* event)
{
    if (!m_checked && m_hovered) {
        m_hovered = false;
        setLook(Look::Normal);
        update();
    }
    QWidget::leaveEvent(event);
}

void PRadioButton::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && !m_checked) emit SigClicked();
}

void PRadioButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(m_font);
    if (m_iconMode) {
        p.drawPixmap(2, (height() - m_mark.height()) / 2, m_mark);
        p.setPen(m_iconTextColor);
        p.drawText(QRect(m_mark.width() + 7, 0, width() - m_mark.width() - 7, height()),
                   Qt::AlignLeft | Qt::AlignVCenter, m_text);
    } else {
        p.setPen(m_textColor);
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }
}
