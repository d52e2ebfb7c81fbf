#pragma once

#include <SarvikBLL/SqliteBase.h>

#include <QMetaType>
#include <QString>

#include <vector>

// An adapter user: the table keeps the first three fields.
struct SARVIKBLL_API AdpterUserStruct {
    QString username;
    QString tradetype;
    QString accounttype;
    int number1 = 0;
    QString text1;
    int number2 = 0;
    QString text2;
    QString text3;

    // By the user name's UTF-8 bytes.
    bool operator<(const AdpterUserStruct& other) const { return username.toUtf8() < other.username.toUtf8(); }
    // Same user name and trade type.
    bool operator==(const AdpterUserStruct& other) const
    {
        return username == other.username && tradetype == other.tradetype;
    }
};

// tb_adpteruser01: adapter users keyed by user name and trade type.
class SARVIKBLL_API AdpterUserStructBLL : public SqliteBase {
public:
    void addUser(AdpterUserStruct& user);
    void delteUser(const QString& username, const QString& tradetype);
    std::vector<AdpterUserStruct> getAllAdpterUser();
    void clearTable() override;

protected:
    void creatTable() override;
};

Q_DECLARE_METATYPE(AdpterUserStruct)
