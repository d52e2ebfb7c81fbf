#include "MentDelagate.h"

#include <SarvikBLL/MentStock.h>
#include <SarvikBLL/Utility.h>

#include <SharedGlobals/ScreensDpi.h>

#include <QPainter>

MentDelagate::MentDelagate(QObject* parent) : QStyledItemDelegate(parent)
{
    font.setPixelSize(ScreensDpi::getInstance().getFontsize());
}

void MentDelagate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.state &= ~QStyle::State_HasFocus;
    painter->setFont(font);
    QStyledItemDelegate::paint(painter, opt, index);
    if (index.column() == 2 || index.column() == 3) {
        painter->save();
        const MentStock s = index.data(Qt::UserRole).value<MentStock>();
        const QColor* colour = Utility::getQcolor(s.number1);
        if (colour) painter->setPen(*colour);
        painter->drawText(opt.rect, Qt::AlignRight | Qt::AlignVCenter, index.column() == 2 ? s.text3 : s.text4);
        painter->restore();
    }
    painter->save();
    if (opt.state & QStyle::State_Selected) {
        painter->setPen(QColor(QStringLiteral("#2D599D")));
        painter->drawLine(opt.rect.topLeft(), opt.rect.topRight());
    } else {
        painter->setPen(QPen(QColor(QStringLiteral("#000000")), 1, Qt::SolidLine));
    }
    painter->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
    painter->restore();
}
