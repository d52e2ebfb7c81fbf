#include <SarvikBLL/AcountLoginBLL.h>

#include <QV/Base/Persistence/ResultSet.h>

void AcountLoginBLL::creatTable()
{
    ensureTable("tb_acountuser",
                "CREATE TABLE tb_acountuser (username varchar(32) NOT NULL primary key, logintime varchar(10) NOT NULL)");
}

void AcountLoginBLL::addUser(AcountUserLoginStruct& user)
{
    exec("replace into tb_acountuser (username, logintime) values (?, ?)",
         {user.username.toStdString(), user.logintime.toStdString()});
}

void AcountLoginBLL::delteUser(const QString& username)
{
    exec("delete from tb_acountuser where username = ?", {username.toStdString()});
}

std::vector<AcountUserLoginStruct> AcountLoginBLL::getAllAdpterUser()
{
    std::vector<AcountUserLoginStruct> out;
    select("select username, logintime from tb_acountuser", {}, [&out](Row& row) {
        out.push_back({QString::fromStdString(row.getString(0)), QString::fromStdString(row.getString(1))});
    });
    return out;
}

void AcountLoginBLL::clearTable()
{
    exec("delete from tb_acountuser");
}
