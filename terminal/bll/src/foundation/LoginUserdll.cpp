#include <SarvikBLL/LoginUserdll.h>

#include <PlatformOs/Protect.h>

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Persistence/ResultSet.h>

#include <QDateTime>

void LoginUserdll::creatTable()
{
    ensureTable("tb_userlogin",
                "CREATE TABLE tb_userlogin (number varchar(16) NOT NULL, password varchar(64), areacode varchar(8), "
                "isauto int, isRemenber int, logintime datetime, CONSTRAINT PrimaryKey PRIMARY KEY (number))");
}

void LoginUserdll::selectdataBase(QVector<LoginUserData>& out)
{
    select("select number, password, areacode, isauto, isRemenber from tb_userlogin where logintime "
           "order by logintime desc",
           {}, [&out](Row& row) {
               LoginUserData d;
               d.number = QString::fromStdString(row.getString(0));
               std::string password;
               // A value protected for another user or machine, or damaged, reads as empty; say so,
               // or a remembered password would vanish without a trace.
               if (!PlatformOs::unprotect(row.getString(1), password))
                   QV_LOG_WARN("", "LoginUserdll: a remembered password cannot be read (key refused or value damaged), "
                                   "it reads as empty");
               d.password = QString::fromStdString(password);
               d.areacode = QString::fromStdString(row.getString(2));
               d.isauto = row.getInt(3);
               d.isRemenber = row.getInt(4);
               out.append(d);
           });
}

void LoginUserdll::saveData(const LoginUserData& data)
{
    if (!connect()) return;
    std::string protectedPassword;
    // When no protection is possible the password is not kept at all, never in the clear.
    if (!PlatformOs::protect(data.password.toStdString(), protectedPassword)) protectedPassword.clear();
    exec("replace into tb_userlogin (number, password, areacode, isauto, isRemenber, logintime) values (?, ?, ?, ?, ?, ?)",
         {data.number.toStdString(), protectedPassword, data.areacode.toStdString(), data.isauto, data.isRemenber,
          QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString()});
}

void LoginUserdll::updateData(const QString& number, int isauto)
{
    exec("update tb_userlogin set isauto = ? where number = ?", {isauto, number.toStdString()});
}

void LoginUserdll::deleteData(const QString& number)
{
    exec("delete from tb_userlogin where number = ?", {number.toStdString()});
}

void LoginUserdll::clearTable()
{
    exec("delete from tb_userlogin");
}
