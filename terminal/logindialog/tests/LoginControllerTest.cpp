#include "LoginTestSupport.h"

#include <SarvikLoglinDilog/LoginController.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/LoginUserdll.h>
#include <SarvikBLL/SettingsFileCheck.h>
#include <SharedGlobals/LTranslater.h>

#include <QV/Base/Persistence/ResultSet.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QSettings>
#include <QTextCodec>

#include <csignal>
#include <string>

#include <sys/resource.h>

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
    QSettings(SettingSingleton::getInstance()->getAppIni(), QSettings::IniFormat)
        .setValue(QStringLiteral("User/UserName"), QStringLiteral("13800138000"));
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

// The application file cut short or damaged: what it kept is read, what it lost is not made
// up. A saved password without the number it belongs to is never shown, nor used to log in.
TEST_F(LoginControllerTest, ADamagedApplicationFileLeavesNoPasswordWithoutItsNumber)
{
    raw.exec("insert into tb_userlogin (number, password, areacode, isauto, isRemenber, logintime) values (?, ?, ?, ?, ?, ?)",
             {std::string("13800138000"), QByteArray("Secret12").toBase64().toStdString(), std::string("+86"), 1, 1,
              std::string("2026-01-02 09:00:00")});
    const QString appIni = SettingSingleton::getInstance()->getAppIni();
    {
        QSettings app(appIni, QSettings::IniFormat);
        app.setValue(QStringLiteral("Statement/isStatement"), true);
        app.setValue(QStringLiteral("User/UserName"), QStringLiteral("13800138000"));
    }
    QFile file(appIni);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    const int cut = whole.indexOf("UserName=") + 5; // inside the user's line
    ASSERT_GT(cut, 5);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(whole.left(cut));
    file.close();

    EXPECT_EQ(SettingsFileCheck::check(appIni), appIni + QStringLiteral(".damaged"));
    EXPECT_EQ(SettingsFileCheck::takeUntold(), QStringList{appIni + QStringLiteral(" -> ") + appIni + QStringLiteral(".damaged")});
    EXPECT_TRUE(SettingsFileCheck::takeUntold().isEmpty()) << "named once";
    QFile copy(appIni + QStringLiteral(".damaged"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), whole.left(cut)) << "kept aside as it was";
    QSettings app(appIni, QSettings::IniFormat);
    EXPECT_TRUE(app.value(QStringLiteral("Statement/isStatement")).toBool()) << "what could be read stays";
    EXPECT_FALSE(app.contains(QStringLiteral("User/UserName")));
    EXPECT_TRUE(SettingsFileCheck::check(appIni).isEmpty()) << "whole now";

    LoginController c;
    EXPECT_TRUE(c.getUserName().isEmpty());
    EXPECT_TRUE(c.getPassword().isEmpty());
    EXPECT_FALSE(c.isAutoLogin());
    EXPECT_FALSE(c.isRemember());
}

// Whole and not whole, as Qt writes and as a crash or a full disk leaves them.
TEST(SettingsFileCheck, TellsAWholeIniTextFromAGarbledOrCutOne)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        bool whole;
    } cases[] = {
        {"empty", QByteArray(), true},
        {"as Qt writes it", QByteArray("[User]\nUserName=138\n\n[Update]\nversion=1.2\n"), true},
        {"a value in UTF-8", QByteArray("[Setting]\nname=\xe4\xb8\xbb\xe7\xba\xbf\n"), true},
        {"cut inside a line", QByteArray("[User]\nUserNa"), false},
        {"random bytes", QByteArray("\x9f\x00\x13\xfe=\x81\n", 7), false},
        {"not UTF-8", QByteArray("[User]\nname=\xff\xfe\n"), false},
        {"a line that is no key", QByteArray("[User]\nUserName\n"), false},
        {"a group cut open", QByteArray("[Us\nx=1\n"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(SettingsFileCheck::isWhole(c.bytes), c.whole) << c.what;
}

// A disk that takes no more bytes (here: a file-size limit below the probe's size, a real
// refusal of the write) is said to be full, in the interface's language.
TEST(SettingsFileCheck, AFolderOnAFullDiskIsSaidToBeFull)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SettingsFileCheck::takeUntold();
    struct rlimit kept {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &kept), 0);
    void (*signalKept)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = kept;
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    QString why;
    const bool written = SettingsFileCheck::checkFolder(dir.path(), true, &why);
    ::setrlimit(RLIMIT_FSIZE, &kept);
    std::signal(SIGXFSZ, signalKept);
    EXPECT_FALSE(written);
    EXPECT_EQ(why, LTranslater::getTranstext(SettingsFileCheck::kTextDiskFull));
    EXPECT_EQ(SettingsFileCheck::takeUntoldTexts(),
              QStringList({LTranslater::getTranstext(SettingsFileCheck::kTextCannotLog).arg(dir.path(), why)}));
}

// A folder nothing can be written in (here: below a plain file, as good as read-only to any
// user) is told once, with the system's reason, as settings or as the log.
TEST(SettingsFileCheck, AFolderThatCannotBeWrittenIsToldOnceWithItsReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    SettingsFileCheck::takeUntold();
    EXPECT_TRUE(SettingsFileCheck::checkFolder(dir.path(), false));
    const QString blocked = dir.filePath(QStringLiteral("plain/data"));
    QString why;
    EXPECT_FALSE(SettingsFileCheck::checkFolder(blocked, false, &why));
    // Said in the interface's language, not in the system's English.
    EXPECT_EQ(why, LTranslater::getTranstext(SettingsFileCheck::kTextNotAFolder));
    EXPECT_FALSE(SettingsFileCheck::checkFolder(blocked, false));
    EXPECT_FALSE(SettingsFileCheck::checkFolder(blocked, true));
    // The user's folder below it (a full disk, a read-only mount) is no news.
    const QString below = blocked + QStringLiteral("/13800138000");
    EXPECT_FALSE(SettingsFileCheck::checkFolder(below, false));
    const QStringList told = SettingsFileCheck::takeUntold();
    EXPECT_EQ(told, QStringList({blocked + QStringLiteral(": ") + why, blocked + QStringLiteral(": ") + why}))
        << "once as settings, once as the log";
    // A folder beside it whose name only begins the same is news.
    const QString beside = blocked + QStringLiteral("2");
    EXPECT_FALSE(SettingsFileCheck::checkFolder(beside, false, &why));
    EXPECT_EQ(SettingsFileCheck::takeUntold(), QStringList({beside + QStringLiteral(": ") + why}));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).contains(QStringLiteral("plain")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no probe left behind";
}
