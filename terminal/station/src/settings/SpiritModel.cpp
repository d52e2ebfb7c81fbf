#include "SpiritModel.h"

#include <algorithm>

SpiritModel::SpiritModel(QObject* parent) : QAbstractListModel(parent) {}

void SpiritModel::setStockList(QList<StockSearch> list)
{
    beginResetModel();
    m_list = std::move(list);
    m_shown = std::min(m_batch, static_cast<int>(m_list.size()));
    endResetModel();
}

void SpiritModel::setBatchSize(int rows)
{
    m_batch = std::max(1, rows);
}

int SpiritModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

QVariant SpiritModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_shown) return QVariant();
    const StockSearch& s = m_list.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return QVariant::fromValue(s);
    case Qt::CheckStateRole: return s.flag;
    case CodeRole: return s.code;
    case NameRole: return s.name;
    case ExchangeRole: return s.exchangeName;
    default: return QVariant();
    }
}

// A press only repaints its row; the record itself is not changed.
bool SpiritModel::setData(const QModelIndex& index, const QVariant&, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= m_shown) return false;
    emit dataChanged(index, index);
    return true;
}

bool SpiritModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_shown < m_list.size();
}

void SpiritModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent)) return;
    const int next = std::min(m_shown + m_batch, static_cast<int>(m_list.size()));
    beginInsertRows(QModelIndex(), m_shown, next - 1);
    m_shown = next;
    endInsertRows();
}
