#pragma once

#include <SarvikLoglinDilog/Export.h>

#include <SarvikBLL/LoginUserdll.h>
#include <SarvikCommon/ReceiveAreaInfoData.h>

#include <QAbstractListModel>
#include <QVector>

#include <vector>

// The area record travels in the rows' user role (also declared where the library registers it).
Q_DECLARE_METATYPE(ReceiveAreaInfoData)

// The rows of one popup of the account box: saved accounts or telephone areas. GUI thread.
class SARVIKLOGLINDILOG_API CustomLogPopuModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Kind { AreaList = 0, AccountList = 1 };
    explicit CustomLogPopuModel(Kind kind, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setAreas(const std::vector<ReceiveAreaInfoData>& areas);
    void setUsers(const QVector<LoginUserData>& users);
    // Removes the first account of that number.
    void removeUser(const QString& number);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
    std::vector<ReceiveAreaInfoData> m_areas;
    QVector<LoginUserData> m_users;
};
