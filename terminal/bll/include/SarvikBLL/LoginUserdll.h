#pragma once

#include <SarvikBLL/SqliteBase.h>

#include <QMetaType>
#include <QString>
#include <QVector>

// One saved login of the login dialog. The password is the caller's text; the table stores
// it only in protected form.
struct SARVIKBLL_API LoginUserData {
    QString number;     // the login name
    QString password;
    QString areacode;
    int isauto = 0;
    int isRemenber = 0;
};

// tb_userlogin in "loginuser.db": the saved logins, newest first.
class SARVIKBLL_API LoginUserdll : public SqliteBase {
public:
    // Appends the rows with a login time, newest first; passwords come back unprotected (a
    // value that cannot be unprotected reads as an empty password).
    void selectdataBase(QVector<LoginUserData>& out);
    void saveData(const LoginUserData& data);
    void updateData(const QString& number, int isauto);
    void deleteData(const QString& number);
    void clearTable() override;

protected:
    void creatTable() override;
};

Q_DECLARE_METATYPE(LoginUserData)
