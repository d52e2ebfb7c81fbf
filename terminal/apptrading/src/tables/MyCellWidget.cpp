#include "MyCellWidget.h"

#include <SharedGlobals/ScreensDpi.h>

#include <QFontMetrics>
#include <QPixmap>
#include <QStyle>

namespace {
constexpr int kMarkSide = 12;
constexpr int kMarkGap = 20;

// One decoded picture for the marks of every cell; never freed (see OperateButtons). GUI thread.
const QPixmap& markPicture()
{
    static const QPixmap* shared = new QPixmap(QStringLiteral(":/Images/trade/tanhao.png"));
    return *shared;
}
} // namespace

MyCellWidget::MyCellWidget(QWidget* parent) : MyCellWidget(QString(), parent) {}

MyCellWidget::MyCellWidget(const QString& text, QWidget* parent) : QLabel(parent), m_mark(new QLabel(this))
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setMouseTracking(true);
    QFont f = font();
    f.setPixelSize(ScreensDpi::getInstance().getFontsize());
    setFont(f);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setObjectName(QStringLiteral("entrustLabel"));
    m_mark->setFixedSize(kMarkSide, kMarkSide);
    m_mark->setScaledContents(true);
    m_mark->setPixmap(markPicture());
    m_mark->hide();
}

void MyCellWidget::setColorProperty(const QString& name)
{
    if (name.isEmpty() || name == m_colorName) return;
    m_colorName = name;
    setProperty("colorProperty", name);
    style()->unpolish(this);
    style()->polish(this);
}

void MyCellWidget::setShowTip(bool show)
{
    if (show == m_showTip) return;
    m_showTip = show;
    m_mark->setVisible(show);
    if (show) placeMark();
}

void MyCellWidget::reSetSize()
{
    // Tables call this on every push: a style sheet is set again only for a new size.
    const int size = ScreensDpi::getInstance().getFontsize();
    if (size == m_styledSize) return;
    m_styledSize = size;
    setStyleSheet(QStringLiteral("font-size:%1px").arg(size));
}

void MyCellWidget::setElidedText(const QString& full, const QString& tip)
{
    if (m_elided && full == m_full && tip == m_tip) return;
    m_elided = true;
    m_full = full;
    m_tip = tip;
    applyElision();
}

void MyCellWidget::applyElision()
{
    const int room = contentsRect().width() - 2 * margin() - 2;
    const QString shown = room > 0 ? QFontMetrics(font()).elidedText(m_full, Qt::ElideRight, room) : m_full;
    if (text() != shown) setText(shown);
    QString tip = m_tip;
    if (shown != m_full) tip = m_tip.isEmpty() ? m_full : m_full + QLatin1Char('\n') + m_tip;
    if (toolTip() != tip) setToolTip(tip);
    if (m_showTip) placeMark();
}

void MyCellWidget::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    if (m_elided) applyElision();
    if (m_showTip) placeMark();
}

void MyCellWidget::placeMark()
{
    // Right-aligned text: the mark keeps an 8 px gap left of it, and may stand partly outside
    // a label narrower than its text.
    const int w = QFontMetrics(font()).horizontalAdvance(text());
    m_mark->move(width() - w - kMarkGap, (height() - kMarkSide) / 2);
}
