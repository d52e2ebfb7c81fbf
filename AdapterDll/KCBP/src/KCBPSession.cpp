#include "KCBPSession.h"

#include "KCBPCodes.h"
#include "KCBPRows.h"

#include <QV/Base/Adapter/SplitString.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/UTC.h>
#include <QV/sdk/kcbp/KDEncodeCli.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

namespace {
const char* const kRoot = "";

// The kit takes texts as char*; it never writes through them.
char* kitText(const std::string& text) { return const_cast<char*>(text.c_str()); }
char* kitText(const char* text) { return const_cast<char*>(text); }

// An answer that opened with 100 is as readable as one that opened with 0.
bool answered(const RspInfo& info) { return info.m_errorID == 0 || info.m_errorID == KCBP_RESULT_MORE; }
} // namespace

bool KCBPRefMap::reserve(const std::string& localRef)
{
    if (localRef.empty()) return true;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_refs.emplace(localRef, std::string()).second;
}

void KCBPRefMap::put(const std::string& localRef, const std::string& orderNo)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!localRef.empty()) m_refs[localRef] = orderNo;
    if (!orderNo.empty()) m_numbers.insert(orderNo);
}

bool KCBPRefMap::claim(const std::string& localRef, const std::string& orderNo)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_numbers.insert(orderNo).second) return false;
    if (!localRef.empty()) m_refs[localRef] = orderNo;
    return true;
}

bool KCBPRefMap::knows(const std::string& orderNo) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_numbers.count(orderNo) != 0;
}

bool KCBPRefMap::get(const std::string& localRef, std::string& orderNo) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_refs.find(localRef);
    if (it == m_refs.end() || it->second.empty()) return false;
    orderNo = it->second;
    return true;
}

bool KCBPSession::isNetworkError(int code)
{
    return code == KCBP_NET_SEND_FAIL || code == KCBP_NET_RECV_FAIL || code == KCBP_NET_RESET ||
           code == KCBP_NET_TIMEOUT;
}

KCBPSession::KCBPSession(const AdapterParams& params, std::shared_ptr<KCBPRefMap> refs)
    : m_params(params), m_refs(refs ? std::move(refs) : std::make_shared<KCBPRefMap>())
{
    m_fundAccount = m_params.m_investorID;
    std::vector<std::string> addrs;
    if (splitString(m_params.m_tradeAddrs, ";", addrs) == 0) {
        QV_LOG_ERROR(kRoot, "ip addr is less,please check");
        return;
    }
    std::vector<std::string> parts;
    if (splitString(addrs[0], ":", parts) == 3 && parts[1].size() > 2) {
        m_host = parts[1].substr(2);
        m_port = std::atoi(parts[2].c_str());
    } else {
        QV_LOG_ERROR(kRoot, "can't get host and port from trade address %s", addrs[0].c_str());
    }
    copyCut(m_option.szServerName, m_params.m_name);
    m_option.nProtocal = std::atoi(m_params.m_userProductInfo.c_str());
    copyCut(m_option.szAddress, m_host);
    m_option.nPort = m_port;
    copyCut(m_option.szSendQName, m_params.m_externalFile1);
    copyCut(m_option.szReceiveQName, m_params.m_externalFile2);

    std::vector<std::string> user;
    if (splitString(m_params.m_userID, ":", user) == 2) {
        m_userName = user[0];
        m_userPassword = user[1];
    } else {
        // Only what stands before the first ":" may be shown: the rest is a password.
        std::string shown = m_params.m_userID.substr(0, m_params.m_userID.find(':'));
        QV_LOG_ERROR(kRoot, "can't get correct name and pwd %s", shown.c_str());
    }
    std::vector<std::string> net;
    if (splitString(m_params.m_quoteAddrs, ":", net) == 2) {
        m_remark1 = net[0];
        m_remark2 = net[0] + "|" + net[1];
    } else {
        QV_LOG_ERROR(kRoot, "can't get correct ip and mac %s", m_params.m_quoteAddrs.c_str());
    }
}

KCBPSession::~KCBPSession() { stop(); }

int KCBPSession::state() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_state;
}

std::string KCBPSession::fundAccount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_fundAccount;
}

std::string KCBPSession::shareholderAccount(bool shanghai) const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return shanghai ? m_shAccount : m_szAccount;
}

std::string KCBPSession::customerID() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_custid;
}

