#include "TimerSpiritDelgate.h"

#include "TimerSpiritModel.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

TimerSpiritDelgate::TimerSpiritDelgate(QObject* parent)
    : QStyledItemDelegate(parent)
    , normalPen(QColor(201, 208, 214), 1)
    , selectedPen(QColor(255, 255, 255), 1)
    , hoverBrush(QColor(43, 92, 151))
    , selectedBrush(QColor(38, 81, 135))
{
    font.setFixedPitch(true);
    font.setPixelSize(12);
    const QFontMetrics fm(font);
    codeWidth = fm.horizontalAdvance(QStringLiteral("777777777"));
    rightMargin = fm.horizontalAdvance(QStringLiteral("所S"));
    exchangeWidth = fm.horizontalAdvance(QStringLiteral("郑交易所所")) + rightMargin;
}

void TimerSpiritDelgate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setFont(font);
    const QRect r = option.rect;
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(r, selectedBrush);
        painter->setPen(selectedPen);
    } else {
        if (option.state & QStyle::State_MouseOver) painter->fillRect(r, hoverBrush);
        painter->setPen(normalPen);
    }
    const int w = r.width();
    const QFontMetrics fm(font);
    const QString code = index.data(TimerSpiritModel::CodeRole).toString();
    const int codeWidth = codeColumnWidth(code);
    painter->drawText(QRect(r.x() + leftMargin, r.y(), codeWidth, r.height()), Qt::AlignLeft | Qt::AlignVCenter, code);
    const int nameWidth = w - columnGap - leftMargin - exchangeWidth - codeWidth;
    if (nameWidth > 0) {
        const QString name = fm.elidedText(index.data(TimerSpiritModel::NameRole).toString(), Qt::ElideRight, nameWidth);
        painter->drawText(QRect(r.x() + leftMargin + codeWidth + columnGap, r.y(), nameWidth, r.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, name);
    }
    const QString exchange =
        fm.elidedText(index.data(TimerSpiritModel::ExchangeRole).toString(), Qt::ElideRight, exchangeWidth);
    const int left = r.x() + w - exchangeWidth;
    const int right = r.x() + w - rightMargin - 1;
    painter->drawText(QRect(left, r.y(), std::max(0, right - left + 1), r.height()), Qt::AlignRight | Qt::AlignVCenter,
                      exchange);
    painter->restore();
}

int TimerSpiritDelgate::codeColumnWidth(const QString& code) const
{
    // A code is never cut: option codes run to twenty characters and differ only at their end.
    return std::max(codeWidth, QFontMetrics(font).horizontalAdvance(code));
}

QSize TimerSpiritDelgate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid()) return QSize(-1, -1);
    return QSize(option.rect.width(), 26);
}

bool TimerSpiritDelgate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    if (index.column() != 0) return false;
    QStyledItemDelegate::editorEvent(event, model, option, index);
    if (event->type() != QEvent::MouseButtonPress) return false;
    model->setData(index, true, Qt::CheckStateRole);
    emit pressed(index);
    return true;
}
