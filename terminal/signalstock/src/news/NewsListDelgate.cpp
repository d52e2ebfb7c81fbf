#include "NewsListDelgate.h"

#include "NewsListViewModel.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

NewsListDelgate::NewsListDelgate(bool isWide, QObject* parent) : QStyledItemDelegate(parent), wide(isWide) {}

void NewsListDelgate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.state &= ~QStyle::State_HasFocus;
    painter->save();
    painter->setPen(Qt::NoPen);
    QFont font = painter->font();
    font.setPixelSize(12);
    painter->setFont(font);
    const QFontMetrics fm(font);
    const int lineHeight = fm.height();
    const QRect r = opt.rect;
    const int x = r.left(), y = r.top() + 6;
    if (opt.state & (QStyle::State_Selected | QStyle::State_MouseOver)) painter->fillRect(r, QColor(37, 58, 84));
    painter->setPen(QColor("#919AA3"));
    const Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    const QString titleText = index.data(NewsListViewModel::TitleRole).toString();
    if (wide) {
        const QString bullet = index.data(NewsListViewModel::BulletRole).toString();
        painter->drawText(QRect(x + 5, y, fm.horizontalAdvance(bullet), lineHeight), align, bullet);
        const int title = titleWidth();
        painter->drawText(QRect(x + 20, y, title, lineHeight), align, fm.elidedText(titleText, Qt::ElideRight, title));
        const QString date = index.data(NewsListViewModel::ShortDateRole).toString();
        painter->drawText(QRect(x + column - 50, y, fm.horizontalAdvance(date) + 5, lineHeight), align, date);
        painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), QColor(38, 43, 46));
    } else {
        const QString date = index.data(NewsListViewModel::LongDateRole).toString();
        const int dateWidth = fm.horizontalAdvance(date);
        painter->drawText(QRect(x + 5, y, dateWidth + 5, lineHeight), align, date);
        painter->drawText(QRect(x + 5 + dateWidth + 10, y, fm.horizontalAdvance(titleText), lineHeight), align, titleText);
    }
    painter->restore();
}

QSize NewsListDelgate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid()) return {};
    return wide ? QSize(column, 30) : QSize(option.rect.width(), 32);
}

void NewsListDelgate::setColumnWidth(int width)
{
    width = qMax(300, width);
    if (width == column) return;
    column = width;
    emit sizeHintChanged(QModelIndex());
}

bool NewsListDelgate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index)
{
    Q_UNUSED(option);
    if (!wide || !event || !index.isValid()) return false;
    QFont font;
    font.setPointSize(10);
    const QString titleText = index.data(NewsListViewModel::TitleRole).toString();
    if (QFontMetrics(font).horizontalAdvance(titleText) > titleWidth())
        QToolTip::showText(event->globalPos(), titleText, view);
    else
        QToolTip::hideText();
    return false;
}
