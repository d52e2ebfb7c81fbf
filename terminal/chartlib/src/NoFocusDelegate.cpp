#include <SarvikChartLib/NoFocusDelegate.h>

#include <QBrush>

void NoFocusDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    opt.state &= ~QStyle::State_HasFocus;
    const QVariant fg = index.data(Qt::ForegroundRole);
    if (fg.isValid() && fg.canConvert<QBrush>()) {
        const QColor c = fg.value<QBrush>().color();
        opt.palette.setColor(QPalette::All, QPalette::HighlightedText, c);
    }
    QStyledItemDelegate::paint(painter, opt, index);
}
