#include "bottom/BottomLinkModel.h"

BottomLinkModel::BottomLinkModel(QObject* parent) : QAbstractListModel(parent) {}

int BottomLinkModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant BottomLinkModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::UserRole || index.row() < 0 || index.row() >= m_rows.size()) return QVariant();
    return QVariant::fromValue(m_rows.at(index.row()));
}

void BottomLinkModel::setRows(const QVector<LinkData>& rows)
{
    beginResetModel();
    if (!m_rows.isSharedWith(rows)) m_rows = rows;
    endResetModel();
}
