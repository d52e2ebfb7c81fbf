// AdapterVozud_Settlement: movement uploads and the processing state of an uploaded client.
#include "AdapterVozud_Settlement.h"
#include "VozudOdbc.h"
#include "VozudText.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/LogMacros.h>

#include <algorithm>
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
