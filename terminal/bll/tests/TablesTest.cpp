#include <SarvikBLL/AcountLoginBLL.h>
#include <SarvikBLL/AdpterUserStructBLL.h>
#include <SarvikBLL/LoginUserdll.h>
#include <SarvikBLL/MessageBll.h>
#include <SarvikBLL/StockNumberBLL.h>
#include <SarvikBLL/StockOverlayBLL.h>
#include <SarvikBLL/StockPriceLevelDBLL.h>
#include <SarvikBLL/SqlDBBase.h>
#include <SarvikBLL/StockSelfPriceBLL.h>
#include <SarvikBLL/TargetArgBLL.h>
#include <SarvikBLL/UserKeyValueBLL.h>

#include <PlatformOs/Protect.h>
#include <QV/Base/Common/Log.h>
#include <QV/Base/Persistence/SqlDB.h>

#include "TempFolder.h"

#include <fstream>
#include <iterator>

using QV::Base::Persistence::SqlDB;

namespace {

class TablesTest : public TempFolder {
protected:
    std::string settingUrl() const { return urlOf(dir + "/", "setting.db"); }
    int tableCount(const std::string& url, const char* table)
    {
        auto db = SqlDB::open(url);
        auto rs = db->query("select count(*) from sqlite_master where type = 'table' and name = ?", {table});
        return rs && rs->step() == 0 ? rs->getInt(0) : -1;
    }
};

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST_F(TablesTest, WithoutADatabaseEveryOperationAnswersEmpty)
{
    MessageBll message;
    message.initSqlLite("");
    EXPECT_EQ(message.getBase(), qMakePair(-1, -1));
    message.saveData(qMakePair(1, 1));
    EXPECT_EQ(message.getBase(), qMakePair(-1, -1));

    UserKeyValueBLL keys;
    EXPECT_EQ(keys.getKey("moduleID").m_value, -1);
    EXPECT_FALSE(keys.getKey("moduleID").m_key.isNull());
    EXPECT_TRUE(keys.getAllKeyValues().empty());

    LoginUserdll logins;
    QVector<LoginUserData> list(1);
    logins.selectdataBase(list);
    EXPECT_EQ(list.size(), 1);

    int levels = 5;
    StockPriceLevelDBLL priceLevels;
    priceLevels.checkExchangeAndNum(6, levels);
    EXPECT_EQ(levels, 5);

    // Without a database the remembered quantities live in memory alone.
    StockNumberBLL numbers;
    EXPECT_EQ(numbers.SearchNum("600000", 5), "-1");
    numbers.SaveData("600000", 5, "300");
    EXPECT_EQ(numbers.SearchNum("600000", 5), "300");
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(TablesTest, TablesAreCreatedOnceAndKeptAcrossReopen)
{
    {
        UserKeyValueBLL keys;
        keys.initSqlLite(settingUrl());
        keys.initSqlLite(settingUrl());
        UserKeyValueStruct v;
        v.m_key = "KLINETYPE";
        v.m_value = 5;
        v.m_remart = "dk";
        keys.addKey(v);
        StockOverlayBLL overlay;
        overlay.initSqlLite(settingUrl());
        overlay.addStruct("00700", 7);
        overlay.addStruct("00700", 7);
        overlay.addStruct("00700", 9);
    }
    EXPECT_EQ(tableCount(settingUrl(), "tb_usersetting"), 1);
    UserKeyValueBLL keys;
    keys.initSqlLite(settingUrl());
    const UserKeyValueStruct back = keys.getKey("KLINETYPE");
    EXPECT_EQ(back.m_value, 5);
    EXPECT_EQ(back.m_remart, "dk");
    keys.delteKey("KLINETYPE");
    EXPECT_EQ(keys.getKey("KLINETYPE").m_value, -1);

    StockOverlayBLL overlay;
    overlay.initSqlLite(settingUrl());
    EXPECT_EQ(overlay.getAll().size(), 2u);
    overlay.clearTable();
    overlay.clearTable();
    EXPECT_TRUE(overlay.getAll().empty());
}

TEST_F(TablesTest, ASecondUserGetsTheSecondUsersDatabase)
{
    std::filesystem::create_directories(dir + "/alice");
    std::filesystem::create_directories(dir + "/bob");
    TargetArgBLL args;
    args.initSqlLite(urlOf(dir + "/alice", "setting.db"));
    args.setUserArg("MA", "MA5", 5, 7);
    args.initSqlLite(urlOf(dir + "/bob", "setting.db"));
    std::vector<TargetArgData> rows;
    args.getAllTargetArgData(rows);
    EXPECT_TRUE(rows.empty());
    args.setUserArg("MA", "MA10", 10, 12);
    args.initSqlLite(urlOf(dir + "/alice", "setting.db"));
    rows.clear();
    args.getAllTargetArgData(rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].targetParam, "MA5");
    EXPECT_EQ(rows[0].targetUser, 7);
    // Reading appends to what the vector held.
    args.getAllTargetArgData(rows);
    EXPECT_EQ(rows.size(), 2u);
}

TEST_F(TablesTest, SavedLoginsAreNewestFirstWithProtectedPasswords)
{
    const std::string url = urlOf(dir + "/", "loginuser.db");
    LoginUserdll logins;
    logins.initSqlLite(url);
    logins.saveData({"0013800", "s3cret-pass", "86", 1, 1});
    logins.saveData({"alice", "", "852", 0, 0});
    {
        // Rows written by other means: newer and older than the saved ones, and rows without
        // a login time, which are never listed.
        auto db = SqlDB::open(url);
        db->execute("insert into tb_userlogin values ('old', '', '1', 0, 0, '2001-01-01 00:00:00')");
        db->execute("insert into tb_userlogin values ('future', '', '1', 0, 0, '2999-01-01 00:00:00')");
        db->execute("insert into tb_userlogin values ('nulltime', '', '1', 0, 0, NULL)");
        db->execute("insert into tb_userlogin values ('emptytime', '', '1', 0, 0, '')");
        db->execute("insert into tb_userlogin values ('zerotime', '', '1', 0, 0, '0')");
    }
    QVector<LoginUserData> list;
    logins.selectdataBase(list);
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list.first().number, "future");
    EXPECT_EQ(list.last().number, "old");
    const auto saved = std::find_if(list.begin(), list.end(), [](const LoginUserData& d) { return d.number == "0013800"; });
    ASSERT_NE(saved, list.end());
    EXPECT_EQ(saved->password, "s3cret-pass");
    EXPECT_EQ(saved->areacode, "86");
    EXPECT_EQ(saved->isRemenber, 1);

