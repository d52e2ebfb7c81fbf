#include "TimerSpiritModel.h"

TimerSpiritModel::TimerSpiritModel(QObject* parent) : QAbstractListModel(parent) {}

void TimerSpiritModel::setStockList(const QList<StockSearch>& list)
{
    std::vector<int> positions(std::size_t(list.size()));
    for (int i = 0; i < list.size(); ++i) positions[std::size_t(i)] = i;
    setRows(std::make_shared<const QList<StockSearch>>(list), std::move(positions));
}

void TimerSpiritModel::setRows(std::shared_ptr<const QList<StockSearch>> catalogue, std::vector<int> positions)
{
    beginResetModel();
    source = std::move(catalogue);
    rows = std::move(positions);
    if (!source) rows.clear();
    endResetModel();
}

const StockSearch* TimerSpiritModel::at(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() < 0 || std::size_t(index.row()) >= rows.size()) return nullptr;
    const int position = rows[std::size_t(index.row())];
    return position >= 0 && position < source->size() ? &source->at(position) : nullptr;
}

StockSearch TimerSpiritModel::stockAt(int row) const
{
    const StockSearch* s = at(index(row, 0));
    return s ? *s : StockSearch();
}

int TimerSpiritModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows.size());
}

QVariant TimerSpiritModel::data(const QModelIndex& index, int role) const
{
    const StockSearch* s = at(index);
    if (!s) return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return QVariant::fromValue(*s);
    case CodeRole:
        return s->code;
    case NameRole:
        return s->name;
    case ExchangeRole:
        return s->exchangeName;
    default:
        return QVariant();
    }
}

bool TimerSpiritModel::setData(const QModelIndex& index, const QVariant&, int role)
{
    if (!at(index) || role != Qt::CheckStateRole) return false;
    emit dataChanged(index, index);
    return true;
}
