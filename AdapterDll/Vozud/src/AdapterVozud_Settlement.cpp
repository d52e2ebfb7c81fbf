// AdapterVozud_Settlement: movement uploads and the processing state of an uploaded client.
#include "AdapterVozud_Settlement.h"
#include "VozudOdbc.h"
#include "VozudText.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/UTC.h>
#include <QV/Base/Common/Utils.h>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

using vozud::kLog;

namespace {

RspInfo answer(int errorId, const std::string& message)
{
    RspInfo info;
    std::memset(&info, 0, sizeof info);
    info.m_errorID = errorId;
    setText(info.m_errorMsg, message);
    return info;
}

std::string decimal5(double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.5f", v);
    return buffer;
}

// The back office's quote rule, applied to the copy written, never to the caller's record.
std::string quoteClean(const std::string& text)
{
    std::string out = text;
    std::replace(out.begin(), out.end(), '\'', '"');
    return out;
}

template <std::size_t N>
VozudSqlValue narrowOf(const char (&field)[N])
{
    return VozudSqlValue::narrow(quoteClean(textOf(field)));
}

// The stored client row read back by an update, in this order, with the room each column
// is read into (terminating zero included).
struct StoredColumn {
    const char* name;
    std::size_t size;
    bool personal; // never shown in a log line
};
constexpr StoredColumn kStoredClient[] = {
    {"CLIENT_ID", 37, false},        {"NAME", 101, true},
    {"BIG5_NAMES", 256, true},       {"GB_NAMES", 256, true},
    {"ENG_NAMES", 256, true},        {"ID_TYPE", 11, false},
    {"ID_CODE", 41, true},           {"AE_CODE", 11, false},
    {"EMAIL", 101, true},            {"PHONE", 81, true},
    {"OTHER_PHONE", 81, true},       {"ADDR_1", 256, true},
    {"ADDR_2", 256, true},           {"ADDR_3", 256, true},
    {"ADDR_4", 256, true},           {"GENDER", 11, false},
    {"DATE_OF_BIRTH", 24, true},     {"CLIENT_GROUP_CODE", 11, false},
    {"CLIENT_TYPE", 11, false},      {"STATEMENT_LANG", 11, false},
    {"NATIONALITY", 11, false},      {"STMT_EMAIL", 2, false},
    {"STMT_EMAIL_MONTHLY", 2, false}, {"STMT_MAIL", 2, false},
    {"STMT_MAIL_MONTHLY", 2, false}, {"CREATE_USER", 11, false},
    {"CREATE_TIME", 24, false},      {"PROCESSED", 2, false},
};
constexpr std::size_t kStoredColumns = sizeof kStoredClient / sizeof kStoredClient[0];
enum StoredIndex {
    kClientId, kName, kBig5Names, kGbNames, kEngNames, kIdType, kIdCode, kAeCode, kEmail, kPhone, kOtherPhone,
    kAddr1, kAddr2, kAddr3, kAddr4, kGender, kDateOfBirth, kClientGroupCode, kClientType, kStatementLang,
    kNationality, kStmtEmail, kStmtEmailMonthly, kStmtMail, kStmtMailMonthly, kCreateUser
};

// Length of the longest prefix of `text` that is well-formed UTF-8; `truncated` tells
// whether all that follows is the start of one character cut short.
std::size_t utf8Prefix(const std::string& text, bool& truncated)
{
    truncated = false;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || (len == 2 && c < 0xC2)) return i;
        const std::size_t have = std::min(len, n - i);
        for (std::size_t k = 1; k < have; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return i;
        if (have < len) {
            truncated = true;
            return i;
        }
        i += len;
    }
    return i;
}

