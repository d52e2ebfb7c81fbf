#include "RelatedDelagate.h"

#include "RelatedModel.h"

#include <SarvikBLL/RTdata.h>
#include <SarvikBLL/Utility.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QFontMetrics>
#include <QPainter>

RelatedDelagate::RelatedDelagate(QObject* parent) : QStyledItemDelegate(parent)
{
    font.setPixelSize(ScreensDpi::getInstance().getFontsize());
}

void RelatedDelagate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.state &= ~QStyle::State_HasFocus;
    const QRect r = opt.rect;
    const bool selected = opt.state & QStyle::State_Selected;
    // Painted here rather than through the style: a skinned view's style draws every cell
    // through its style sheet, which costs many times the few fills and texts a cell needs.
    if (selected)
        painter->fillRect(r, opt.palette.brush(QPalette::Active, QPalette::Highlight));
    else if (opt.backgroundBrush.style() != Qt::NoBrush)
        painter->fillRect(r, opt.backgroundBrush);
    // Edges as filled one-pixel rectangles: the raster engine fills spans for each drawLine.
    static const QColor edge(QStringLiteral("#282D38"));
    painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), edge);
    if (!selected) painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), edge);
    const int column = index.column();
    painter->save();
    painter->setFont(font);
    const QRect textRect = r.adjusted(6, 0, -5, 0);
    if (column >= 2 && column <= 4) {
        const RTdata row = index.data(RelatedModel::RowRole).value<RTdata>();
        static constexpr int fields[] = {0, 6, 7};
        painter->setPen(*Utility::getQcolor(row.numbers[1]));
        painter->drawText(textRect, Qt::AlignRight | Qt::AlignVCenter, row.texts[fields[column - 2]]);
    } else if (!opt.text.isEmpty()) {
        painter->setPen(opt.palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text));
        const QString shown = QFontMetrics(font).elidedText(opt.text, Qt::ElideRight, textRect.width());
        painter->drawText(textRect, int(opt.displayAlignment), shown);
    }
    painter->restore();
}
