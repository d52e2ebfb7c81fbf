#include "RelatedDelagate.h"

#include "RelatedModel.h"

#include <SarvikBLL/RTdata.h>
#include <SarvikBLL/Utility.h>
#include <SharedGlobals/ScreensDpi.h>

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
    opt.font = font;
    const QRect r = opt.rect;
    // The flash and hover colours are filled here: a skin's item rule would paint over the
    // view's own background brush.
    if (opt.backgroundBrush.style() != Qt::NoBrush) {
        painter->fillRect(r, opt.backgroundBrush);
        opt.backgroundBrush = QBrush();
    }
    // Edges as filled one-pixel rectangles: the raster engine fills spans for each drawLine.
    painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), QColor("#282D38"));
    if (!(opt.state & QStyle::State_Selected)) painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), QColor("#282D38"));
    QStyledItemDelegate::paint(painter, opt, index);
    const int column = index.column();
    if (column < 2 || column > 4) return;
    const RTdata row = index.data(RelatedModel::RowRole).value<RTdata>();
    static constexpr int fields[] = {0, 6, 7};
    painter->save();
    painter->setFont(font);
    painter->setPen(*Utility::getQcolor(row.numbers[1]));
    painter->drawText(r.adjusted(0, 0, -5, 0), Qt::AlignRight | Qt::AlignVCenter, row.texts[fields[column - 2]]);
    painter->restore();
}