int KCBPSession::start()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_state == 2) {
        QV_LOG_ERROR(kRoot, "AdapterKCBP_TradeEx ready start %d\n", m_state);
        return -1;
    }
    if (pKCBPHandle) { // left by a failed reconnect: start afresh
        KCBPCLI_SQLDisconnect(pKCBPHandle);
        KCBPCLI_Exit(pKCBPHandle);
        pKCBPHandle = nullptr;
    }
    if (KCBPCLI_Init(&pKCBPHandle) != 0) {
        pKCBPHandle = nullptr;
        QV_LOG_ERROR(kRoot, "KCBPCLI_Init error\n");
        return -1;
    }
    bool ok = true;
    if (KCBPCLI_SetOptions(pKCBPHandle, KCBP_OPTION_CONNECT, &m_option, sizeof m_option) != 0) {
        QV_LOG_ERROR(kRoot, "KCBPCLI_SetOptions,KCBP_OPTION_CONNECT,error\n");
        ok = false;
    }
    int32_t timeout = m_timeoutSec;
    if (ok && KCBPCLI_SetOptions(pKCBPHandle, KCBP_OPTION_TIMEOUT, &timeout, sizeof timeout) != 0) {
        QV_LOG_ERROR(kRoot, "KCBPCLI_SetOptions,KCBP_OPTION_TIMEOUT,Error,timeoutSec=%d\n", m_timeoutSec);
        ok = false;
    }
    if (ok) {
        QV_LOG_INFO(kRoot,
                    "tagKCBPConnectOption:szServerName=%s,nProtocal=%d,szAddress=%s,nPort=%d,szSendQName=%s,"
                    "szReceiveQName=%s,szReserved=%s",
                    textOf(m_option.szServerName).c_str(), m_option.nProtocal, textOf(m_option.szAddress).c_str(),
                    m_option.nPort, textOf(m_option.szSendQName).c_str(), textOf(m_option.szReceiveQName).c_str(),
                    textOf(m_option.szReserved).c_str());
        int r = KCBPCLI_SQLConnect(pKCBPHandle, m_option.szServerName, kitText(m_userName), kitText(m_userPassword));
        QV_LOG_INFO(kRoot, "KCBPCLI_SQLConnect res=%d server=%s user=%s", r, textOf(m_option.szServerName).c_str(),
                    m_userName.c_str());
        if (r == 0) {
            QV_LOG_INFO(kRoot, "KCBPCLI_SQLConnect OK\n");
            m_state = 2;
            return 0;
        }
        QV_LOG_ERROR(kRoot, "KCBPCLI_SQLConnect Failure\n");
    }
    KCBPCLI_Exit(pKCBPHandle);
    pKCBPHandle = nullptr;
    return -1;
}

int KCBPSession::stop()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_state = 3;
    if (pKCBPHandle) {
        KCBPCLI_SQLDisconnect(pKCBPHandle);
        KCBPCLI_Exit(pKCBPHandle);
        pKCBPHandle = nullptr;
    }
    return 0;
}

std::string KCBPSession::EncodeKCBPPassword(const std::string& password, const std::string& key) const
{
    unsigned char out[64] = {0};
    std::string pwd = password;
    std::string k = key;
    KDEncode(KDCOMPLEX_ENCODE, reinterpret_cast<unsigned char*>(&pwd[0]), static_cast<int>(pwd.size()), out,
             sizeof out, &k[0], static_cast<int>(k.size()));
    out[sizeof out - 1] = '\0';
    return std::string(reinterpret_cast<char*>(out));
}

std::string KCBPSession::EncodeKCBPPassword(const std::string& password) const
{
    return EncodeKCBPPassword(password, KCBPFunc::Login);
}

bool KCBPSession::GetKCBPColumn(KCBPCLIHANDLE handle, const char* name, std::string& out) const
{
    char buf[KCBP_COLUMN_BUFFER];
    buf[0] = '\0';
    buf[sizeof buf - 1] = '\0';
    int r = KCBPCLI_RsGetColByName(handle, kitText(name), buf);
    if (r != 0) {
        out.clear();
        return false;
    }
    // Never trust the kit to have ended the text inside the buffer. (A column is a few bytes:
    // a plain scan beats a library call here.)
    std::size_t n = 0;
    while (n < sizeof buf - 1 && buf[n] != '\0') ++n;
    out.assign(buf, n);
    return true;
}