// A stored name or address as UTF-8. Rows this adapter wrote come back as UTF-8 (possibly
// cut inside the last character by the column's room, which is dropped); rows the back
// office keeps in its own GBK code page are converted, bytes that fit neither skipped.
std::string storedText(const std::string& bytes, std::size_t room)
{
    bool truncated = false;
    const std::size_t valid = utf8Prefix(bytes, truncated);
    if (valid == bytes.size() || (truncated && bytes.size() + 1 >= room)) return bytes.substr(0, valid);
    iconv_t cd = iconv_open("UTF-8//IGNORE", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) return bytes.substr(0, valid);
    std::string out(bytes.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* dst = &out[0];
    std::size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<std::size_t>(-1)) break;
        if (errno == EILSEQ || errno == EINVAL) {
            ++in; // a byte that is no GBK character
            --inLeft;
            continue;
        }
        break; // no room left: cannot happen with twice the input
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace

AdapterVozud_Settlement::AdapterVozud_Settlement(const AdapterParams& params)
    : SettlementAdapter(params), m_dbName(params.m_brokerID), m_dbUser(params.m_externalFile1),
      m_dbPassword(params.m_externalFile2)
{
}

AdapterVozud_Settlement::~AdapterVozud_Settlement() = default;

int AdapterVozud_Settlement::start()
{
    if (!m_dbName.empty() && !m_dbUser.empty() && !m_dbPassword.empty()) return 0;
    QV_LOG_ERROR(kLog, "database login info error,please check name: %s,user: %s", m_dbName.c_str(), m_dbUser.c_str());
    return -1;
}

int AdapterVozud_Settlement::stop()
{
    return 0;
}

RspInfo AdapterVozud_Settlement::reqCreateClinet(CreateClientReq* req, CreateClientRsp& rsp)
{
    if (!req) return answer(-1, "reqCreateClinet receive a null request");
    const std::string clientId = textOf(req->m_clientID);
    QV_LOG_INFO(kLog, "reqCreateClinet req account is %s ,m_is_open_hk is %d,m_is_open_zht is %d,m_is_open_us is %d",
                clientId.c_str(), req->m_is_open_hk, req->m_is_open_zht, req->m_is_open_us);
    VozudOdbc db;
    if (db.connectSQL(m_dbName, m_dbUser, m_dbPassword) != 0) return answer(-1, "reqCreateClinet connectSQL");
    const int existing =
        db.ExecQryCount("SELECT CLIENT_ID FROM UPLOAD_CLIENT WHERE CLIENT_ID = ?", {VozudSqlValue::narrow(clientId)});
    if (existing > 0) {
        QV_LOG_ERROR(kLog, "this account %s already exist", clientId.c_str());
        return answer(-1, "this account already exist");
    }
    if (existing < 0) {
        QV_LOG_ERROR(kLog, "reqCreateClinet qry SQL fail,please check");
        return answer(-1, "reqCreateClinet qry SQL fail,please check");
    }
    QV_LOG_INFO(kLog, "this account %s not Create yet,will create new", clientId.c_str());
    setText(rsp.m_uuID, textOf(req->m_uuID));
    auto wide = [](const std::string& t) { return VozudSqlValue::wide(quoteClean(t)); };
    // The client and its account go in together or not at all: a client row left alone
    // would refuse every later create of that client.
    if (!db.begin()) return answer(-1, "reqCreateClinet connectSQL");
    if (db.ExecInserst(
            "INSERT INTO UPLOAD_CLIENT (UUID, CLIENT_ID, NAME, BIG5_NAMES, GB_NAMES, ENG_NAMES, ID_TYPE, ID_CODE, "
            "AE_CODE, EMAIL, PHONE, OTHER_PHONE, ADDR_1, ADDR_2, ADDR_3, ADDR_4, GENDER, DATE_OF_BIRTH, "
            "CLIENT_GROUP_CODE, CLIENT_TYPE, STATEMENT_LANG, NATIONALITY, STMT_EMAIL, STMT_EMAIL_MONTHLY, STMT_MAIL, "
            "STMT_MAIL_MONTHLY, CREATE_USER, CREATE_TIME, PROCESSED) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {VozudSqlValue::narrow(textOf(req->m_uuID)), VozudSqlValue::narrow(clientId), wide(textOf(req->m_name)),
             wide(textOf(req->m_big5Names)), wide(textOf(req->m_gbNames)), narrowOf(req->m_engNames),
             narrowOf(req->m_idType), narrowOf(req->m_idCode), narrowOf(req->m_aeCode), narrowOf(req->m_email),
             narrowOf(req->m_phone), narrowOf(req->m_otherPhone), wide(textOf(req->m_addr1)),
             wide(textOf(req->m_addr2)), wide(textOf(req->m_addr3)), wide(textOf(req->m_addr4)),
             narrowOf(req->m_gender), narrowOf(req->m_dateOfBirth), narrowOf(req->m_clientGroupCode),
             narrowOf(req->m_clientType), narrowOf(req->m_statementLang), narrowOf(req->m_nationality),
             narrowOf(req->m_stmtEmail), narrowOf(req->m_stmtEmailMonthly), narrowOf(req->m_stmtMail),
             narrowOf(req->m_stmtMailMonthly), narrowOf(req->m_createUser), narrowOf(req->m_createTime),
             VozudSqlValue::narrow("N")}) != 0) {
        db.rollback();
        QV_LOG_ERROR(kLog, "UPLOAD_CLIENT fail");
        return answer(-1, "UPLOAD_CLIENT fail");
    }
    if (db.ExecInserst(
            "INSERT INTO UPLOAD_CLIENT_ACC (UUID, CLIENT_ACC_ID, CLIENT_ID, ACC_TYPE, ACC_CODE, OPEN_DATE, CLOSE_DATE, "
            "STATUS, CLEARING_ACC_TYPE, LOAN_LIMIT, LOAN_EXPIRY_DATE, TRADING_LIMIT, BILL_PAY_NO, CREATE_USER, "
            "CREATE_TIME, INTERNET_TRADING, IVRS_TRADING, VELMO_TRADING, MOBILE_TRADING, PROCESSED) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {VozudSqlValue::narrow(textOf(req->m_uuID)), narrowOf(req->m_clientAccID), VozudSqlValue::narrow(clientId),
             narrowOf(req->m_accType), narrowOf(req->m_accCode), narrowOf(req->m_openDate), narrowOf(req->m_closeDate),
             VozudSqlValue::narrow("A"), narrowOf(req->m_clearingAccType),
             VozudSqlValue::narrow(decimal5(req->m_loanLimit)), narrowOf(req->m_loanExpiryDate),
             VozudSqlValue::narrow(decimal5(req->m_tradingLimit)), narrowOf(req->m_billPayNo),
             narrowOf(req->m_createUser), narrowOf(req->m_createTime), narrowOf(req->m_internetTrading),
             narrowOf(req->m_ivrsTrading), narrowOf(req->m_velmoTrading), narrowOf(req->m_mobileTrading),
             VozudSqlValue::narrow("N")}) != 0) {
        db.rollback();
        QV_LOG_ERROR(kLog, "UPLOAD_CLIENT_ACC fail ");
        return answer(-1, "UPLOAD_CLIENT_ACC fail %s");
    }
    if (!db.commit()) {
        db.rollback();
        QV_LOG_ERROR(kLog, "UPLOAD_CLIENT_ACC fail ");
        return answer(-1, "UPLOAD_CLIENT_ACC fail %s");
    }
    return answer(0, "reqCreateClinet success");
}

