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
    const QString full = index.data(Qt::UserRole + 1).toString();
    const int room = nameRoom(index);
    const QString name = metrics.horizontalAdvance(full) <= room ? full : metrics.elidedText(full, Qt::ElideRight, room);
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

int BottomIndexDelgate::naturalWidth(const QModelIndex& index) const
{
    const StockIndex record = index.data(Qt::UserRole).value<StockIndex>();
    const QString text = QStringLiteral("%1:   %2   %3   %4 ")
                             .arg(index.data(Qt::UserRole + 1).toString(), record.lastText, record.changeText,
                                  record.percentText);
    return QFontMetrics(m_font).horizontalAdvance(text);
}

int BottomIndexDelgate::nameWidth(const QModelIndex& index) const
{
    return QFontMetrics(m_font).horizontalAdvance(index.data(Qt::UserRole + 1).toString());
}

int BottomIndexDelgate::nameRoom(const QModelIndex& index) const
{
    if (!index.isValid()) return 0;
    const int name = nameWidth(index);
    const int cut = naturalWidth(index) - sizeHint(QStyleOptionViewItem(), index).width();
    return qMax(0, name - cut);
}

QSize BottomIndexDelgate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    if (!index.isValid()) return QSize(-1, -1);
    const QFontMetrics metrics(m_font);
    const int natural = naturalWidth(index);
    const QSize full(natural, metrics.height() - 2);
    const QAbstractItemModel* model = index.model();
    if (m_room <= 0 || !model) return full;
    int total = 0, names = 0;
    for (int row = 0; row < model->rowCount(index.parent()); ++row) {
        const QModelIndex other = model->index(row, index.column(), index.parent());
        total += naturalWidth(other);
        names += nameWidth(other);
    }
    // The view puts its spacing before, between and after the items.
    const int room = m_room - (model->rowCount(index.parent()) + 1) * m_spacing;
    if (total <= room || names <= 0) return full;
    // Each name gives up its share of the excess, in proportion to its width.
    const int name = nameWidth(index);
    const qint64 excess = total - room;
    const int cut = int(qMin<qint64>(name, (excess * name + names - 1) / names));
    return QSize(natural - cut, full.height());
}