void KCBPSession::setValue(const char* name, const std::string& value)
{
    KCBPCLI_SetValue(pKCBPHandle, kitText(name), kitText(value));
}

RspInfo KCBPSession::AddKCBPBasicInfo(const char* funcid, const char* custid)
{
    if (!pKCBPHandle) return makeRspInfo(-1, "pKCBPHandle is NULL");
    int r = KCBPCLI_BeginWrite(pKCBPHandle);
    if (r != 0) {
        QV_LOG_ERROR(kRoot, "KCBPCLI_BeginWrite ErrCode=%d\n", r);
        return makeRspInfo(r, "KCBPCLI_BeginWrite  fail");
    }
    KCBPCLI_SetSystemParam(pKCBPHandle, KCBP_PARAM_RESERVED, kitText(m_branch));
    setValue("funcid", funcid);
    setValue("custid", custid);
    setValue("custorgid", m_branch);
    setValue("trdpwd", custid[0] == '\0' ? m_pwdLogin : m_pwdCust);
    setValue("netaddr", m_remark1);
    setValue("netaddr2", m_remark2);
    setValue("orgid", m_branch);
    setValue("operway", m_params.m_operWay);
    setValue("ext", "0");
    setValue("custcert", "");
    return RspInfo{};
}

RspInfo KCBPSession::RunKCBP(const char* funcid)
{
    m_statusRead = false;
    if (!pKCBPHandle) return makeRspInfo(-1, "pKCBPHandle is NULL");
    int r = KCBPCLI_SQLExecute(pKCBPHandle, kitText(funcid));
    if (r == 0) return CheckKCBPError();
    if (isNetworkError(r)) {
        QV_LOG_WARN(kRoot, "KCBPCLI_SQLExecute net disconnect,will try reconnect");
        KCBPCLI_SQLDisconnect(pKCBPHandle);
        int c = KCBPCLI_SQLConnect(pKCBPHandle, m_option.szServerName, kitText(m_userName), kitText(m_userPassword));
        if (c != 0) {
            QV_LOG_WARN(kRoot, "reconnect Failure ErrCode= %d\n", c);
            m_state = 3;
        } else {
            QV_LOG_WARN(kRoot, "reconnect OK");
        }
    }
    QV_LOG_ERROR(kRoot, "KCBPCLI_SQLExecute fail ErrCode=%d ", r);
    return makeRspInfo(r, "KCBPCLI_SQLExecute fail");
}

RspInfo KCBPSession::CheckKCBPError()
{
    int code = 0;
    KCBPCLI_GetErrorCode(pKCBPHandle, &code);
    if (code != 0) {
        QV_LOG_ERROR(kRoot, "KCBPCLI_GetErrorCode fail ErrCode=%d ", code);
        return makeRspInfo(code, "KCBPCLI_GetErrorCode fail");
    }
    int r = KCBPCLI_RsOpen(pKCBPHandle);
    if (r != 0 && r != KCBP_RESULT_MORE) {
        QV_LOG_ERROR(kRoot, "KCBPCLI_RsOpen ErrCode=%d\n", r);
        return makeRspInfo(r, "KCBPCLI_RsOpen fail");
    }
    int cols = 0;
    KCBPCLI_SQLNumResultCols(pKCBPHandle, &cols);
    bool haveRow = KCBPCLI_SQLFetch(pKCBPHandle) == 0;
    RspInfo info;
    std::string lines;
    KCBPCLIHANDLE h = pKCBPHandle;
    readStatusRow([this, h](const char* name, std::string& out) { return GetKCBPColumn(h, name, out); }, haveRow,
                  info, lines);
    std::string statusCode;
    m_statusRead = haveRow && GetKCBPColumn(h, "CODE", statusCode);
    KCBPCLI_SQLCloseCursor(pKCBPHandle);
    if (info.m_errorID != 0) {
        QV_LOG_ERROR(kRoot, "%s", lines.c_str());
        return info;
    }
    info.m_errorID = r;
    return info;
}

