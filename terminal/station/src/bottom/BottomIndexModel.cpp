#include "bottom/BottomIndexModel.h"

BottomIndexModel::BottomIndexModel(QObject* parent) : QAbstractListModel(parent) {}

int BottomIndexModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_list.size();
}

QVariant BottomIndexModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_list.size()) return QVariant();
    const StockIndex& record = m_list.at(index.row());
    if (role == Qt::UserRole) return QVariant::fromValue(record);
    if (role == Qt::UserRole + 1) return record.name;
    return QVariant();
}

void BottomIndexModel::setIndexList(const QList<StockIndex>& list)
{
    beginResetModel();
    m_list = list;
    for (auto it = m_list.begin(); it != m_list.end();) {
        if (it->code.isEmpty()) it = m_list.erase(it);
        else ++it;
    }
    endResetModel();
}
