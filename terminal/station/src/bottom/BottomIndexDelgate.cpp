#include "bottom/BottomIndexDelgate.h"

#include "bottom/StockIndex.h"

#include <SharedGlobals/ScreensDpi.h>

#include <QFontMetrics>
#include <QPainter>

BottomIndexDelgate::BottomIndexDelgate(QObject* parent)
    : QStyledItemDelegate(parent), m_flat(201, 208, 214)
{
    m_font.setPixelSize(static_cast<int>(ScreensDpi::getInstance().getNewRate() * 12));
    setRedIsUp(true);
}

void BottomIndexDelgate::setRedIsUp(bool redIsUp)
{
    const QColor red(255, 61, 61);
    const QColor green(15, 195, 81);
    m_rising = redIsUp ? red : green;
    m_falling = redIsUp ? green : red;
}

void BottomIndexDelgate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const StockIndex record = index.data(Qt::UserRole).value<StockIndex>();
    if (record.code.isEmpty()) return;
    const QRect r = option.rect;
    QFont font = m_font;
    font.setUnderline(false);
    const QFontMetrics metrics(font);
    const int h = metrics.height();
    const QString name = index.data(Qt::UserRole + 1).toString();
    const int nameWidth = metrics.horizontalAdvance(name);
    painter->setFont(font);
    painter->drawText(QRect(r.x() + 5, r.y() + m_offset, nameWidth, h), Qt::AlignVCenter | Qt::AlignLeft, name);

    const QString values = QStringLiteral("%1   %2   %3").arg(record.lastText, record.changeText, record.percentText);
    painter->save();
    QFont valueFont = font;
    valueFont.setUnderline(option.state & QStyle::State_MouseOver);
    painter->setFont(valueFont);
    painter->setPen(record.colourCode == 1 ? m_rising : record.colourCode == 2 ? m_falling : m_flat);
    const int x = r.x() + 5 + nameWidth + 5;
    painter->drawText(QRect(x, r.y() + m_offset, metrics.horizontalAdvance(values), h), Qt::AlignVCenter | Qt::AlignLeft,
                      values);
    painter->restore();
}

QSize BottomIndexDelgate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    if (!index.isValid()) return QSize(-1, -1);
    const StockIndex record = index.data(Qt::UserRole).value<StockIndex>();
    const QFontMetrics metrics(m_font);
    const QString text = QStringLiteral("%1:   %2   %3   %4 ")
                             .arg(index.data(Qt::UserRole + 1).toString(), record.lastText, record.changeText,
                                  record.percentText);
    return QSize(metrics.horizontalAdvance(text), metrics.height() - 2);
}
