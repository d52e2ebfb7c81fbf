#include <SarvikSignalStock/MiniTradingTickWidget.h>

#include <SharedGlobals/ScreensDpi.h>

#include <QFontMetrics>
#include <QPainter>

MiniTradingTickWidget::MiniTradingTickWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_MouseTracking);
    LoadData(ScreensDpi::getInstance().getFontsize());
    loadPen();
}

MiniTradingTickWidget::~MiniTradingTickWidget() = default;

void MiniTradingTickWidget::reLoaddpi(int fontSize)
{
    LoadData(fontSize);
}

void MiniTradingTickWidget::LoadData(int fontSize)
{
    m_bigFont.setPixelSize(fontSize + 6);
    m_smallFont.setPixelSize(fontSize);
    setFixedHeight(fontSize + 18);
    update();
}

void MiniTradingTickWidget::loadPen()
{
    m_greenPen = QPen(QColor(15, 195, 81), 1);
    m_textPen = QPen(QColor(QStringLiteral("#DBE2E8")), 1);
    m_redPen = QPen(QColor(255, 55, 55), 1);
}

void MiniTradingTickWidget::updateData(const QList<MiniTickModel>& left, const QList<MiniTickModel>& right)
{
    if (!m_leftList.isSharedWith(left)) m_leftList = left;
    if (!m_rightList.isSharedWith(right)) m_rightList = right;
    update();
}

void MiniTradingTickWidget::paintEvent(QPaintEvent*)
{
    if (m_leftList.isEmpty() && m_rightList.isEmpty()) return;
    QPainter painter(this);
    const int H = height(), W = width();
    const auto penOf = [this](int kind, const QPen& other) { return kind == 1 ? m_redPen : kind == 2 ? m_greenPen : other; };

    int x = 10;
    for (int i = 0; i < m_leftList.size(); ++i) {
        const MiniTickModel& entry = m_leftList.at(i);
        if (i == 0) {
            m_bigFont.setBold(true);
            painter.setFont(m_bigFont);
        } else {
            painter.setFont(m_smallFont);
        }
        // Later entries are measured in the large font too, so they get more room than their text.
        const int w = QFontMetrics(m_bigFont).horizontalAdvance(entry.value);
        painter.setPen(penOf(entry.color, m_textPen));
        painter.drawText(QRect(x, 0, w, H), Qt::AlignLeft | Qt::AlignVCenter, entry.value);
        x += w + 12;
    }

    if (x + 10 + 240 * ScreensDpi::getInstance().getRealRate() >= W) return;
    painter.setFont(m_smallFont);
    const QFontMetrics metrics(m_smallFont);
    int c = W - 10;
    const QPen valuePen(QColor(QStringLiteral("#919AA3")), 1);
    for (int i = m_rightList.size() - 1; i >= 0; --i) {
        const MiniTickModel& entry = m_rightList.at(i);
        const int w = metrics.horizontalAdvance(entry.value);
        const int vx = i == m_rightList.size() - 1 ? c - w : c - w - 5;
        if (vx <= 0) return;
        if (entry.value == QLatin1String("--")) {
            painter.save();
            painter.setPen(QColor(73, 83, 99));
            painter.drawText(QRect(vx, 0, w, H), Qt::AlignRight | Qt::AlignVCenter, entry.value);
            painter.restore();
        } else {
            painter.setPen(penOf(entry.color, valuePen));
            painter.drawText(QRect(vx, 0, w, H), Qt::AlignRight | Qt::AlignVCenter, entry.value);
        }
        c = vx - metrics.horizontalAdvance(entry.label);
        if (c <= 0) return;
        painter.setPen(m_textPen);
        painter.drawText(QRect(QPoint(c, 0), QPoint(vx - 1, H - 1)), Qt::AlignLeft | Qt::AlignVCenter, entry.label);
        c -= 10;
    }
}
