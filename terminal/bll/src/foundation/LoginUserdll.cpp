#include <SarvikBLL/LoginUserdll.h>

#include <PlatformOs/Protect.h>

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Persistence/ResultSet.h>

#include <QByteArray>
#include <QDateTime>
#include <QTextCodec>
#include <QV/Base/Common/WallClock.h>

void LoginUserdll::creatTable()
{
    ensureTable("tb_userlogin",
                "CREATE TABLE tb_userlogin (number varchar(16) NOT NULL, password varchar(64), areacode varchar(8), "
                "isauto int, isRemenber int, logintime datetime, CONSTRAINT PrimaryKey PRIMARY KEY (number))");
}

namespace {

// The form older terminals stored: Base64 of the password's local 8-bit (GBK) text, without
// the protected form's mark.
bool readLegacyPassword(const std::string& stored, QString& password)
{
    if (stored.empty() || stored.compare(0, 3, "v1:") == 0) return false;
    const QByteArray raw = QByteArray::fromStdString(stored);
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(raw, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return false;
    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    password = gbk ? gbk->toUnicode(*decoded) : QString::fromLocal8Bit(*decoded);
    return true;
}

} // namespace

void LoginUserdll::selectdataBase(QVector<LoginUserData>& out)
{
    QVector<LoginUserData> legacy;
    // The time has whole seconds: of two logins in one second the later save (a replaced row is
    // written anew, with the highest row id) comes first.
    select("select number, password, areacode, isauto, isRemenber from tb_userlogin where logintime "
           "order by logintime desc, rowid desc",
           {}, [&out, &legacy](Row& row) {
               LoginUserData d;
               d.number = QString::fromStdString(row.getString(0));
               std::string password;
               const std::string stored = row.getString(1);
               if (PlatformOs::unprotect(stored, password)) {
                   d.password = QString::fromStdString(password);
               } else if (readLegacyPassword(stored, d.password)) {
                   legacy.append(d);
               } else {
                   // A value protected for another user or machine, or damaged, reads as empty;
                   // say so, or a remembered password would vanish without a trace.
                   QV_LOG_WARN("", "LoginUserdll: a remembered password cannot be read (key refused or value "
                                   "damaged), it reads as empty");
               }
               d.areacode = QString::fromStdString(row.getString(2));
               d.isauto = row.getInt(3);
               d.isRemenber = row.getInt(4);
               out.append(d);
           });
    // An entry of the older form is read once and from then on kept protected (the login
    // order stays as it was).
    for (const LoginUserData& d : legacy) {
        std::string protectedPassword;
        if (!PlatformOs::protect(d.password.toStdString(), protectedPassword)) protectedPassword.clear();
        exec("update tb_userlogin set password = ? where number = ?", {protectedPassword, d.number.toStdString()});
    }
}

void LoginUserdll::saveData(const LoginUserData& data)
{
    if (!connect()) return;
    std::string protectedPassword;
    // When no protection is possible the password is not kept at all, never in the clear.
    if (!PlatformOs::protect(data.password.toStdString(), protectedPassword)) protectedPassword.clear();
    exec("replace into tb_userlogin (number, password, areacode, isauto, isRemenber, logintime) values (?, ?, ?, ?, ?, ?)",
         {data.number.toStdString(), protectedPassword, data.areacode.toStdString(), data.isauto, data.isRemenber,
          QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString()});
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
