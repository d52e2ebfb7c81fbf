#include "TargetListModel.h"

#include <QColor>

TargetListModel::TargetListModel(QObject* parent) : QAbstractListModel(parent)
{
    static const int registered = qRegisterMetaType<targetModel>("targetModel");
    (void)registered;
    font.setPixelSize(12);
}

void TargetListModel::setTargetList(const QList<targetModel>& list)
{
    beginResetModel();
    rows = list;
    endResetModel();
}

int TargetListModel::rowCount(const QModelIndex&) const
{
    return rows.size();
}

QVariant TargetListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rows.size()) return QVariant();
    const targetModel& row = rows[index.row()];
    switch (role) {
    case Qt::DisplayRole: return row.name;
    case Qt::FontRole: return font;
    case Qt::TextAlignmentRole: return int(Qt::AlignHCenter | Qt::AlignVCenter);
    case Qt::BackgroundRole: return QColor(Qt::transparent);
    case Qt::UserRole: return QVariant::fromValue(row);
    default: return QVariant();
    }
}
