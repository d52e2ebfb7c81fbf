#include "TimerSpiritModel.h"

TimerSpiritModel::TimerSpiritModel(QObject* parent) : QAbstractListModel(parent) {}

void TimerSpiritModel::setStockList(const QList<StockSearch>& list)
{
    beginResetModel();
    rows = list;
    endResetModel();
}

int TimerSpiritModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

QVariant TimerSpiritModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rows.size()) return QVariant();
    const StockSearch& s = rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return QVariant::fromValue(s);
    case CodeRole:
        return s.code;
    case NameRole:
        return s.name;
    case ExchangeRole:
        return s.exchangeName;
    default:
        return QVariant();
    }
}

bool TimerSpiritModel::setData(const QModelIndex& index, const QVariant&, int role)
{
    if (!index.isValid() || index.row() >= rows.size() || role != Qt::CheckStateRole) return false;
    emit dataChanged(index, index);
    return true;
}