    // The file never holds the password readably.
    EXPECT_EQ(fileBytes(dir + "/loginuser.db").find("s3cret-pass"), std::string::npos);
    EXPECT_EQ(fileBytes(dir + "/loginuser.db-wal").find("s3cret-pass"), std::string::npos);

    // Saving again replaces the row; the leading zeros of a login name match exactly.
    logins.saveData({"0013800", "changed", "86", 0, 1});
    logins.updateData("13800", 1);
    logins.updateData("0013800", 1);
    list.clear();
    logins.selectdataBase(list);
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const LoginUserData& d) { return d.number == "0013800"; }), 1);
    const auto again = std::find_if(list.begin(), list.end(), [](const LoginUserData& d) { return d.number == "0013800"; });
    EXPECT_EQ(again->password, "changed");
    EXPECT_EQ(again->isauto, 1);

    logins.deleteData("alice");
    list.clear();
    logins.selectdataBase(list);
    EXPECT_EQ(list.size(), 3);
}

TEST_F(TablesTest, PasswordsOfAnotherKeyOrDamagedReadAsEmpty)
{
    const std::string url = urlOf(dir + "/", "loginuser.db");
    LoginUserdll logins;
    logins.initSqlLite(url);
    logins.saveData({"u1", "pass-one", "86", 0, 1});
    {
        auto db = SqlDB::open(url);
        db->execute("insert into tb_userlogin values ('u2', 'plain-text-password', '86', 0, 1, '2024-01-01 00:00:00')");
        db->execute("insert into tb_userlogin values ('u3', 'v1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA', '86', 0, 1, '2024-01-01 00:00:00')");
    }
    QVector<LoginUserData> list;
    logins.selectdataBase(list);
    ASSERT_EQ(list.size(), 3);
    for (const LoginUserData& d : list) EXPECT_EQ(d.password, d.number == "u1" ? "pass-one" : "") << d.number.toStdString();

    // Another user's key: the saved password is no longer readable, and the log says so
    // (once per row) without the stored value.
    std::ofstream(PlatformOs::protectKeyPath(), std::ios::binary | std::ios::trunc) << std::string(32, 'z');
    const std::string config = dir + "/log.xml", logFile = dir + "/bll.log";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n"
                             "<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">\n"
                             "  <appender name=\"f\" class=\"org.apache.log4j.FileAppender\"><param name=\"File\" value=\""
                          << logFile
                          << "\"/><layout class=\"org.apache.log4j.PatternLayout\"><param name=\"ConversionPattern\" "
                             "value=\"%p %m%n\"/></layout></appender>\n"
                             "  <root><priority value=\"debug\"/><appender-ref ref=\"f\"/></root>\n"
                             "</log4j:configuration>\n";
    ASSERT_EQ(QV::Base::Common::Log::init(config.c_str()), 0);
    list.clear();
    logins.selectdataBase(list);
    QV::Base::Common::Log::uninit();
    for (const LoginUserData& d : list) EXPECT_EQ(d.password, "");
    std::ifstream in(logFile);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t warnings = 0;
    for (std::size_t at = log.find("WARN"); at != std::string::npos; at = log.find("WARN", at + 1)) ++warnings;
    EXPECT_EQ(warnings, 3u) << log;
    EXPECT_NE(log.find("remembered password cannot be read"), std::string::npos) << log;
    EXPECT_EQ(log.find("plain-text-password"), std::string::npos);
    EXPECT_EQ(log.find("v1:"), std::string::npos);
}