RspInfo KCBPSession::login()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const std::string& password = m_params.m_passwordT;
    m_pwdLogin = EncodeKCBPPassword(password);
    m_pwdCust = EncodeKCBPPassword(password, m_params.m_investorID);
    m_fundAccount = m_params.m_investorID;
    if (m_fundAccount.size() < 12) m_fundAccount.insert(0, 12 - m_fundAccount.size(), '0');
    m_branch = m_fundAccount.substr(0, 4);
    RspInfo info = AddKCBPBasicInfo(KCBPFunc::Login, "");
    if (info.m_errorID != 0) {
        QV_LOG_ERROR(kRoot, "AddKCBPBasicInfo ErrCode=%d ", info.m_errorID);
        return pKCBPHandle ? makeRspInfo(info.m_errorID, "AddKCBPBasicInfo fail") : info;
    }
    setValue("inputtype", "Z");
    setValue("inputid", m_fundAccount);
    // The label is the historic one; the value is the fund account, never a password.
    QV_LOG_INFO(kRoot, " KCBPSession::login start m_remark1 %s orgID %s m_passwordT %s", m_remark1.c_str(),
                m_branch.c_str(), m_fundAccount.c_str());
    info = RunKCBP(KCBPFunc::Login);
    QV_LOG_INFO(kRoot, " KCBPSession::login res is %d", info.m_errorID);
    if (!answered(info)) {
        QV_LOG_ERROR(kRoot, "login RunKCBP Err=%s ", toString(info).c_str());
        return info;
    }
    std::list<int> none;
    KCBPCLIHANDLE h = pKCBPHandle;
    info = readRows<int>("login", info, none, [this, h](int&, std::string&, std::string&) {
        std::string market, secuid, custid;
        GetKCBPColumn(h, "market", market);
        GetKCBPColumn(h, "secuid", secuid);
        if (market == "1") m_shAccount = secuid;
        if (market == "0") m_szAccount = secuid;
        GetKCBPColumn(h, "custid", custid);
        m_custid = custid;
        return false; // nothing to keep: no row is added to the list
    });
    if (!m_custid.empty()) m_pwdCust = EncodeKCBPPassword(password, m_custid);
    if (info.m_errorID == 0 || info.m_errorID == KCBP_RESULT_MORE) QV_LOG_INFO(kRoot, "KCBPSession::login OK\n");
    return info;
}

template <class Row>
RspInfo KCBPSession::readRows(const char* op, RspInfo info, std::list<Row>& rows,
                              const std::function<bool(Row&, std::string&, std::string&)>& read)
{
    int r = KCBPCLI_RsOpen(pKCBPHandle);
    if (r != 0 && r != KCBP_RESULT_MORE) {
        QV_LOG_ERROR(kRoot, "%s KCBPCLI_RsOpen fail ErrCode=%d ", op, r);
        KCBPCLI_SQLCloseCursor(pKCBPHandle);
        return makeRspInfo(r, "KCBPCLI_RsOpen fail");
    }
    info.m_errorID = r;
    const std::size_t before = rows.size();
    const bool keep = std::strcmp(op, "login") != 0;
    m_rowTexts = Common::Log::isDebugEnabled(kRoot);
    if (KCBPCLI_RsMore(pKCBPHandle) == 0) {
        std::string rowText, error;
        while (KCBPCLI_RsFetchRow(pKCBPHandle) == 0) {
            if (!keep) {
                Row row{};
                read(row, rowText, error);
                continue;
            }
            // Read in place: a record is a kilobyte, and a page holds a thousand.
            rows.emplace_back();
            if (!read(rows.back(), rowText, error)) {
                QV_LOG_ERROR(kRoot, "%s %s", op, error.c_str());
                while (rows.size() > before) rows.pop_back();
                KCBPCLI_SQLCloseCursor(pKCBPHandle);
                return makeRspInfo(-1, error);
            }
            QV_LOG_DEBUG(kRoot, "%s res is :%s", op, rowText.c_str());
        }
    }
    KCBPCLI_SQLCloseCursor(pKCBPHandle);
    return info;
}

