#include "SpiritDelgate.h"

#include "SpiritModel.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

SpiritDelgate::SpiritDelgate(QObject* parent) : QStyledItemDelegate(parent)
{
    setColours(QColor(201, 208, 214), QColor(255, 255, 255), QColor(43, 92, 151), QColor(38, 81, 135));
}

void SpiritDelgate::initPaintData(double rate)
{
    m_font = QFont();
    m_font.setFixedPitch(true);
    m_font.setPixelSize(rate < 1.5 ? 12 : 17);
    const QFontMetrics metrics(m_font);
    m_codeWidth = metrics.horizontalAdvance(QStringLiteral("777777777"));
    m_rightMargin = metrics.horizontalAdvance(QStringLiteral("所S"));
    m_exchangeWidth = metrics.horizontalAdvance(QStringLiteral("郑交易所所")) + m_rightMargin;
}

void SpiritDelgate::setColours(const QColor& text, const QColor& selectedText, const QColor& hover, const QColor& selected)
{
    m_normalPen = QPen(text, 1);
    m_selectedPen = QPen(selectedText, 1);
    m_hoverBrush = QBrush(hover, Qt::SolidPattern);
    m_selectedBrush = QBrush(selected, Qt::SolidPattern);
}

void SpiritDelgate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.state &= ~QStyle::State_HasFocus;

    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setFont(m_font);
    const QRect row = opt.rect;
    QPen textPen = m_normalPen;
    if (opt.state & QStyle::State_Selected) {
        painter->fillRect(row, m_selectedBrush);
        textPen = m_selectedPen;
    } else if (opt.state & QStyle::State_MouseOver) {
        painter->fillRect(row, m_hoverBrush);
    }
    painter->setPen(textPen);

    const QFontMetrics metrics(m_font);
    const int w = row.width();
    const QString code = index.data(SpiritModel::CodeRole).toString();
    const int codeWidth = codeColumnWidth(code);
    painter->drawText(QRect(row.left() + m_leftMargin, row.top(), codeWidth, row.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, code);

    const int nameLeft = m_leftMargin + codeWidth + m_gap;
    const int nameWidth = std::max(0, w - m_leftMargin - codeWidth - m_gap - m_exchangeWidth);
    const QString name = metrics.elidedText(index.data(SpiritModel::NameRole).toString(), Qt::ElideRight, nameWidth);
    painter->drawText(QRect(row.left() + nameLeft, row.top(), nameWidth, row.height()), Qt::AlignLeft | Qt::AlignVCenter, name);

    const QString exchange =
        metrics.elidedText(index.data(SpiritModel::ExchangeRole).toString(), Qt::ElideRight, m_exchangeWidth);
    const int exchangeLeft = w - m_exchangeWidth;
    const int exchangeRight = w - m_rightMargin - 1;
    painter->drawText(QRect(QPoint(row.left() + exchangeLeft, row.top()), QPoint(row.left() + exchangeRight, row.bottom())),
                      Qt::AlignRight | Qt::AlignVCenter, exchange);
    painter->restore();
}

int SpiritDelgate::codeColumnWidth(const QString& code) const
{
    // A code is never cut: option codes run to twenty characters and differ only at their end.
    return std::max(m_codeWidth, QFontMetrics(m_font).horizontalAdvance(code));
}

QSize SpiritDelgate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid()) return QSize(-1, -1);
    return QSize(option.rect.width(), rowHeight);
}

bool SpiritDelgate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                const QModelIndex& index)
{
    if (index.column() != 0 || event->type() != QEvent::MouseButtonPress) return false;
    QStyledItemDelegate::editorEvent(event, model, option, index);
    model->setData(index, true, Qt::CheckStateRole);
    emit pressed(index);
    return true;
}