TEST_F(TablesTest, SelfPriceWriteSaysWhetherTheRowWasWritten)
{
    StockSelfPriceBLL unset;
    EXPECT_FALSE(unset.setPrice("600000", 5, 10.0, 100)) << "no database: nothing written";

    // A table file whose every write is refused by SQLite itself.
    {
        auto db = SqlDB::open(settingUrl());
        ASSERT_TRUE(db);
        ASSERT_EQ(db->execute("CREATE TABLE tb_selfprice (code varchar(32) NOT NULL, exchange int NOT NULL, "
                              "price double, number int, CONSTRAINT PrimaryKey PRIMARY KEY (code, exchange))"),
                  0);
        ASSERT_EQ(db->execute("CREATE TRIGGER refuse BEFORE INSERT ON tb_selfprice BEGIN SELECT RAISE(ABORT, "
                              "'refused'); END"),
                  0);
    }
    StockSelfPriceBLL prices;
    prices.initSqlLite(settingUrl());
    EXPECT_FALSE(prices.setPrice("600000", 5, 10.0, 100));
    EXPECT_TRUE(prices.getAllSelfPrice().empty());
    {
        auto db = SqlDB::open(settingUrl());
        ASSERT_EQ(db->execute("DROP TRIGGER refuse"), 0);
    }
    EXPECT_TRUE(prices.setPrice("600000", 5, 10.0, 100));
    ASSERT_EQ(prices.getAllSelfPrice().size(), 1u);
}

TEST_F(TablesTest, MessageSwitchesKeepOneRow)
{
    MessageBll message;
    message.initSqlLite(settingUrl());
    message.updateData(1);
    EXPECT_EQ(message.getBase(), qMakePair(-1, -1));
    message.saveData(qMakePair(1, 0));
    EXPECT_EQ(message.getBase(), qMakePair(1, 0));
    message.updateData(1);
    EXPECT_EQ(message.getBase(), qMakePair(1, 1));
    message.saveData(qMakePair(0, 0));
    EXPECT_EQ(message.getBase(), qMakePair(0, 0));
    message.clearTable();
    EXPECT_EQ(message.getBase(), qMakePair(-1, -1));
}

TEST_F(TablesTest, RememberedQuantitiesFollowTheirKey)
{
    {
        auto db = SqlDB::open(settingUrl());
        db->execute("CREATE TABLE tb_stocknum (code varchar(32) NOT NULL, exchange int NOT NULL, number varchar(16), "
                    "CONSTRAINT PrimaryKey PRIMARY KEY (code, exchange))");
        db->execute("insert into tb_stocknum values ('600000', 5, '300')");
    }
    StockNumberBLL numbers;
    numbers.initSqlLite(settingUrl());
    numbers.GetAllData();
    numbers.GetAllData();  // no doubled entries
    EXPECT_EQ(numbers.SearchNum("600000", 5), "300");
    EXPECT_EQ(numbers.SearchNum("600000", 6), "-1");

    // A save for a key other than the one searched last still updates that key.
    numbers.SearchNum("600000", 5);
    numbers.SaveData("00700", 7, "500");
    numbers.SaveData("600000", 5, "400");
    numbers.SaveData("600000", 5, "900");
    EXPECT_EQ(numbers.SearchNum("600000", 5), "900");
    EXPECT_EQ(numbers.SearchNum("00700", 7), "500");

    StockNumberBLL reopened;
    reopened.initSqlLite(settingUrl());
    reopened.GetAllData();
    EXPECT_EQ(reopened.SearchNum("600000", 5), "900");
    reopened.clearTable();
    EXPECT_EQ(reopened.SearchNum("600000", 5), "900");  // memory stays
}