template <class Row>
RspInfo KCBPSession::runQuery(const char* op, const char* funcid, const void* req, const std::function<void()>& fields,
                              std::list<Row>& rows,
                              const std::function<bool(Row&, std::string&, std::string&)>& read)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!req) {
        QV_LOG_ERROR(kRoot, "%s ErrCode=%d ", op, -1);
        return makeRspInfo(-1, std::string(op) + " pReq is null");
    }
    RspInfo info = AddKCBPBasicInfo(funcid, m_custid.c_str());
    if (info.m_errorID != 0) {
        QV_LOG_ERROR(kRoot, "AddKCBPBasicInfo ErrCode=%d ", info.m_errorID);
        return pKCBPHandle ? makeRspInfo(info.m_errorID, "AddKCBPBasicInfo fail") : info;
    }
    fields();
    info = RunKCBP(funcid);
    if (!answered(info)) {
        QV_LOG_ERROR(kRoot, "%s RunKCBP Err=%s", op, toString(info).c_str());
        return info;
    }
    return readRows<Row>(op, info, rows, read);
}

RspInfo KCBPSession::reqOrderInsert(OrderInsert* req)
{
    bool unknown = false;
    return reqOrderInsert(req, unknown);
}

RspInfo KCBPSession::reqOrderInsert(OrderInsert* req, bool& outcomeUnknown)
{
    outcomeUnknown = false;
    if (req)
        QV_LOG_INFO(kRoot, "KCBPSession::reqOrderInsert dir  %d,price %f,vom %d", static_cast<int>(req->m_direction),
                    req->m_price, req->m_volume);
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!req) {
        QV_LOG_ERROR(kRoot, "reqOrderInsert ErrCode=%d ", -1);
        return makeRspInfo(-1, "reqOrderInsert pReq is null");
    }
    RspInfo info = AddKCBPBasicInfo(KCBPFunc::OrderInsert, m_custid.c_str());
    if (info.m_errorID != 0) {
        QV_LOG_ERROR(kRoot, "reqOrderInsert AddKCBPBasicInfo ErrCode=%d ", info.m_errorID);
        return pKCBPHandle ? makeRspInfo(info.m_errorID, "AddKCBPBasicInfo fail") : info;
    }
    const int exchange = static_cast<int>(req->m_instrumentKey.m_exchangeID);
    setValue("market", ExchangeToKCBPMarket(exchange));
    setValue("secuid", req->m_instrumentKey.m_exchangeID == Exchange::SSE    ? m_shAccount
                       : req->m_instrumentKey.m_exchangeID == Exchange::SZSE ? m_szAccount
                                                                             : std::string());
    setValue("stkcode", textOf(req->m_instrumentKey.m_instrumentID));
    setValue("bsflag", ToKCBPBsflag(static_cast<int>(req->m_orderType), static_cast<int>(req->m_orderAttr),
                                    static_cast<int>(req->m_direction), exchange));
    setValue("price", KCBPPriceText(req->m_price));
    setValue("qty", std::to_string(req->m_volume));
    setValue("fundid", m_fundAccount);
    setValue("ordergroup", "-1");
    setValue("bankcode", "");
    setValue("remark", "");
    info = RunKCBP(KCBPFunc::OrderInsert);
    if (!answered(info)) {
        QV_LOG_ERROR(kRoot, "reqOrderInsert RunKCBP ErrCode=%s ", toString(info).c_str());
        // The request may have reached the service before the link broke.
        if (isNetworkError(info.m_errorID)) {
            outcomeUnknown = true;
            return makeRspInfo(info.m_errorID, "network broken; outcome unknown");
        }
        // An answer without its status row says nothing of the order.
        if (pKCBPHandle && !m_statusRead) {
            outcomeUnknown = true;
            return makeRspInfo(-1, "no status in answer; outcome unknown");
        }
        return info;
    }
    std::list<std::string> numbers;
    KCBPCLIHANDLE h = pKCBPHandle;
    info = readRows<std::string>("reqOrderInsert", info, numbers,
                                 [this, h](std::string& no, std::string&, std::string&) {
                                     GetKCBPColumn(h, "ordersno", no);
                                     return true;
                                 });
    if (info.m_errorID != 0 && info.m_errorID != KCBP_RESULT_MORE) {
        // The service said yes, but its answer could not be read.
        outcomeUnknown = true;
        return makeRspInfo(info.m_errorID, "answer unreadable; outcome unknown");
    }
    if (numbers.empty() || numbers.front().empty()) {
        QV_LOG_ERROR(kRoot, "reqOrderInsert no record");
        outcomeUnknown = true;
        return makeRspInfo(-1, "no order number in answer; outcome unknown");
    }
    // A cut number would name another order (or none): the order is booked under a number
    // this record cannot hold.
    if (numbers.front().size() >= sizeof req->m_orderSysRef) {
        QV_LOG_ERROR(kRoot, "reqOrderInsert order number of %zu characters, longer than its field",
                     numbers.front().size());
        outcomeUnknown = true;
        return makeRspInfo(-1, "order number too long; outcome unknown");
    }
    copyCut(req->m_orderSysRef, numbers.front());
    m_refs->put(textOf(req->m_orderLocalRef), textOf(req->m_orderSysRef));
    QV_LOG_INFO(kRoot, "reqOrderInsert success localref[%s], sysref[%s]", textOf(req->m_orderLocalRef).c_str(),
                textOf(req->m_orderSysRef).c_str());
    info.m_errorID = 0;
    return info;
}