RspInfo AdapterVozud_Settlement::reqUpdateClinet(UpdateClientReq* req, UpdateClientRsp& rsp)
{
    if (!req) return answer(-1, "reqUpdateClinet receive a null request");
    VozudOdbc db;
    if (db.connectSQL(m_dbName, m_dbUser, m_dbPassword) != 0) return answer(-1, "reqUpdateClinet connectSQL");
    const std::string uuid = textOf(req->m_uuID);
    const std::string name = textOf(req->m_name);
    const std::string email = textOf(req->m_email);
    const std::string phone = textOf(req->m_phone);
    if (uuid.empty() || (name.empty() && email.empty() && phone.empty())) {
        QV_LOG_ERROR(kLog, "the m_name ,m_email , m_phone all null, or m_uuID is null");
        return answer(-1, "the m_name ,m_email , m_phone all null, or m_uuID is null");
    }
    const Common::UTC now; // the current time
    std::string createTime = now.toBeiJing();
    createTime.resize(createTime.size() > 3 ? createTime.size() - 3 : 0); // to the millisecond

    std::string select = "SELECT ";
    std::vector<std::size_t> sizes;
    for (const auto& column : kStoredClient) {
        if (!sizes.empty()) select += ", ";
        select += column.name;
        sizes.push_back(column.size);
    }
    select += " FROM UPLOAD_CLIENT WHERE UUID = ?";
    std::vector<std::string> row;
    const int found = db.ExecQryRow(select, {VozudSqlValue::narrow(uuid)}, sizes, row);
    if (found != 1 || row.size() != kStoredColumns) {
        QV_LOG_ERROR(kLog, "can't find this uuuid in upload_cliet table");
        return answer(-1, "can't find this uuuid in upload_cliet table");
    }
    std::string shown; // the row as logged: personal values masked
    for (std::size_t i = 0; i < kStoredColumns; ++i) {
        Common::Utils::trim(row[i]);
        if (row[i].empty() && i != kBig5Names && i != kGbNames) row[i] = "none";
        if (i) shown += "&&";
        shown += kStoredClient[i].personal ? std::string("***") : row[i];
    }
    QV_LOG_INFO(kLog, "qry account res is %s", shown.c_str());
    for (int i : {kName, kBig5Names, kGbNames, kAddr1, kAddr2, kAddr3, kAddr4})
        if (row[i] != "none") row[i] = storedText(row[i], kStoredClient[i].size);

    // Contact values: the request's where it gives one, else the stored ones. Only where
    // each came from is logged, never the value.
    const std::string newName = name.empty() ? row[kName] : name;
    QV_LOG_INFO(kLog, name.empty() ? "use name %s from DB" : "use name %s from APP", "***");
    const std::string newEmail = email.empty() ? row[kEmail] : email;
    QV_LOG_INFO(kLog, email.empty() ? "use email %s from DB" : "use email %s from APP", "***");
    const std::string newPhone = phone.empty() ? row[kPhone] : phone;
    QV_LOG_INFO(kLog, phone.empty() ? "use phone %s from DB" : "use phone %s from APP", "***");

    const std::string newUuid = std::to_string(now.toBeiJing2());
    setText(rsp.m_uuID, newUuid);
    const std::string insert =
        "INSERT INTO UPDATE_CLIENT (UUID, CLIENT_ID, NAME, BIG5_NAMES, GB_NAMES, ENG_NAMES, ID_TYPE, ID_CODE, "
        "AE_CODE, EMAIL, PHONE, OTHER_PHONE, ADDR_1, ADDR_2, ADDR_3, ADDR_4, GENDER, DATE_OF_BIRTH, "
        "CLIENT_GROUP_CODE, CLIENT_TYPE, STATEMENT_LANG, NATIONALITY, STMT_EMAIL, STMT_EMAIL_MONTHLY, STMT_MAIL, "
        "STMT_MAIL_MONTHLY, CREATE_USER, CREATE_TIME, PROCESSED) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    auto narrow = [&](int i) { return VozudSqlValue::narrow(row[i]); };
    auto wide = [&](int i) { return VozudSqlValue::wide(row[i]); };
    QV_LOG_INFO(kLog, "SQL is : %s", insert.c_str());
    if (db.ExecInserst(insert, {VozudSqlValue::narrow(newUuid), narrow(kClientId), VozudSqlValue::wide(newName),
                                wide(kBig5Names), wide(kGbNames), narrow(kEngNames), narrow(kIdType), narrow(kIdCode),
                                narrow(kAeCode), VozudSqlValue::narrow(newEmail), VozudSqlValue::narrow(newPhone),
                                narrow(kOtherPhone), wide(kAddr1), wide(kAddr2), wide(kAddr3), wide(kAddr4),
                                narrow(kGender), narrow(kDateOfBirth), narrow(kClientGroupCode), narrow(kClientType),
                                narrow(kStatementLang), narrow(kNationality), narrow(kStmtEmail),
                                narrow(kStmtEmailMonthly), narrow(kStmtMail), narrow(kStmtMailMonthly),
                                narrow(kCreateUser), VozudSqlValue::narrow(createTime),
                                VozudSqlValue::narrow("N")}) != 0) {
        QV_LOG_ERROR(kLog, "UPLOAD_CLIENT fail ");
        return answer(-1, "UPLOAD_CLIENT fail %s");
    }
    return answer(0, "");
}