TEST_F(TablesTest, PriceLevelsSelfPricesAndAccounts)
{
    StockPriceLevelDBLL levels;
    levels.initSqlLite(settingUrl());
    int n = 10;
    levels.checkExchangeAndNum(7, n);
    EXPECT_EQ(n, 10);
    int other = 3;
    levels.checkExchangeAndNum(7, other);
    EXPECT_EQ(other, 10);
    int changed = 5;
    levels.updateNumByExchange(7, changed);
    levels.updateNumByExchange(9, changed);  // no row: inserts nothing
    levels.checkExchangeAndNum(7, other);
    EXPECT_EQ(other, 5);
    int nine = 1;
    levels.checkExchangeAndNum(9, nine);
    EXPECT_EQ(nine, 1);

    StockSelfPriceBLL prices;
    prices.initSqlLite(settingUrl());
    prices.setPrice("600000", 5, 10.0, 100);
    prices.setPrice("600000", 5, 12345.678, 200);
    const auto all = prices.getAllSelfPrice();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].price, 12345.678);  // kept whole, not cut to six digits
    EXPECT_EQ(all[0].number, 200);

    AdpterUserStructBLL adapters;
    adapters.initSqlLite(settingUrl());
    auto adapterUser = [](const char* name, const char* trade, const char* account) {
        AdpterUserStruct u;
        u.username = name;
        u.tradetype = trade;
        u.accounttype = account;
        return u;
    };
    AdpterUserStruct a = adapterUser("trader", "HK", "M");
    AdpterUserStruct b = adapterUser("trader", "HK", "C");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == adapterUser("trader", "US", "M"));
    EXPECT_TRUE(adapterUser("a", "z", "") < adapterUser("b", "a", ""));
    adapters.addUser(a);
    adapters.addUser(b);
    ASSERT_EQ(adapters.getAllAdpterUser().size(), 1u);
    EXPECT_EQ(adapters.getAllAdpterUser()[0].accounttype, "C");
    adapters.delteUser("trader", "HK");
    EXPECT_TRUE(adapters.getAllAdpterUser().empty());

    AcountLoginBLL accounts;
    accounts.initSqlLite(settingUrl());
    AcountUserLoginStruct acc{"12345", "2024-05-28"};
    accounts.addUser(acc);
    accounts.addUser(acc);
    EXPECT_EQ(accounts.getAllAdpterUser().size(), 1u);
    accounts.delteUser("12345");
    EXPECT_TRUE(accounts.getAllAdpterUser().empty());
}

TEST_F(TablesTest, ADamagedDatabaseReadsAsEmpty)
{
    std::ofstream(dir + "/setting.db") << std::string(8192, '\x5a');
    UserKeyValueBLL keys;
    keys.initSqlLite(settingUrl());
    UserKeyValueStruct v;
    v.m_key = "moduleID";
    v.m_value = 3;
    keys.addKey(v);
    EXPECT_EQ(keys.getKey("moduleID").m_value, -1);
    MessageBll message;
    message.initSqlLite(settingUrl());
    EXPECT_EQ(message.getBase(), qMakePair(-1, -1));
    // The damaged file is left as it was for the user to inspect.
    EXPECT_EQ(fileBytes(dir + "/setting.db"), std::string(8192, '\x5a'));
}

namespace {
class QtTable : public SqlDBBase {
public:
    using SqlDBBase::connection;
    QString databaseName() const { return m_database.databaseName(); }
    int setUps = 0;

protected:
    void initDatabase() override { ++setUps; }
};
} // namespace

TEST_F(TablesTest, QtSqlBaseReusesAKnownConnectionName)
{
    QtTable first;
    EXPECT_FALSE(first.connection());  // no handle yet
    first.initSqlDatabase("bll-test", QString::fromStdString(dir + "/a.db"));
    EXPECT_EQ(first.setUps, 1);
    EXPECT_TRUE(first.connection());
    QtTable second;
    second.initSqlDatabase("bll-test", QString::fromStdString(dir + "/b.db"));
    EXPECT_EQ(second.databaseName().toStdString(), dir + "/a.db");
    EXPECT_TRUE(second.connection());
}
