#include "LoginTestSupport.h"

#include <SarvikLoglinDilog/LoginController.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/LoginUserdll.h>

#include <QV/Base/Persistence/ResultSet.h>

#include <QByteArray>
#include <QSettings>
#include <QTextCodec>

#include <string>

using namespace LoginTest;

namespace {

// The table with its raw statements, to write rows as older terminals did and to read what
// is stored.
struct RawTable : LoginUserdll {
    using SqliteBase::exec;
    std::string storedPassword(const std::string& number)
    {
        std::string out;
        select("select password from tb_userlogin where number = ?", {number},
               [&out](Row& row) { out = row.getString(0); });
        return out;
    }
};

class LoginControllerTest : public UserFolder {
protected:
    void SetUp() override
    {
        UserFolder::SetUp();
        SettingSingleton::getInstance()->loadLoginData();
        raw.initSqlLite(LocalMemoryCache::getInstance()->getUser()->url());
    }
    RawTable raw;
};

} // namespace

TEST_F(LoginControllerTest, OlderBase64EntryIsReadOnceAndThenKeptProtected)
{
    // "密码Ab12" in GBK, Base64: the form older terminals stored.
    const QByteArray gbk = QTextCodec::codecForName("GBK")->fromUnicode(QStringLiteral("密码Ab12"));
    raw.exec("insert into tb_userlogin (number, password, areacode, isauto, isRemenber, logintime) values (?, ?, ?, ?, ?, ?)",
             {std::string("13800138000"), gbk.toBase64().toStdString(), std::string("+86"), 1, 1,
              std::string("2026-01-02 09:00:00")});
    raw.exec("insert into tb_userlogin (number, password, areacode, isauto, isRemenber, logintime) values (?, ?, ?, ?, ?, ?)",
             {std::string("85291234567"), std::string("not base64!"), std::string("+852"), 0, 0,
              std::string("2026-01-01 09:00:00")});
    {
        LoginController c;
        EXPECT_EQ(c.getPassword(), QStringLiteral("密码Ab12"));
        EXPECT_TRUE(c.isRemember());
        EXPECT_TRUE(c.isAutoLogin());
        EXPECT_EQ(c.getAreaCode(), QStringLiteral("+86"));
        ASSERT_EQ(c.getSavedUsers(QStringLiteral("+852")).size(), 1);
        EXPECT_TRUE(c.getSavedUsers(QStringLiteral("+852"))[0].password.isEmpty());
        EXPECT_TRUE(c.getSavedUsers(QStringLiteral("+1")).isEmpty());
    }
    const std::string stored = raw.storedPassword("13800138000");
    EXPECT_EQ(stored.compare(0, 3, "v1:"), 0) << stored;
    EXPECT_EQ(stored.find("Ab12"), std::string::npos);
    LoginController again;
    EXPECT_EQ(again.getPassword(), QStringLiteral("密码Ab12"));
}

TEST_F(LoginControllerTest, SavesThePasswordOnlyWhenItIsToBeUsedAndDeletesRowsNotInTheMap)
{
    LoginController c;
    EXPECT_FALSE(c.hasSavedUsers());
    struct Case {
        const char* number;
        bool autoLogin, remember, kept;
    };
    const Case cases[] = {{"10000000001", false, false, false},
                          {"10000000002", false, true, true},
                          {"10000000003", true, false, true}};
    for (const Case& k : cases) {
        c.saveLogin(QString::fromLatin1(k.number), QStringLiteral("Pass1234567890"), QStringLiteral("+86"),
                    k.autoLogin, k.remember);
        const std::string stored = raw.storedPassword(k.number);
        EXPECT_EQ(stored.empty(), !k.kept) << k.number;
        // The protected form of a 14-character password fits the 64-character column.
        EXPECT_LE(stored.size(), 64u) << k.number;
    }
    QSettings app(SettingSingleton::getInstance()->getAppIni(), QSettings::IniFormat);
    EXPECT_EQ(app.value(QStringLiteral("User/UserName")).toString(), QStringLiteral("10000000003"));
    // Not in the map of this controller (saved after it was made): the row goes all the same.
    c.deleteUser(QStringLiteral("+86"), QStringLiteral("10000000002"));
    EXPECT_TRUE(raw.storedPassword("10000000002").empty());
    LoginController later;
    EXPECT_EQ(later.getUserName(), QStringLiteral("10000000003"));
    EXPECT_EQ(later.getSavedUsers(QStringLiteral("+86")).size(), 2);
}
