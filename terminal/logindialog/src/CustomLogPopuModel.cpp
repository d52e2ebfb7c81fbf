#include <SarvikLoglinDilog/CustomLogPopuModel.h>

#include <SharedGlobals/LTranslater.h>

CustomLogPopuModel::CustomLogPopuModel(Kind kind, QObject* parent) : QAbstractListModel(parent), m_kind(kind) {}

int CustomLogPopuModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return m_kind == AccountList ? m_users.size() : static_cast<int>(m_areas.size());
}

QVariant CustomLogPopuModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return QVariant();
    const int row = index.row();
    if (role == Qt::DisplayRole) {
        if (m_kind == AccountList) return m_users.at(row).number;
        const ReceiveAreaInfoData& a = m_areas.at(static_cast<size_t>(row));
        return LTranslater::lg == 1 ? a.area_name_us : a.area_name;
    }
    if (role == Qt::UserRole) {
        if (m_kind == AccountList) return QVariant::fromValue(m_users.at(row));
        return QVariant::fromValue(m_areas.at(static_cast<size_t>(row)));
    }
    return QVariant();
}

void CustomLogPopuModel::setAreas(const std::vector<ReceiveAreaInfoData>& areas)
{
    beginResetModel();
    m_areas = areas;
    endResetModel();
}

void CustomLogPopuModel::setUsers(const QVector<LoginUserData>& users)
{
    beginResetModel();
    m_users = users;
    endResetModel();
}

void CustomLogPopuModel::removeUser(const QString& number)
{
    for (int i = 0; i < m_users.size(); ++i) {
        if (m_users.at(i).number == number) {
            beginResetModel();
            m_users.remove(i);
            endResetModel();
            return;
        }
    }
}
