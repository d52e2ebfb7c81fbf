#include "StockLoanTableModel.h"

#include <SarvikBLL/OmsTypeChange.h>

StockLoanTableModel::StockLoanTableModel(QObject* parent) : QAbstractTableModel(parent)
{
    qRegisterMetaType<ReceiveLoanStockInfo>("ReceiveLoanStockInfo");
    qRegisterMetaType<LoanStockOrder>("LoanStockOrder");
}

int StockLoanTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    if (m_kind == 1) return m_canLoan.size();
    if (m_kind == 2) return m_orders.size();
    return 0;
}

int StockLoanTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

QVariant StockLoanTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
    if (m_kind == 1) {
        const ReceiveLoanStockInfo& r = m_canLoan.at(index.row());
        switch (role) {
        case RecordRole: return QVariant::fromValue(r);
        case NameRole: return r.name;
        case CodeOrTimeRole: return r.stock_info.code;
        case RateOrVolumeRole: return r.margin_info.impawn_rate;
        case PriceOrTradedRole: return r.last_px;
        case TrendOrStateRole: return r.rise_and_fall_value > 0 ? 1 : (r.rise_and_fall_value < 0 ? 2 : 0);
        case ChangeOrOperationRole: return r.rise_and_fall_rate;
        default: return {};
        }
    }
    const LoanStockOrder& o = m_orders.at(index.row());
    const auto state = static_cast<QV::OrderStatusType>(o.status);
    switch (role) {
    case RecordRole: return QVariant::fromValue(o);
    case NameRole: return o.name;
    case CodeOrTimeRole: return o.orderTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case RateOrVolumeRole: return o.volume;
    case PriceOrTradedRole: return o.tradedVolume;
    case TrendOrStateRole: return OmsTypeChange::omsLoanStateToString(state);
    case ChangeOrOperationRole: return OmsTypeChange::omsLoanStateToOptString(state);
    default: return {};
    }
}

QVariant StockLoanTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        const QStringList& texts = m_kind == 1 ? m_searchHeader : m_orderHeader;
        return section >= 0 && section < texts.size() ? QVariant(texts.at(section)) : QVariant();
    }
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole) {
        if (section == 0) return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
        if (section >= 1 && section <= 3) return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

void StockLoanTableModel::setCanLoanList(const QList<ReceiveLoanStockInfo>& rows)
{
    beginResetModel();
    m_canLoan = rows;
    endResetModel();
}

void StockLoanTableModel::appendCanLoanList(const QList<ReceiveLoanStockInfo>& rows)
{
    beginResetModel();
    m_canLoan.append(rows);
    endResetModel();
}

void StockLoanTableModel::setLoanOrders(const QList<LoanStockOrder>& rows)
{
    beginResetModel();
    m_orders = rows;
    endResetModel();
}
