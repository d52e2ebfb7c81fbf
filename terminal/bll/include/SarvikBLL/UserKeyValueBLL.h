#pragma once

#include <SarvikBLL/SqliteBase.h>

#include <QString>

#include <vector>

struct SARVIKBLL_API UserKeyValueStruct {
    QString m_key = QStringLiteral("");
    int m_value = -1;
    QString m_remart = QStringLiteral("");
};

// tb_usersetting: the user's key/value settings ("moduleID", "KLINETYPE", prompts).
class SARVIKBLL_API UserKeyValueBLL : public SqliteBase {
public:
    void addKey(UserKeyValueStruct& value);
    void delteKey(const QString& key);
    std::vector<UserKeyValueStruct> getAllKeyValues();
    // The row of the key, or an empty key with value -1.
    UserKeyValueStruct getKey(const QString& key);
    void clearTable() override;

protected:
    void creatTable() override;
};
