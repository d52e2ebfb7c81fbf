#include <SarvikBLL/AdpterUserStructBLL.h>

#include <QV/Base/Persistence/ResultSet.h>

void AdpterUserStructBLL::creatTable()
{
    ensureTable("tb_adpteruser01",
                "CREATE TABLE tb_adpteruser01 (username varchar(32) NOT NULL, tradetype varchar(12) NOT NULL, "
                "accounttype varchar(4) NOT NULL, CONSTRAINT PrimaryKey PRIMARY KEY (username, tradetype))");
}

void AdpterUserStructBLL::addUser(AdpterUserStruct& user)
{
    exec("replace into tb_adpteruser01 (username, tradetype, accounttype) values (?, ?, ?)",
         {user.username.toStdString(), user.tradetype.toStdString(), user.accounttype.toStdString()});
}

void AdpterUserStructBLL::delteUser(const QString& username, const QString& tradetype)
{
    exec("delete from tb_adpteruser01 where username = ? and tradetype = ?", {username.toStdString(), tradetype.toStdString()});
}

std::vector<AdpterUserStruct> AdpterUserStructBLL::getAllAdpterUser()
{
    std::vector<AdpterUserStruct> out;
    select("select username, tradetype, accounttype from tb_adpteruser01", {}, [&out](Row& row) {
        AdpterUserStruct u;
        u.username = QString::fromStdString(row.getString(0));
        u.tradetype = QString::fromStdString(row.getString(1));
        u.accounttype = QString::fromStdString(row.getString(2));
        out.push_back(u);
    });
    return out;
}

void AdpterUserStructBLL::clearTable()
{
    exec("delete from tb_adpteruser01");
}
