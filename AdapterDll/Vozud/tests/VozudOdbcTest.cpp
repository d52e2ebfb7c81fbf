// The back-office database access against a temporary SQLite data source: values bound,
// wide texts stored as UTF-8 unchanged, rows read within their buffers, transactions,
// failures reported.
#include "AdapterVozud_Settlement.h"
#include "VozudOdbc.h"

#include <QV/Base/Adapter/TextField.h>

#include <gtest/gtest.h>

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/helpers/object.h>
#include <log4cxx/logger.h>
#include <log4cxx/spi/loggingevent.h>

#include <sqlite3.h>

#include <mutex>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace settlementlog {
using namespace log4cxx;

// Every line the settlement adapter logs, to look for personal values in.
class SettlementLogCapture : public AppenderSkeleton {
public:
    DECLARE_LOG4CXX_OBJECT(SettlementLogCapture)
    BEGIN_LOG4CXX_CAST_MAP()
    LOG4CXX_CAST_ENTRY(SettlementLogCapture)
    LOG4CXX_CAST_ENTRY_CHAIN(AppenderSkeleton)
    END_LOG4CXX_CAST_MAP()

    void append(const spi::LoggingEventPtr& event, helpers::Pool&) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        text += event->getRenderedMessage() + "\n";
    }
    void close() override {}
    bool requiresLayout() const override { return false; }
    std::string all()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return text;
    }

    std::mutex mutex;
    std::string text;
};
IMPLEMENT_LOG4CXX_OBJECT(SettlementLogCapture)
} // namespace settlementlog

using QV::Base::Adapter::VozudOdbc;
using QV::Base::Adapter::VozudSqlValue;