RspInfo AdapterVozud_Settlement::reqQryClinetInfo(ClientInfoQryReq* req, ClientInfoQryRsp& rsp)
{
    if (!req) return answer(-1, "reqQryClinetInfo receive a null request");
    VozudOdbc db;
    if (db.connectSQL(m_dbName, m_dbUser, m_dbPassword) != 0) return answer(-1, "reqQryClinetInfo connectSQL");
    const VozudSqlValues uuid{VozudSqlValue::narrow(textOf(req->m_uuID))};
    std::string processed, errorMsg, status;
    if (db.ExecQry("SELECT PROCESSED, ERROR_MSG FROM UPLOAD_CLIENT WHERE UUID = ?", uuid, processed, errorMsg, status) != 0)
        return answer(-1, "reqQryClinetInfo UPLOAD_CLIENT table fail");
    status = "123";
    if (processed != "Y") {
        setText(rsp.m_processed, processed);
        setText(rsp.m_errorMsg, errorMsg);
        setText(rsp.m_accStatus, status);
        return answer(0, errorMsg);
    }
    std::string accProcessed, accError, accStatus;
    if (db.ExecQry("SELECT PROCESSED, ERROR_MSG, STATUS FROM UPLOAD_CLIENT_ACC WHERE UUID = ?", uuid, accProcessed,
                   accError, accStatus) != 0)
        return answer(-1, "reqQryClinetInfo UPLOAD_CLIENT_ACC table fail");
    setText(rsp.m_processed, accProcessed);
    setText(rsp.m_errorMsg, accError);
    setText(rsp.m_accStatus, accStatus);
    return answer(0, "reqQryClinetInfo success");
}

