#include "ArrowDelegate.h"

#include "StockLoanTableModel.h"

#include <SarvikBLL/Utility.h>

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

QFont pixelFont(int px)
{
    QFont f;
    f.setPixelSize(px);
    return f;
}

} // namespace

ArrowDelegate::ArrowDelegate(QObject* parent)
    : QStyledItemDelegate(parent), m_font10(pixelFont(10)), m_font11(pixelFont(11)), m_font12(pixelFont(12)),
      m_font13(pixelFont(13))
{
}

ArrowDelegate::~ArrowDelegate() = default;

void ArrowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem copy(option);
    initStyleOption(&copy, index);
    copy.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, copy, index);

    painter->save();
    painter->setPen(Qt::NoPen);
    if (option.state & QStyle::State_Selected) painter->fillRect(option.rect, QColor(0x20, 0x33, 0x51));
    else if (index.row() == hoverRow) painter->fillRect(option.rect, QColor(0x29, 0x2D, 0x37));
    painter->setRenderHint(QPainter::Antialiasing);

    const QRect r = option.rect;
    const int x = r.x(), y = r.y(), w = r.width(), h = r.height(), half = h / 2;
    const auto text = [&](const QFont& font, const QColor& colour, const QRect& rect, int align, const QString& s) {
        painter->setFont(font);
        painter->setPen(colour);
        // A text longer than its cell ends in "…" instead of running under the next column.
        painter->drawText(rect, align, QFontMetrics(font).elidedText(s, Qt::ElideRight, std::max(0, rect.width() - 5)));
    };
    const auto value = [&](int role) { return index.data(role); };
    using M = StockLoanTableModel;
    if (m_kind == 1) {
        switch (index.column()) {
        case 0:
            text(m_font12, m_main, QRect(x + 5, y + 2, w, half), Qt::AlignLeft | Qt::AlignBottom, value(M::NameRole).toString());
            text(m_font10, m_second, QRect(x + 5, y + half - 2, w, half), Qt::AlignLeft | Qt::AlignVCenter,
                 value(M::CodeOrTimeRole).toString());
            break;
        case 1:
            text(m_font10, m_main, QRect(x - 10, y, w, h), Qt::AlignRight | Qt::AlignVCenter,
                 QStringLiteral("%1%").arg(value(M::RateOrVolumeRole).toDouble(), 0, 'f', 2));
            break;
        case 2:
            text(m_font10, m_main, QRect(x - 10, y, w, h), Qt::AlignRight | Qt::AlignVCenter,
                 QString::number(value(M::PriceOrTradedRole).toDouble(), 'f', 2));
            break;
        case 3: {
            const QColor* c = Utility::getQcolor(value(M::TrendOrStateRole).toInt());
            text(m_font10, c ? *c : m_main, QRect(x, y, w - 10, h), Qt::AlignRight | Qt::AlignVCenter,
                 value(M::ChangeOrOperationRole).toString());
            break;
        }
        default: break;
        }
    } else if (m_kind == 2) {
        switch (index.column()) {
        case 0:
            text(m_font13, m_main, QRect(x + 5, y + 2, w, half), Qt::AlignLeft | Qt::AlignBottom, value(M::NameRole).toString());
            text(m_font11, m_second, QRect(x + 5, y + half - 2, w, half), Qt::AlignLeft | Qt::AlignVCenter,
                 value(M::CodeOrTimeRole).toString());
            break;
        case 1:
            text(m_font10, m_main, QRect(x - 10, y, w, half), Qt::AlignRight | Qt::AlignBottom,
                 QString::number(value(M::RateOrVolumeRole).toInt()));
            text(m_font11, m_second, QRect(x - 10, y + half - 2, w, half), Qt::AlignRight | Qt::AlignVCenter,
                 QString::number(value(M::PriceOrTradedRole).toInt()));
            break;
        case 2:
            text(m_font11, m_main, QRect(x - 10, y, w, h), Qt::AlignRight | Qt::AlignVCenter,
                 value(M::TrendOrStateRole).toString());
            break;
        case 3:
            text(m_font11, (option.state & QStyle::State_MouseOver) ? m_operationHover : m_operation,
                 QRect(x - 10, y, w, h), Qt::AlignRight | Qt::AlignVCenter, value(M::ChangeOrOperationRole).toString());
            break;
        default: break;
        }
    }
    // The row separator is a one-pixel band: filled, not stroked.
    painter->fillRect(QRect(r.left(), r.bottom() + 1, r.width(), 1), QColor(0x40, 0x40, 0x40));
    painter->restore();
}
