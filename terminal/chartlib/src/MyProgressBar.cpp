#include <SarvikChartLib/MyProgressBar.h>

#include <QFontMetrics>
#include <QPainter>
#include <QProgressBar>

#include <limits>

namespace {
// The inner bar counts in int; larger maxima are shown on this scale.
constexpr int kScaledRange = 1000000;
} // namespace

MyProgressBar::MyProgressBar(QWidget* parent) : QWidget(parent), m_bar(new QProgressBar(this))
{
    m_bar->setObjectName(QStringLiteral("download"));
    m_bar->setTextVisible(false);
    m_bar->setMaximum(100);
    m_bar->setValue(0);
    m_textFont.setPointSize(7);
}

void MyProgressBar::setInnerValue()
{
    if (m_maximum <= std::numeric_limits<int>::max()) {
        m_bar->setMaximum(static_cast<int>(m_maximum));
        m_bar->setValue(static_cast<int>(std::min(m_value, m_maximum)));
    } else {
        m_bar->setMaximum(kScaledRange);
        m_bar->setValue(static_cast<int>(std::min(1.0, m_fraction) * kScaledRange));
    }
}

void MyProgressBar::setMaximum(qint64 maximum)
{
    m_maximum = maximum;
    if (m_maximum > 0 && m_maximum <= std::numeric_limits<int>::max())
        m_bar->setMaximum(static_cast<int>(m_maximum));
    else if (m_maximum > 0)
        m_bar->setMaximum(kScaledRange);
}

void MyProgressBar::setValue(qint64 value)
{
    m_value = value;
    // A maximum of 0 (size not yet known) counts as no progress rather than a division by 0.
    m_fraction = m_maximum > 0 ? static_cast<double>(value) / static_cast<double>(m_maximum) : 0.0;
    const double percent = m_fraction * 100.0;
    const int p = percent >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                  : percent <= std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                               : static_cast<int>(percent);
    if (p == m_percent) return;
    m_percent = p;
    if (m_maximum > 0) setInnerValue();
    update();
}

void MyProgressBar::reset()
{
    m_value = 0;
    m_fraction = 0.0;
    m_percent = 0;
    m_bar->reset();
    update();
}

void MyProgressBar::setBarFixedHeight(int height)
{
    m_barHeight = height;
    m_bar->setGeometry(0, this->height() - m_barHeight + 1, width(), m_barHeight);
}

QPainterPath MyProgressBar::checkInfoPath()
{
    const int w = width();
    m_markX = std::max(9, static_cast<int>(w * m_fraction));
    if (m_markX >= w - 9) m_markX = w - 9;
    m_markY = m_bar->y();
    QPainterPath path;
    path.moveTo(m_markX, m_markY);
    path.lineTo(m_markX - 6, m_markY - 6);
    path.lineTo(m_markX + 6, m_markY - 6);
    path.closeSubpath();
    return path;
}

void MyProgressBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_bar->setGeometry(0, height() - m_barHeight + 1, width(), m_barHeight);
}

void MyProgressBar::paintEvent(QPaintEvent*)
{
    if (m_fraction <= 0.01) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath marker = checkInfoPath();
    p.fillPath(marker, QColor(QStringLiteral("#4fadff")));
    p.setFont(m_textFont);
    p.setPen(m_textColor);
    const QString text = QStringLiteral("%1%").arg(m_percent);
    const int tw = QFontMetrics(m_textFont).horizontalAdvance(text);
    p.drawText(QRect(m_markX - 9, m_markY - 18, tw, 12), Qt::AlignCenter, text);
}