namespace {

// One data source for the whole test program: unixODBC reads its ini files from the
// environment set here.
class OdbcSource : public ::testing::Environment {
public:
    static std::string dir, db;
    void SetUp() override
    {
        char tmpl[] = "/tmp/vozud-odbc-XXXXXX";
        dir = mkdtemp(tmpl);
        db = dir + "/bo.db";
        std::ofstream(dir + "/odbcinst.ini") << "[SQLite3]\nDriver=" QV_SQLITE_ODBC_DRIVER "\n";
        std::ofstream(dir + "/odbc.ini") << "[vozudbo]\nDriver=SQLite3\nDatabase=" << db << "\n";
        setenv("ODBCSYSINI", dir.c_str(), 1);
        setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
        sqlite3* h = nullptr;
        sqlite3_open(db.c_str(), &h);
        sqlite3_exec(h,
                     "CREATE TABLE T (UUID TEXT, NAME TEXT, QTY INTEGER, PROCESSED TEXT, ERROR_MSG TEXT, STATUS TEXT);"
                     "CREATE TABLE ONE (UUID TEXT UNIQUE);"
                     "CREATE TABLE UPLOAD_CLIENT (UUID TEXT, CLIENT_ID TEXT, NAME TEXT, BIG5_NAMES TEXT, GB_NAMES TEXT, "
                     "ENG_NAMES TEXT, ID_TYPE TEXT, ID_CODE TEXT, AE_CODE TEXT, EMAIL TEXT, PHONE TEXT, OTHER_PHONE TEXT, "
                     "ADDR_1 TEXT, ADDR_2 TEXT, ADDR_3 TEXT, ADDR_4 TEXT, GENDER TEXT, DATE_OF_BIRTH TEXT, "
                     "CLIENT_GROUP_CODE TEXT, CLIENT_TYPE TEXT, STATEMENT_LANG TEXT, NATIONALITY TEXT, STMT_EMAIL TEXT, "
                     "STMT_EMAIL_MONTHLY TEXT, STMT_MAIL TEXT, STMT_MAIL_MONTHLY TEXT, CREATE_USER TEXT, CREATE_TIME TEXT, "
                     "PROCESSED TEXT, ERROR_MSG TEXT);"
                     "CREATE TABLE UPDATE_CLIENT (UUID TEXT, CLIENT_ID TEXT, NAME TEXT, BIG5_NAMES TEXT, GB_NAMES TEXT, "
                     "ENG_NAMES TEXT, ID_TYPE TEXT, ID_CODE TEXT, AE_CODE TEXT, EMAIL TEXT, PHONE TEXT, OTHER_PHONE TEXT, "
                     "ADDR_1 TEXT, ADDR_2 TEXT, ADDR_3 TEXT, ADDR_4 TEXT, GENDER TEXT, DATE_OF_BIRTH TEXT, "
                     "CLIENT_GROUP_CODE TEXT, CLIENT_TYPE TEXT, STATEMENT_LANG TEXT, NATIONALITY TEXT, STMT_EMAIL TEXT, "
                     "STMT_EMAIL_MONTHLY TEXT, STMT_MAIL TEXT, STMT_MAIL_MONTHLY TEXT, CREATE_USER TEXT, CREATE_TIME TEXT, "
                     "PROCESSED TEXT, ERROR_MSG TEXT);"
                     "CREATE TABLE UPLOAD_CLIENT_ACC (UUID TEXT, CLIENT_ACC_ID TEXT UNIQUE, CLIENT_ID TEXT, ACC_TYPE TEXT, "
                     "ACC_CODE TEXT, OPEN_DATE TEXT, CLOSE_DATE TEXT, STATUS TEXT, CLEARING_ACC_TYPE TEXT, LOAN_LIMIT TEXT, "
                     "LOAN_EXPIRY_DATE TEXT, TRADING_LIMIT TEXT, BILL_PAY_NO TEXT, CREATE_USER TEXT, CREATE_TIME TEXT, "
                     "INTERNET_TRADING TEXT, IVRS_TRADING TEXT, VELMO_TRADING TEXT, MOBILE_TRADING TEXT, PROCESSED TEXT, "
                     "ERROR_MSG TEXT);"
                     "CREATE TABLE UPLOAD_CASH_IN_OUT (UUID TEXT, TRAN_DATE TEXT, CLIENT_ACC_ID TEXT, CCY TEXT, "
                     "AMOUNT TEXT, REMARK TEXT, GL_MAPPING_ITEM_ID TEXT, BANK_ACC_ID TEXT, TRAN_TYPE TEXT, CHEQUE TEXT, "
                     "CREATE_USER TEXT, CREATE_TIME TEXT, PROCESSED TEXT, ERROR_MSG TEXT, STATUS TEXT);"
                     "CREATE TABLE UPLOAD_PRODUCT_IN_OUT (UUID TEXT, TRAN_DATE TEXT, CLIENT_ACC_ID TEXT, PRODUCT_ID TEXT, "
                     "QTY INTEGER, CUSTODIAN_ACC_ID TEXT, NOMINEE_FLAG TEXT, TRAN_TYPE TEXT, REMARK TEXT, AVG_PRICE TEXT, "
                     "CREATE_TIME TEXT, CREATE_USER TEXT, PROCESSED TEXT, ERROR_MSG TEXT, STATUS TEXT);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(h);
    }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
};
std::string OdbcSource::dir, OdbcSource::db;
const auto* const registered = ::testing::AddGlobalTestEnvironment(new OdbcSource);

void execute(const std::string& sql)
{
    sqlite3* h = nullptr;
    sqlite3_open(OdbcSource::db.c_str(), &h);
    sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(h);
}

std::string stored(const std::string& sql)
{
    sqlite3* h = nullptr;
    sqlite3_open(OdbcSource::db.c_str(), &h);
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        out = t ? reinterpret_cast<const char*>(t) : "";
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
}

} // namespace

TEST(VozudOdbcTest, ValuesAreBoundAndWideTextsComeBackUnchanged)
{
    VozudOdbc db;
    ASSERT_EQ(0, db.connectSQL("vozudbo", "bo", "secret")) << db.lastError();
    // A value that would end the statement if it were pasted in is only data.
    const std::string name = "陳大文 O'Neil'); DROP TABLE T; --";
    ASSERT_EQ(0, db.ExecInserst("INSERT INTO T (UUID, NAME, QTY, PROCESSED) VALUES (?, ?, ?, ?)",
                                {VozudSqlValue::narrow("u-1"), VozudSqlValue::wide(name), VozudSqlValue::integer(1500),
                                 VozudSqlValue::narrow("N")}));
    EXPECT_EQ(name, stored("SELECT NAME FROM T WHERE UUID = 'u-1'"));
    EXPECT_EQ("1500", stored("SELECT QTY FROM T WHERE UUID = 'u-1'"));
    EXPECT_EQ(1, db.ExecQryCount("SELECT UUID FROM T WHERE UUID = ?", {VozudSqlValue::narrow("u-1")}));
    EXPECT_EQ(0, db.ExecQryCount("SELECT UUID FROM T WHERE UUID = ?", {VozudSqlValue::narrow("none")}));

    std::vector<std::string> row;
    ASSERT_EQ(1, db.ExecQryRow("SELECT UUID, QTY, ERROR_MSG FROM T WHERE UUID = ?", {VozudSqlValue::narrow("u-1")},
                               {3, 37, 11}, row));
    EXPECT_EQ((std::vector<std::string>{"u-", "1500", ""}), row); // cut to its buffer; NULL is empty
    EXPECT_EQ(0, db.ExecQryRow("SELECT UUID FROM T WHERE UUID = ?", {VozudSqlValue::narrow("x")}, {37}, row));

    std::string processed = "keep", error = "keep", status = "keep";
    ASSERT_EQ(0, db.ExecQry("SELECT PROCESSED, ERROR_MSG FROM T WHERE UUID = ?", {VozudSqlValue::narrow("x")},
                            processed, error, status));
    EXPECT_EQ("keep", processed); // no row: nothing replaced
    ASSERT_EQ(0, db.ExecInserst("UPDATE T SET PROCESSED = ?, ERROR_MSG = ?, STATUS = ? WHERE UUID = ?",
                                {VozudSqlValue::narrow("Y"), VozudSqlValue::wide("帳戶已開"),
                                 VozudSqlValue::narrow("A"), VozudSqlValue::narrow("u-1")}));
    ASSERT_EQ(0, db.ExecQry("SELECT PROCESSED, ERROR_MSG, STATUS FROM T WHERE UUID = ?",
                            {VozudSqlValue::narrow("u-1")}, processed, error, status));
    EXPECT_EQ("Y", processed);
    EXPECT_EQ("A", status);
}

TEST(VozudOdbcTest, ATransactionRolledBackLeavesNoRow)
{
    VozudOdbc db;
    ASSERT_EQ(0, db.connectSQL("vozudbo", "bo", "secret"));
    ASSERT_EQ(0, db.ExecInserst("INSERT INTO ONE (UUID) VALUES (?)", {VozudSqlValue::narrow("dup")}));
    ASSERT_TRUE(db.begin());
    ASSERT_EQ(0, db.ExecInserst("INSERT INTO T (UUID) VALUES (?)", {VozudSqlValue::narrow("tx-1")}));
    EXPECT_EQ(-1, db.ExecInserst("INSERT INTO ONE (UUID) VALUES (?)", {VozudSqlValue::narrow("dup")}));
    EXPECT_FALSE(db.lastError().empty());
    db.rollback();
    EXPECT_EQ(0, db.ExecQryCount("SELECT UUID FROM T WHERE UUID = ?", {VozudSqlValue::narrow("tx-1")}));
}

TEST(VozudOdbcTest, MissingSourceOrTableAndTwoThreadsAtOnce)
{
    VozudOdbc none;
    EXPECT_EQ(-1, none.connectSQL("no-such-source", "bo", "secret"));
    EXPECT_FALSE(none.connected());
    EXPECT_EQ(-1, none.ExecQryCount("SELECT 1", {}));

    VozudOdbc db;
    ASSERT_EQ(0, db.connectSQL("vozudbo", "bo", "secret"));
    EXPECT_EQ(-1, db.ExecQryCount("SELECT X FROM NO_TABLE WHERE X = ?", {VozudSqlValue::narrow("1")}));
    EXPECT_EQ(-1, db.ExecInserst("INSERT INTO NO_TABLE (X) VALUES (?)", {VozudSqlValue::narrow("1")}));

    // Each caller has its own connection and handles.
    auto work = [](const std::string& prefix, int& failures) {
        VozudOdbc mine;
        if (mine.connectSQL("vozudbo", "bo", "secret") != 0) {
            ++failures;
            return;
        }
        for (int i = 0; i < 20; ++i)
            if (mine.ExecInserst("INSERT INTO T (UUID) VALUES (?)", {VozudSqlValue::narrow(prefix + std::to_string(i))}) != 0)
                ++failures;
    };
    int f1 = 0, f2 = 0;
    std::thread a(work, "a-", std::ref(f1)), b(work, "b-", std::ref(f2));
    a.join();
    b.join();
    // SQLite may refuse a write while the other holds its lock; what went in is counted.
    const int written = 40 - f1 - f2;
    EXPECT_EQ(written, db.ExecQryCount("SELECT UUID FROM T WHERE UUID LIKE ? OR UUID LIKE ?",
                                       {VozudSqlValue::narrow("a-%"), VozudSqlValue::narrow("b-%")}));
    EXPECT_GT(written, 0);
}

TEST(VozudOdbcTest, Utf16ConversionSkipsInvalidSequences)
{
    EXPECT_EQ(u"a\u9673b", VozudOdbc::toUtf16("a\xE9\x99\xB3" "b"));
    EXPECT_EQ(u"ab", VozudOdbc::toUtf16("a\xFF\xE9\x99" "b"));
    EXPECT_EQ(std::u16string(u"\U0001F600"), VozudOdbc::toUtf16("\xF0\x9F\x98\x80"));
}

namespace {
using namespace QV::Base::Adapter;

AdapterParams settlementParams(const std::string& dsn = "vozudbo")
{
    AdapterParams p;
    p.m_brokerID = dsn;
    p.m_externalFile1 = "bo";
    p.m_externalFile2 = "db-secret";
    return p;
}
template <class R>
R zeroedRecord()
{
    R r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    return r;
}
} // namespace

TEST(AdapterVozudSettlementTest, MovementsAreUploadedWithTheirTextsUnchanged)
{
    auto adapter = SettlementAdapter::createSettlementAdapter(settlementParams());
    ASSERT_EQ(0, adapter->start());
    auto cash = zeroedRecord<CashInOutReq>();
    setText(cash.m_uuID, "CASH-1");
    cash.m_tranDate = 20261217;
    setText(cash.m_clientACCID, "C1001");
    setText(cash.m_ccy, "HKD");
    cash.m_amount = 1000;
    setText(cash.m_remark, "存款 via FPS 'urgent'");
    auto cashRsp = zeroedRecord<CashInOutRsp>();
    RspInfo info = adapter->reqCashInOut(&cash, cashRsp);
    EXPECT_EQ(0, info.m_errorID) << info.m_errorMsg;
    EXPECT_STREQ("reqCashInOut success", info.m_errorMsg);
    EXPECT_STREQ("CASH-1", cashRsp.m_uuID);
    EXPECT_EQ("存款 via FPS \"urgent\"", stored("SELECT REMARK FROM UPLOAD_CASH_IN_OUT WHERE UUID = 'CASH-1'"));
    EXPECT_EQ("1000.00000", stored("SELECT AMOUNT FROM UPLOAD_CASH_IN_OUT WHERE UUID = 'CASH-1'"));
    EXPECT_EQ("N", stored("SELECT PROCESSED FROM UPLOAD_CASH_IN_OUT WHERE UUID = 'CASH-1'"));
    EXPECT_STREQ("存款 via FPS 'urgent'", cash.m_remark); // the caller's record is left alone

    auto product = zeroedRecord<ProductInOutReq>();
    setText(product.m_uuID, "PROD-1");
    setText(product.m_productID, "00700");
    product.m_qty = 500;
    product.m_avgPrice = 12.3456789;
    setText(product.m_remark, "轉入 from custodian");
    auto productRsp = zeroedRecord<ProductInOutRsp>();
    info = adapter->reqProductInOut(&product, productRsp);
    EXPECT_EQ(0, info.m_errorID) << info.m_errorMsg;
    EXPECT_EQ("轉入 from custodian", stored("SELECT REMARK FROM UPLOAD_PRODUCT_IN_OUT WHERE UUID = 'PROD-1'"));
    EXPECT_EQ("12.34568", stored("SELECT AVG_PRICE FROM UPLOAD_PRODUCT_IN_OUT WHERE UUID = 'PROD-1'"));
    EXPECT_EQ("500", stored("SELECT QTY FROM UPLOAD_PRODUCT_IN_OUT WHERE UUID = 'PROD-1'"));
}

TEST(AdapterVozudSettlementTest, ProcessingStateAsTheBackOfficeLeftIt)
{
    AdapterVozud_Settlement adapter(settlementParams());
    execute("INSERT INTO UPLOAD_CLIENT (UUID, PROCESSED, ERROR_MSG) VALUES ('U-1', 'N', 'waiting for ID check');"
            "INSERT INTO UPLOAD_CLIENT (UUID, PROCESSED, ERROR_MSG) VALUES ('U-2', 'Y', '');"
            "INSERT INTO UPLOAD_CLIENT_ACC (UUID, PROCESSED, ERROR_MSG, STATUS) VALUES ('U-2', 'Y', 'ok', 'A');");
    struct Case {
        const char *uuid, *processed, *error, *status, *message;
    } cases[] = {{"U-1", "N", "waiting for ID check", "123", "waiting for ID check"},
                 {"U-2", "Y", "ok", "A", "reqQryClinetInfo success"},
                 {"U-none", "", "", "123", ""}};
    for (const Case& c : cases) {
        auto q = zeroedRecord<ClientInfoQryReq>();
        setText(q.m_uuID, c.uuid);
        auto r = zeroedRecord<ClientInfoQryRsp>();
        const RspInfo info = adapter.reqQryClinetInfo(&q, r);
        EXPECT_EQ(0, info.m_errorID) << c.uuid;
        EXPECT_STREQ(c.message, info.m_errorMsg) << c.uuid;
        EXPECT_STREQ(c.processed, r.m_processed) << c.uuid;
        EXPECT_STREQ(c.error, r.m_errorMsg) << c.uuid;
        EXPECT_STREQ(c.status, r.m_accStatus) << c.uuid;
    }
}

TEST(AdapterVozudSettlementTest, MissingSettingsSourceOrTableAreFailures)
{
    AdapterParams noPassword = settlementParams();
    noPassword.m_externalFile2.clear();
    EXPECT_EQ(-1, AdapterVozud_Settlement(noPassword).start());
    EXPECT_EQ(0, AdapterVozud_Settlement(noPassword).stop());

    AdapterVozud_Settlement nowhere(settlementParams("no-such-source"));
    EXPECT_EQ(0, nowhere.start()); // start opens nothing
    auto cash = zeroedRecord<CashInOutReq>();
    setText(cash.m_uuID, "X");
    auto rsp = zeroedRecord<CashInOutRsp>();
    RspInfo info = nowhere.reqCashInOut(&cash, rsp);
    EXPECT_EQ(-1, info.m_errorID);
    EXPECT_STREQ("reqCashInOut connectSQL", info.m_errorMsg);
    EXPECT_STREQ("", rsp.m_uuID);

    execute("ALTER TABLE UPLOAD_PRODUCT_IN_OUT RENAME TO GONE");
    AdapterVozud_Settlement adapter(settlementParams());
    auto product = zeroedRecord<ProductInOutReq>();
    auto productRsp = zeroedRecord<ProductInOutRsp>();
    info = adapter.reqProductInOut(&product, productRsp);
    execute("ALTER TABLE GONE RENAME TO UPLOAD_PRODUCT_IN_OUT");
    EXPECT_EQ(-1, info.m_errorID);
    EXPECT_STREQ("UPLOAD_PRODUCT_IN_OUT fail %s", info.m_errorMsg);
}

TEST(AdapterVozudSettlementTest, ClientAndAccountAreCreatedTogetherOrNotAtAll)
{
    AdapterVozud_Settlement adapter(settlementParams());
    auto make = [](const std::string& uuid, const std::string& client, const std::string& account) {
        auto r = zeroedRecord<CreateClientReq>();
        setText(r.m_uuID, uuid);
        setText(r.m_clientID, client);
        setText(r.m_clientAccID, account);
        setText(r.m_name, "陳大文 O'Neil");
        setText(r.m_addr1, "九龍彌敦道 1 號");
        r.m_loanLimit = 1000;
        return r;
    };
    struct Case {
        CreateClientReq req;
        int errorId;
        const char* message;
        int clientRows;
    } cases[] = {
        {make("N-1", "CL-1", "AC-1"), 0, "reqCreateClinet success", 1},
        {make("N-2", "CL-1", "AC-9"), -1, "this account already exist", 1},
        // The account number is taken: the account row fails and no client row remains.
        {make("N-3", "CL-3", "AC-1"), -1, "UPLOAD_CLIENT_ACC fail %s", 0},
        {make("N-4", "CL-3", "AC-4"), 0, "reqCreateClinet success", 1},
    };
    for (Case& c : cases) {
        auto rsp = zeroedRecord<CreateClientRsp>();
        const RspInfo info = adapter.reqCreateClinet(&c.req, rsp);
        EXPECT_EQ(c.errorId, info.m_errorID) << c.req.m_uuID;
        EXPECT_STREQ(c.message, info.m_errorMsg) << c.req.m_uuID;
        EXPECT_EQ(std::to_string(c.clientRows),
                  stored("SELECT COUNT(*) FROM UPLOAD_CLIENT WHERE CLIENT_ID = '" + textOf(c.req.m_clientID) + "'"))
            << c.req.m_uuID;
    }
    EXPECT_EQ("陳大文 O\"Neil", stored("SELECT NAME FROM UPLOAD_CLIENT WHERE UUID = 'N-1'"));
    EXPECT_EQ("九龍彌敦道 1 號", stored("SELECT ADDR_1 FROM UPLOAD_CLIENT WHERE UUID = 'N-1'"));
    EXPECT_EQ("1000.00000", stored("SELECT LOAN_LIMIT FROM UPLOAD_CLIENT_ACC WHERE UUID = 'N-1'"));
    EXPECT_STREQ("陳大文 O'Neil", cases[0].req.m_name);
}

TEST(AdapterVozudSettlementTest, UpdateWritesANewRowFromTheStoredClientAndTheRequest)
{
    auto capture = std::make_shared<settlementlog::SettlementLogCapture>();
    auto root = log4cxx::Logger::getRootLogger();
    root->setLevel(log4cxx::Level::getDebug());
    root->addAppender(capture);
    AdapterVozud_Settlement adapter(settlementParams());
    auto client = zeroedRecord<CreateClientReq>();
    setText(client.m_uuID, "UP-1");
    setText(client.m_clientID, "CL-UP");
    setText(client.m_clientAccID, "AC-UP");
    setText(client.m_name, "陳大文");
    setText(client.m_email, "tai.man@example.hk");
    setText(client.m_phone, "91234567");
    setText(client.m_addr1, "九龍彌敦道 1 號");
    setText(client.m_idCode, "A1234567");
    auto created = zeroedRecord<CreateClientRsp>();
    ASSERT_EQ(0, adapter.reqCreateClinet(&client, created).m_errorID);
    // A client the back office keeps in its own GBK code page: 张三, 北京.
    execute("INSERT INTO UPLOAD_CLIENT (UUID, CLIENT_ID, NAME, ADDR_1, EMAIL, PHONE, PROCESSED) VALUES "
            "('GB-1', 'CL-GB', CAST(X'D5C5C8FD' AS TEXT), CAST(X'B1B1BEA9' AS TEXT), 'zs@example.cn', '13800000000', 'Y')");

    struct Case {
        const char *uuid, *name, *email, *phone;
        int errorId;
        const char* message;
        const char *storedName, *storedEmail, *storedPhone, *storedAddr;
    } cases[] = {
        {"UP-1", "", "new@example.hk", "", 0, "", "陳大文", "new@example.hk", "91234567", "九龍彌敦道 1 號"},
        {"UP-1", "Chan Tai Man", "", "98765432", 0, "", "Chan Tai Man", "tai.man@example.hk", "98765432",
         "九龍彌敦道 1 號"},
        {"GB-1", "", "", "13900000000", 0, "", "张三", "zs@example.cn", "13900000000", "北京"},
        {"", "x", "", "", -1, "the m_name ,m_email , m_phone all null, or m_uuID is null", nullptr, nullptr, nullptr,
         nullptr},
        {"UP-1", "", "", "", -1, "the m_name ,m_email , m_phone all null, or m_uuID is null", nullptr, nullptr,
         nullptr, nullptr},
        {"UP-none", "x", "", "", -1, "can't find this uuuid in upload_cliet table", nullptr, nullptr, nullptr,
         nullptr},
    };
    for (const Case& c : cases) {
        const std::string before = stored("SELECT COUNT(*) FROM UPDATE_CLIENT");
        auto req = zeroedRecord<UpdateClientReq>();
        setText(req.m_uuID, c.uuid);
        setText(req.m_name, c.name);
        setText(req.m_email, c.email);
        setText(req.m_phone, c.phone);
        auto rsp = zeroedRecord<UpdateClientRsp>();
        const RspInfo info = adapter.reqUpdateClinet(&req, rsp);
        EXPECT_EQ(c.errorId, info.m_errorID) << c.uuid << " " << c.name;
        EXPECT_STREQ(c.message, info.m_errorMsg) << c.uuid << " " << c.name;
        if (!c.storedName) {
            EXPECT_EQ(before, stored("SELECT COUNT(*) FROM UPDATE_CLIENT")) << c.uuid;
            EXPECT_STREQ("", rsp.m_uuID);
            continue;
        }
        // The new row's id is the Beijing time to the millisecond, 17 digits.
        EXPECT_EQ(17u, std::strlen(rsp.m_uuID));
        const std::string last = " FROM UPDATE_CLIENT ORDER BY rowid DESC LIMIT 1";
        EXPECT_EQ(rsp.m_uuID, stored("SELECT UUID" + last));
        EXPECT_EQ(c.storedName, stored("SELECT NAME" + last));
        EXPECT_EQ(c.storedEmail, stored("SELECT EMAIL" + last));
        EXPECT_EQ(c.storedPhone, stored("SELECT PHONE" + last));
        EXPECT_EQ(c.storedAddr, stored("SELECT ADDR_1" + last));
        EXPECT_EQ("none", stored("SELECT OTHER_PHONE" + last)); // stored empty
        EXPECT_EQ("", stored("SELECT BIG5_NAMES" + last));      // stays empty
        EXPECT_EQ("N", stored("SELECT PROCESSED" + last));
        EXPECT_EQ(23u, stored("SELECT CREATE_TIME" + last).size()); // yyyy-mm-dd hh:mm:ss.mmm
    }
    EXPECT_EQ("CL-UP", stored("SELECT CLIENT_ID FROM UPDATE_CLIENT WHERE NAME = 'Chan Tai Man'"));
    EXPECT_EQ("A1234567", stored("SELECT ID_CODE FROM UPDATE_CLIENT WHERE NAME = 'Chan Tai Man'"));
    root->removeAppender(capture);
    const std::string logged = capture->all();
    EXPECT_NE(std::string::npos, logged.find("qry account res is CL-UP&&***"));
    EXPECT_NE(std::string::npos, logged.find("use phone *** from APP"));
    for (const char* personal : {"陳大文", "91234567", "98765432", "tai.man@example.hk", "A1234567", "彌敦道", "Chan Tai Man",
                                 "db-secret"})
        EXPECT_EQ(std::string::npos, logged.find(personal)) << personal;
}
