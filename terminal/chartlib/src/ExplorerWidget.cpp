#include <SarvikChartLib/ExplorerWidget.h>

#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

ExplorerWidget::ExplorerWidget(QWidget* parent, int stripWidth) : QWidget(parent), m_width(stripWidth)
{
    setFixedWidth(m_width);
    setMouseTracking(true);
    loadPen();
}

void ExplorerWidget::loadPen()
{
    m_font.setPixelSize(12);
    m_textPen = QPen(QColor(0, 122, 204));
    m_hoverTextPen = QPen(QColor(234, 178, 62));
    m_borderPen = QPen(QColor(0, 0, 0), 1);
    m_markBrush = QBrush(QColor(0, 122, 204));
    m_hoverMarkBrush = QBrush(QColor(234, 178, 62));
}

void ExplorerWidget::setHeader(const QStringList& texts)
{
    m_headers.clear();
    const QFontMetrics fm(m_font);
    int y = 0;
    for (const QString& text : texts) {
        const int t = fm.horizontalAdvance(text);
        m_headers.append({text, true, QRect(QPoint(0, y), QPoint(m_width - 1, y + t - 1))});
        y += t + m_gap;
    }
    setFixedHeight(y);
}

bool ExplorerWidget::getState(int index) const
{
    if (index < 0 || index >= m_headers.size()) return false;
    return m_headers.at(index).state;
}

void ExplorerWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(m_font);
    const QPoint pointer = mapFromGlobal(QCursor::pos());
    const int W = m_width;
    for (const HeaderItem& h : qAsConst(m_headers)) {
        const bool hover = h.band.contains(pointer);
        const int L = h.band.height() - 1;
        p.translate(W, h.band.top());
        p.rotate(90);
        p.fillRect(QRect(QPoint(0, W - m_markWidth), QPoint(L, W - 1)), hover ? m_hoverMarkBrush : m_markBrush);
        p.setPen(hover ? m_hoverTextPen : m_textPen);
        p.drawText(QRect(QPoint(0, 0), QPoint(L, W - 1)), Qt::AlignLeft | Qt::AlignTop, h.text);
        p.resetTransform();
    }
    p.setPen(m_borderPen);
    p.drawLine(W - 1, 0, W - 1, height());
}

void ExplorerWidget::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    for (HeaderItem& h : m_headers) {
        if (h.band.contains(event->pos())) {
            h.state = !h.state;
            emit sigHeaderChanged();
            return;
        }
    }
}

void ExplorerWidget::mouseMoveEvent(QMouseEvent* event)
{
    update();
    QWidget::mouseMoveEvent(event);
}

void ExplorerWidget::enterEvent(QEvent* event)
{
    update();
    QWidget::enterEvent(event);
}

void ExplorerWidget::leaveEvent(QEvent* event)
{
    update();
    QWidget::leaveEvent(event);
}
