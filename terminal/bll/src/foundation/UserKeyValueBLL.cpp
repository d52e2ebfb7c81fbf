#include <SarvikBLL/UserKeyValueBLL.h>

#include <QV/Base/Persistence/ResultSet.h>

namespace {
UserKeyValueStruct rowValue(QV::Base::Persistence::ResultSet& row)
{
    UserKeyValueStruct v;
    v.m_key = QString::fromStdString(row.getString(0));
    v.m_value = row.getInt(1);
    v.m_remart = QString::fromStdString(row.getString(2));
    return v;
}
} // namespace

void UserKeyValueBLL::creatTable()
{
    ensureTable("tb_usersetting", "CREATE TABLE tb_usersetting (m_key varchar(32) NOT NULL primary key, m_value int, "
                                  "m_remart varchar(30))");
}

void UserKeyValueBLL::addKey(UserKeyValueStruct& value)
{
    exec("replace into tb_usersetting (m_key, m_value, m_remart) values (?, ?, ?)",
         {value.m_key.toStdString(), value.m_value, value.m_remart.toStdString()});
}

void UserKeyValueBLL::delteKey(const QString& key)
{
    exec("delete from tb_usersetting where m_key = ?", {key.toStdString()});
}

std::vector<UserKeyValueStruct> UserKeyValueBLL::getAllKeyValues()
{
    std::vector<UserKeyValueStruct> out;
    select("select m_key, m_value, m_remart from tb_usersetting", {}, [&out](Row& row) { out.push_back(rowValue(row)); });
    return out;
}

UserKeyValueStruct UserKeyValueBLL::getKey(const QString& key)
{
    UserKeyValueStruct result;
    bool found = false;
    select("select m_key, m_value, m_remart from tb_usersetting where m_key = ?", {key.toStdString()}, [&](Row& row) {
        if (found) return;
        found = true;
        result = rowValue(row);
    });
    return result;
}

void UserKeyValueBLL::clearTable()
{
    exec("delete from tb_usersetting");
}
