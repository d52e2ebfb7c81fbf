#include <QV/Base/Persistence/SqlDB.h>

#include <QV/Base/Common/Log.h>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using QV::Base::Persistence::ResultSet;
using QV::Base::Persistence::SqlDB;

namespace fs = std::filesystem;

namespace {

class SqlDBTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "qv-persistence-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // The URL the terminal builds: the folder ends in "/" and is absolute, so the URL holds
    // both the "file:////" and the "//name" doubling.
    std::string urlOf(const std::string& name) const { return "sqlite://file:///" + dir_ + "/" + "/" + name; }
    std::string dir_;
};

int countRows(SqlDB& db, const std::string& table)
{
    auto rs = db.query("select count(*) from " + table);
    if (!rs || rs->step() != 0) return -1;
    return rs->getInt(0);
}

} // namespace

TEST(SqlDBUrl, NamesTheFileOfEachForm)
{
    const struct {
        const char* url;
        const char* path;
    } cases[] = {
        {"sqlite://file:///home/u/data/setting.db", "/home/u/data/setting.db"},
        {"sqlite://file:////home/u/data//loginuser.db", "/home/u/data/loginuser.db"},
        {"sqlite://file://localhost/home/u/a.db", "/home/u/a.db"},
        {"SQLITE://FILE:///srv/config/AdapterVE.db", "/srv/config/AdapterVE.db"},
        {"sqlite:///abs/x.db", "/abs/x.db"},
        {"sqlite://relative/x.db", "relative/x.db"},
        {"sqlite://:memory:", ":memory:"},
        // Taken as it stands: no decoding, no URI parameters.
        {"sqlite://file:///tmp/a%20b?mode=ro#x.db", "/tmp/a%20b?mode=ro#x.db"},
        // Not database URLs.
        {"file:///tmp/x.db", ""},
        {"sqlite://", ""},
        {"sqlite://file:///tmp/folder/", ""},
        {"sqlite://file://otherhost/x.db", ""},
        {"sqlite://file:relative.db", ""},
        {"mysql://file:///tmp/x.db", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(SqlDB::pathFromUrl(c.url), c.path) << c.url;
    EXPECT_EQ(SqlDB::pathFromUrl(std::string("sqlite:///tmp/a\0b.db", 20)), "");
}

TEST_F(SqlDBTest, CreatesTheFileAndKeepsRowsAcrossReopen)
{
    {
        auto db = SqlDB::open(urlOf("loginuser.db"));
        ASSERT_TRUE(db);
        EXPECT_EQ(db->path(), dir_ + "/loginuser.db");
        ASSERT_EQ(db->execute("create table t(k text primary key, v int)"), 0);
        ASSERT_EQ(db->execute("replace into t values(?,?)", {"a", 1}), 0);
        ASSERT_EQ(db->execute("replace into t values(?,?)", {"a", 2}), 0);
        EXPECT_EQ(db->changes(), 1);
    }
    EXPECT_TRUE(fs::exists(dir_ + "/loginuser.db"));
    auto db = SqlDB::open(urlOf("loginuser.db"));
    ASSERT_TRUE(db);
    auto rs = db->query("select k, v from t");
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->step(), 0);
    EXPECT_EQ(rs->getString(0), "a");
    EXPECT_EQ(rs->getInt(1), 2);
    EXPECT_EQ(rs->step(), 1);
    EXPECT_EQ(rs->step(), 1); // stays done
}

TEST_F(SqlDBTest, BoundValuesComeBackUnchanged)
{
    auto db = SqlDB::open("sqlite://:memory:");
    ASSERT_TRUE(db);
    ASSERT_EQ(db->execute("create table t(i int, big int, d real, s text, n text)"), 0);
    // A value that looks like SQL stays a value; prices keep every digit.
    const std::string text = "O'Brien'); drop table t; -- \xe5\xb9\xb3\xe5\xae\x89";
    ASSERT_EQ(db->execute("insert into t values(?,?,?,?,?)", {-7, 1LL << 40, 12.3456789, text, nullptr}), 0);
    ASSERT_EQ(db->execute("insert into t values(?,?,?,?,?)", {2147483647, -1LL, 0.1 + 0.2, std::string(), "x"}), 0);

    auto rs = db->query("select i, big, d, s, n from t where i < ? order by i", {100});
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->columnCount(), 5);
    ASSERT_EQ(rs->step(), 0);
    EXPECT_EQ(rs->getInt(0), -7);
    EXPECT_EQ(rs->getInt64(1), 1LL << 40);
    EXPECT_EQ(rs->getDouble(2), 12.3456789);
    EXPECT_EQ(rs->getString(3), text);
    EXPECT_TRUE(rs->isNull(4));
    EXPECT_EQ(rs->getString(4), "");
    // Columns that do not exist read as empty values.
    EXPECT_EQ(rs->getInt(9), 0);
    EXPECT_EQ(rs->getString(-1), "");
    EXPECT_EQ(rs->step(), 1);
    EXPECT_EQ(rs->getInt(0), 0); // no longer on a row

    rs = db->query("select d, s, n from t where i = ?", {2147483647});
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->step(), 0);
    EXPECT_EQ(rs->getDouble(0), 0.1 + 0.2);
    EXPECT_FALSE(rs->isNull(1));
    EXPECT_EQ(rs->getString(2), "x");
    EXPECT_EQ(countRows(*db, "t"), 2);
}

