#pragma once

#include <SarvikBLL/SqliteBase.h>

#include <QString>

#include <vector>

struct SARVIKBLL_API AcountUserLoginStruct {
    QString username;
    QString logintime;
};

// tb_acountuser: trade account names.
class SARVIKBLL_API AcountLoginBLL : public SqliteBase {
public:
    void addUser(AcountUserLoginStruct& user);
    void delteUser(const QString& username);
    std::vector<AcountUserLoginStruct> getAllAdpterUser();
    void clearTable() override;

protected:
    void creatTable() override;
};