RspInfo KCBPSession::reqOrderCancel(OrderCancel* req)
{
    if (!req) {
        QV_LOG_ERROR(kRoot, "reqOrderCancel ErrCode=%d ", -1);
        return makeRspInfo(-1, "reqOrderCancel pReq is null");
    }
    if (req->m_orderSysID[0] == '\0') {
        std::string no;
        if (!m_refs->get(textOf(req->m_orderLocalRef), no) || no.empty()) {
            QV_LOG_ERROR(kRoot, "reqOrderCancel failed,m_orderSysID is NULL, localRef [%s]",
                         textOf(req->m_orderLocalRef).c_str());
            return makeRspInfo(-1, "reqOrderCancel failed,m_orderSysID is NULL");
        }
        copyCut(req->m_orderSysID, no);
    }
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    RspInfo info = AddKCBPBasicInfo(KCBPFunc::OrderCancel, m_custid.c_str());
    if (info.m_errorID != 0) {
        QV_LOG_ERROR(kRoot, "reqOrderCancel AddKCBPBasicInfo ErrCode=%d ", info.m_errorID);
        return pKCBPHandle ? makeRspInfo(info.m_errorID, "AddKCBPBasicInfo fail") : info;
    }
    setValue("orderdate", Common::UTC().toBeiJing1().substr(0, 8));
    setValue("fundid", m_fundAccount);
    setValue("ordersno", textOf(req->m_orderSysID));
    info = RunKCBP(KCBPFunc::OrderCancel);
    if (!answered(info)) {
        QV_LOG_ERROR(kRoot, "reqOrderCancel ErrCode=%s", toString(info).c_str());
        return info;
    }
    std::list<std::string> numbers;
    KCBPCLIHANDLE h = pKCBPHandle;
    info = readRows<std::string>("reqOrderCancel", info, numbers,
                                 [this, h](std::string& no, std::string&, std::string&) {
                                     GetKCBPColumn(h, "ordersno", no);
                                     return true;
                                 });
    if (numbers.empty())
        QV_LOG_ERROR(kRoot, "reqOrderCancel no record");
    else
        QV_LOG_INFO(kRoot, "reqOrderCancel success in sysref[%s], outsysref[%s]", textOf(req->m_orderSysID).c_str(),
                    numbers.front().c_str());
    return info;
}

void KCBPSession::setQueryFields(bool history, bool withOrderNo, int startDay, int endDay, const char* orderNo,
                                 const char* posiStr, int rowCount)
{
    setValue("fundid", m_fundAccount);
    if (history) {
        setValue("strdate", std::to_string(startDay));
        setValue("enddate", std::to_string(endDay));
    }
    setValue("market", "");
    setValue("secuid", "");
    setValue("stkcode", "");
    if (withOrderNo) {
        setValue("ordersno", orderNo);
        setValue("bankcode", "");
    }
    setValue("qryflag", "1");
    setValue("count", std::to_string(rowCount));
    setValue("poststr", posiStr);
}

RspInfo KCBPSession::reqQryTradingAccount(const AccountQryReq* req, std::list<AccountQryRsp>& rows)
{
    KCBPCLIHANDLE h = nullptr;
    auto col = [this, &h](const char* name, std::string& out) { return GetKCBPColumn(h, name, out); };
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    h = pKCBPHandle;
    return runQuery<AccountQryRsp>(
        "reqQryTradingAccount", KCBPFunc::QryAccount, req,
        [this] {
            setValue("trdpwd", m_pwdLogin);
            setValue("fundid", m_fundAccount);
            setValue("moneytype", "0");
            setValue("remark", "");
        },
        rows, [this, &col](AccountQryRsp& row, std::string& text, std::string& error) {
            return readAccountRow(col, row, text, error, m_rowTexts);
        });
}

