#include "bottom/BottomLinkDelgate.h"

#include <SarvikBLL/communication/LinkChannel.h>

#include <QAbstractItemView>
#include <QPainter>

BottomLinkDelgate::BottomLinkDelgate(QObject* parent) : QStyledItemDelegate(parent) {}

void BottomLinkDelgate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect r = option.rect;
    const LinkData row = index.data(Qt::UserRole).value<LinkData>();
    painter->fillRect(QRect(r.left(), r.top(), 24, r.height()), QColor(41, 46, 51));
    if (option.state & QStyle::State_MouseOver) {
        painter->save();
        painter->fillRect(r, QColor(59, 132, 239));
        painter->restore();
    }
    if (index.row() == m_markedRow)
        painter->drawText(QRect(0, r.top(), 24, 24), Qt::AlignCenter, QStringLiteral("●"));
    // The row is wider than the popup's viewport; the state ends a little inside what shows.
    int width = r.width();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) width = qMin(width, view->viewport()->width());
    const QRect text(24, r.top(), width - 24 - 4, 24);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, row.linkName);
    painter->drawText(text, Qt::AlignRight | Qt::AlignVCenter, row.stateText);
}

QSize BottomLinkDelgate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    return index.isValid() ? QSize(144, 24) : QSize(-1, -1);
}