TEST_F(SqlDBTest, FailedStatementsAreReportedAndLoggedWithoutValues)
{
    const std::string logFile = dir_ + "/log.txt";
    const std::string config = dir_ + "/log.xml";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n"
                             "<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">\n"
                             "  <appender name=\"f\" class=\"org.apache.log4j.FileAppender\">"
                             "<param name=\"File\" value=\"" << logFile << "\"/>"
                             "<layout class=\"org.apache.log4j.SimpleLayout\"/></appender>\n"
                             "  <root><priority value=\"info\"/><appender-ref ref=\"f\"/></root>\n"
                             "</log4j:configuration>\n";
    ASSERT_EQ(QV::Base::Common::Log::init(config.c_str()), 0);

    auto db = SqlDB::open(urlOf("x.db"));
    ASSERT_TRUE(db);
    ASSERT_EQ(db->execute("create table t(k text primary key)"), 0);
    ASSERT_EQ(db->execute("insert into t values(?)", {"secret-value"}), 0);

    EXPECT_EQ(db->execute("insert into t values(?)", {"secret-value"}), SQLITE_CONSTRAINT);
    EXPECT_NE(db->lastError().find("UNIQUE"), std::string::npos) << db->lastError();
    EXPECT_NE(db->execute("insert into nowhere values(1)"), 0);
    EXPECT_EQ(db->execute("insert into t values(?)", {"a", "b"}), SQLITE_RANGE);
    EXPECT_EQ(db->execute("insert into t values(?)"), SQLITE_RANGE);
    EXPECT_FALSE(db->query("select * from nowhere"));
    EXPECT_FALSE(db->query("select * from t where k = ?"));
    // A second statement in one call is refused rather than silently dropped.
    EXPECT_EQ(db->execute("insert into t values('b'); drop table t"), SQLITE_MISUSE);
    EXPECT_EQ(countRows(*db, "t"), 1);
    EXPECT_EQ(db->execute("insert into t values('c');  "), 0);
    EXPECT_EQ(db->lastError(), "");

    QV::Base::Common::Log::uninit();
    std::stringstream log;
    log << std::ifstream(logFile).rdbuf();
    EXPECT_NE(log.str().find("insert into nowhere values(1)"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("select * from nowhere"), std::string::npos);
    EXPECT_EQ(log.str().find("secret-value"), std::string::npos);
}

TEST_F(SqlDBTest, RefusesDamagedFilesAndMissingFolders)
{
    std::ofstream(dir_ + "/damaged.db") << std::string(4096, 'Z');
    EXPECT_FALSE(SqlDB::open(urlOf("damaged.db")));
    EXPECT_FALSE(SqlDB::open(urlOf("no-such-folder/x.db")));
    EXPECT_FALSE(SqlDB::open("sqlite://file:///" + dir_ + "/"));
    // An empty file is a valid empty database.
    std::ofstream(dir_ + "/empty.db").close();
    EXPECT_TRUE(SqlDB::open(urlOf("empty.db")));
}

TEST_F(SqlDBTest, CursorOutlivesItsConnection)
{
    auto db = SqlDB::open(urlOf("c.db"));
    ASSERT_TRUE(db);
    ASSERT_EQ(db->execute("create table t(v int)"), 0);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(db->execute("insert into t values(?)", {i}), 0);
    auto rs = db->query("select v from t order by v");
    db.reset();
    ASSERT_TRUE(rs);
    int sum = 0;
    while (rs->step() == 0) sum += rs->getInt(0);
    EXPECT_EQ(sum, 3);
}

TEST_F(SqlDBTest, ThreadsShareOneConnectionAndFilesShareConnections)
{
    auto shared = SqlDB::open(urlOf("m.db"));
    ASSERT_TRUE(shared);
    ASSERT_EQ(shared->execute("create table t(thread int, n int, s text)"), 0);
    constexpr int threads = 4;
    constexpr int rows = 300;
    std::atomic<int> failures{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            // Half the threads write through the shared connection, half through their own.
            std::unique_ptr<SqlDB> own = (t % 2) ? SqlDB::open(urlOf("m.db")) : nullptr;
            SqlDB* db = own ? own.get() : shared.get();
            for (int i = 0; i < rows; ++i) {
                if (db->execute("insert into t values(?,?,?)", {t, i, std::to_string(t * 1000 + i)}) != 0) ++failures;
                if (i % 50 == 0) {
                    auto rs = db->query("select count(*) from t where thread = ?", {t});
                    if (!rs || rs->step() != 0 || rs->getInt(0) != i + 1) ++failures;
                }
            }
        });
    }
    for (auto& th : pool) th.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(countRows(*shared, "t"), threads * rows);
    auto rs = shared->query("select count(*) from t where s <> cast(thread * 1000 + n as text)");
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->step(), 0);
    EXPECT_EQ(rs->getInt(0), 0); // no row got another statement's values
}