RspInfo KCBPSession::qryOrderToday(const OrderQryReq* req, std::list<OrderQryRsp>& rows, double& matchAmount)
{
    KCBPCLIHANDLE h = nullptr;
    auto col = [this, &h](const char* name, std::string& out) { return GetKCBPColumn(h, name, out); };
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    h = pKCBPHandle;
    double amount = matchAmount;
    RspInfo info = runQuery<OrderQryRsp>(
        "qryOrderToday", KCBPFunc::QryOrderToday, req,
        [this, req] {
            setQueryFields(false, true, 0, 0, req->m_orderSysRef, req->m_posiStr, req->m_rowCount);
        },
        rows, [this, &col, &amount](OrderQryRsp& row, std::string& text, std::string& error) {
            return readOrderRow(col, true, row, amount, text, error, m_rowTexts);
        });
    if (info.m_errorID == 0 || info.m_errorID == KCBP_RESULT_MORE) matchAmount = amount;
    return info;
}

RspInfo KCBPSession::qryOrderHis(const OrderQryReq* req, std::list<OrderQryRsp>& rows)
{
    KCBPCLIHANDLE h = nullptr;
    auto col = [this, &h](const char* name, std::string& out) { return GetKCBPColumn(h, name, out); };
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    h = pKCBPHandle;
    double unused = 0;
    return runQuery<OrderQryRsp>(
        "qryOrderHis", KCBPFunc::QryOrderHis, req,
        [this, req] {
            setQueryFields(true, true, req->m_startDay, req->m_endDay, req->m_orderSysRef, req->m_posiStr,
                           req->m_rowCount);
        },
        rows, [this, &col, &unused](OrderQryRsp& row, std::string& text, std::string& error) {
            return readOrderRow(col, false, row, unused, text, error, m_rowTexts);
        });
}

RspInfo KCBPSession::qryTradeToday(const TradeQryReq* req, std::list<TradeQryRsp>& rows)
{
    KCBPCLIHANDLE h = nullptr;
    auto col = [this, &h](const char* name, std::string& out) { return GetKCBPColumn(h, name, out); };
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    h = pKCBPHandle;
    return runQuery<TradeQryRsp>(
        "qryTradeToday", KCBPFunc::QryTradeToday, req,
        [this, req] {
            setQueryFields(false, true, 0, 0, req->m_orderSysRef, req->m_posiStr, req->m_rowCount);
        },
        rows, [this, &col](TradeQryRsp& row, std::string& text, std::string& error) {
            return readTradeRow(col, true, row, text, error, m_rowTexts);
        });
}

RspInfo KCBPSession::qryTradeHis(const TradeQryReq* req, std::list<TradeQryRsp>& rows)
{
    KCBPCLIHANDLE h = nullptr;
    auto col = [this, &h](const char* name, std::string& out) { return GetKCBPColumn(h, name, out); };
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    h = pKCBPHandle;
    return runQuery<TradeQryRsp>(
        "qryTradeHis", KCBPFunc::QryTradeHis, req,
        [this, req] {
            setQueryFields(true, true, req->m_startDay, req->m_endDay, req->m_orderSysRef, req->m_posiStr,
                           req->m_rowCount);
        },
        rows, [this, &col](TradeQryRsp& row, std::string& text, std::string& error) {
            return readTradeRow(col, false, row, text, error, m_rowTexts);
        });
}

RspInfo KCBPSession::reqQryPosition(const PositionQryReq* req, std::list<PositionQryRsp>& rows)
{
    KCBPCLIHANDLE h = nullptr;
    auto col = [this, &h](const char* name, std::string& out) { return GetKCBPColumn(h, name, out); };
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    h = pKCBPHandle;
    return runQuery<PositionQryRsp>(
        "reqQryPosition", KCBPFunc::QryPosition, req,
        [this, req] {
            setValue("trdpwd", m_pwdLogin);
            setQueryFields(false, false, 0, 0, "", req->m_posiStr, req->m_rowCount);
        },
        rows, [this, &col](PositionQryRsp& row, std::string& text, std::string& error) {
            return readPositionRow(col, row, text, error, m_rowTexts);
        });
}

} // namespace Adapter
} // namespace Base
} // namespace QV