RspInfo AdapterVozud_Settlement::reqCashInOut(CashInOutReq* req, CashInOutRsp& rsp)
{
    if (!req) return answer(-1, "reqCashInOut receive a null request");
    // Only the upload's id: the rest is a client's money and bank details.
    QV_LOG_INFO(kLog, "reqCashInOut req m_uuID:%s", textOf(req->m_uuID).c_str());
    VozudOdbc db;
    if (db.connectSQL(m_dbName, m_dbUser, m_dbPassword) != 0) return answer(-1, "reqCashInOut connectSQL");
    setText(rsp.m_uuID, textOf(req->m_uuID));
    const int rc = db.ExecInserst(
        "INSERT INTO UPLOAD_CASH_IN_OUT (UUID, TRAN_DATE, CLIENT_ACC_ID, CCY, AMOUNT, REMARK, GL_MAPPING_ITEM_ID, "
        "BANK_ACC_ID, TRAN_TYPE, CHEQUE, CREATE_USER, CREATE_TIME, PROCESSED) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {VozudSqlValue::narrow(textOf(req->m_uuID)), VozudSqlValue::narrow(std::to_string(req->m_tranDate)),
         narrowOf(req->m_clientACCID), narrowOf(req->m_ccy), VozudSqlValue::narrow(decimal5(req->m_amount)),
         VozudSqlValue::wide(quoteClean(textOf(req->m_remark))), narrowOf(req->m_glMappingItemID),
         narrowOf(req->m_bankAccID), VozudSqlValue::narrow(std::to_string(req->m_tranType)), narrowOf(req->m_cheque),
         narrowOf(req->m_createUser), VozudSqlValue::narrow(std::to_string(req->m_createTime)),
         VozudSqlValue::narrow("N")});
    if (rc != 0) {
        QV_LOG_ERROR(kLog, "UPLOAD_CASH_IN_OUT fail ");
        return answer(-1, "UPLOAD_CASH_IN_OUT fail %s");
    }
    return answer(0, "reqCashInOut success");
}

RspInfo AdapterVozud_Settlement::reqProductInOut(ProductInOutReq* req, ProductInOutRsp& rsp)
{
    if (!req) return answer(-1, "reqProductInOut receive a null request");
    QV_LOG_INFO(kLog, "reqProductInOut req m_uuID:%s", textOf(req->m_uuID).c_str());
    VozudOdbc db;
    if (db.connectSQL(m_dbName, m_dbUser, m_dbPassword) != 0) return answer(-1, "reqProductInOut connectSQL");
    setText(rsp.m_uuID, textOf(req->m_uuID));
    const int rc = db.ExecInserst(
        "INSERT INTO UPLOAD_PRODUCT_IN_OUT (UUID, TRAN_DATE, CLIENT_ACC_ID, PRODUCT_ID, QTY, CUSTODIAN_ACC_ID, "
        "NOMINEE_FLAG, TRAN_TYPE, REMARK, AVG_PRICE, CREATE_TIME, CREATE_USER, PROCESSED) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {VozudSqlValue::narrow(textOf(req->m_uuID)), VozudSqlValue::narrow(std::to_string(req->m_tranDate)),
         narrowOf(req->m_clientACCID), narrowOf(req->m_productID), VozudSqlValue::integer(req->m_qty),
         narrowOf(req->m_custodian_acc_id), VozudSqlValue::narrow(std::to_string(req->m_nomineeFlag)),
         VozudSqlValue::narrow(std::to_string(req->m_tranType)), VozudSqlValue::wide(quoteClean(textOf(req->m_remark))),
         VozudSqlValue::narrow(decimal5(req->m_avgPrice)), VozudSqlValue::narrow(std::to_string(req->m_createTime)),
         narrowOf(req->m_createUser), VozudSqlValue::narrow("N")});
    if (rc != 0) {
        QV_LOG_ERROR(kLog, "UPLOAD_PRODUCT_IN_OUT fail ");
        return answer(-1, "UPLOAD_PRODUCT_IN_OUT fail %s");
    }
    return answer(0, "reqProductInOut success");
}

boost::shared_ptr<SettlementAdapter> SettlementAdapter::createSettlementAdapter(const AdapterParams& params)
{
    return boost::shared_ptr<SettlementAdapter>(new AdapterVozud_Settlement(params));
}

} // namespace Adapter
} // namespace Base
} // namespace QV
