// APEXQSession: the link, the login, the shareholder accounts, the push subscription and the
// request cycle every request shares.
#include "APEXQSession.h"

#include "APEXQKitRow.h"
#include "APEXQPushRegistry.h"
#include "APEXQRowReaders.h"

#include <QV/Base/Adapter/SplitString.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/LogMacros.h>
#include <QV/sdk/fixapi/FixApi.h>

#include <cstring>
#include <set>

namespace QV {
namespace Base {
namespace Adapter {

// A request handle given back to the kit when its answer has been read.
class APEXQSession::Handle {
public:
    Handle() = default;
    ~Handle()
    {
        if (m_handle) Fix_ReleaseSession(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    void allocate(long conn) { m_handle = conn ? Fix_AllocateSession(conn) : 0; }
    operator long() const { return m_handle; }

private:
    long m_handle = 0;
};

APEXQSession::APEXQSession(const AdapterParams& params) : m_params(params) {}

APEXQSession::~APEXQSession() { close(); }

std::string APEXQSession::kitAddress(const std::string& tradeAddrs)
{
    std::vector<std::string> pieces;
    splitString(tradeAddrs, "//", pieces);
    const std::set<std::string> parts(pieces.begin(), pieces.end());
    std::string hostPort;
    for (const std::string& p : parts)
        if (p.find('.') != std::string::npos && p.find(':') != std::string::npos) hostPort = p;
    std::vector<std::string> hp;
    splitString(hostPort, ":", hp);
    const std::set<std::string> hostAndPort(hp.begin(), hp.end());
    std::string host, port;
    for (const std::string& p : hostAndPort) (p.find('.') != std::string::npos ? host : port) = p;
    return host + "@" + port + "/tcp";
}

bool APEXQSession::brokerParts(const std::string& brokerID, std::string& part1, std::string& part2)
{
    std::vector<std::string> parts;
    part1.clear();
    part2.clear();
    if (splitString(brokerID, ",", parts) != 2) return false;
    part1 = parts[0];
    part2 = parts[1];
    return true;
}

std::string APEXQSession::encodePassword(const std::string& text)
{
    if (text.size() >= FIX_ENCODE_BUFFER) return std::string();
    char buffer[FIX_ENCODE_BUFFER] = {0};
    std::memcpy(buffer, text.data(), text.size());
    if (!Fix_Encode(buffer)) return std::string();
    std::string out(buffer);
    std::memset(buffer, 0, sizeof buffer);
    return out;
}

long APEXQSession::checkError(long req)
{
    const long code = Fix_GetCode(req);
    char error[1024] = {0};
    Fix_GetErrMsg(req, error, 1023);
    QV_LOG_INFO(kApexLog, "errorNo : %ld,m_errorMsg : [%ld][%s]", code, code, error);
    return code;
}

void APEXQSession::fillRspInfo(RspInfo& rsp, long req)
{
    rsp = APEXQRowReaders::zeroed<RspInfo>();
    const long code = Fix_GetCode(req);
    char error[1024] = {0};
    Fix_GetErrMsg(req, error, 1023);
    // A failure must not read as success, whatever code it came with.
    rsp.m_errorID = code < 0 ? APEXQCodes::toInt(code) : -1;
    setText(rsp.m_errorMsg, "[" + std::to_string(code) + "][" + error + "]");
}

int APEXQSession::start()
{
    if (Fix_Initialize()) {
        m_initialized = true;
        Fix_SetAppInfo(m_params.m_userID.c_str(), "2.0");
        std::string p1, p2;
        if (!brokerParts(m_params.m_brokerID, p1, p2))
            QV_LOG_ERROR(kApexLog, "please check the m_brokerID %s", m_params.m_brokerID.c_str());
        Fix_SetDefaultInfo("Brannic", m_params.m_operWay.c_str(), p1.c_str(), p2.c_str());
        const std::string address = kitAddress(m_params.m_tradeAddrs);
        QV_LOG_INFO(kApexLog, "fixAPI address is %s", address.c_str());
        const long conn = Fix_Connect(address.c_str(), m_params.m_userID.c_str(), m_params.m_passwordM.c_str(), 3000);
        if (conn != 0) {
            QV_LOG_DEBUG(kApexLog, "fix connect ok!");
            Fix_SetAutoReconnect(conn, 1);
        } else {
            QV_LOG_ERROR(kApexLog, "fix connect failed! %ld", conn);
        }
        m_connHandle = conn;
    }
    return login();
}

int APEXQSession::login()
{
    const long conn = connHandle();
    if (conn == 0) return -1;
    Handle req;
    req.allocate(conn);
    if (!req) return -1;
    m_encodedPassword = encodePassword(m_params.m_passwordT);
    if (m_encodedPassword.empty() && !m_params.m_passwordT.empty()) {
        QV_LOG_ERROR(kApexLog, "the trade password does not fit the kit's %d-byte buffer", FIX_ENCODE_BUFFER);
        return -1;
    }
    Fix_SetNode(req, m_params.m_quoteAddrs.c_str());
    Fix_CreateHead(req, APEXQCodes::kLogin);
    QV_LOG_INFO(kApexLog, "login of customer %s sent", m_params.m_investorID.c_str());
    Fix_SetItem(req, 598, m_encodedPassword.c_str());
    Fix_SetItem(req, 605, m_params.m_investorID.c_str());
    if (!Fix_Run(req)) {
        QV_LOG_ERROR(kApexLog, "错误：顶点通讯失败！");
        checkError(req);
        return -1;
    }
    if (checkError(req) <= 0) {
        RspInfo rsp;
        fillRspInfo(rsp, req);
        QV_LOG_ERROR(kApexLog, "错误：顶点业务失败！%s", rsp.m_errorMsg);
        return -1;
    }
    QV_LOG_DEBUG(kApexLog, "登录成功！");
    return getSecuidID();
}

int APEXQSession::getSecuidID()
{
    Handle req;
    RspInfo rsp;
    if (!begin(req, APEXQCodes::kShareholders, true, rsp)) return -1;
    if (!Fix_Run(req)) return -1;
    if (checkError(req) <= 0) {
        fillRspInfo(rsp, req);
        QV_LOG_ERROR(kApexLog, "错误：GetSecuidID失败！%s", rsp.m_errorMsg);
        return -1;
    }
    QV_LOG_DEBUG(kApexLog, "GetSecuidID OK！");
    fetchSecuidID(req);
    return 1;
}

void APEXQSession::fetchSecuidID(long req)
{
    const long n = Fix_GetCount(req);
    m_shHolder.clear();
    m_szHolder.clear();
    const bool debug = Common::Log::isDebugEnabled(kApexLog);
    for (long i = 0; i < n; ++i) {
        APEXQKitRow row(req, i);
        if (debug) {
            const std::string dump = APEXQRowReaders::dumpRow(APEXQCodes::shareholderTitles(), row);
            QV_LOG_DEBUG(kApexLog, "fetchSecuidID res: %s", dump.c_str());
        }
        const std::string market = row.text(599);
        std::string holder = row.text(571).substr(0, 10);
        if (market == "SH") m_shHolder = holder;
        else if (market == "SZ") m_szHolder = holder;
    }
}

int APEXQSession::subscribeRtn()
{
    const long conn = connHandle();
    if (conn == 0) return -1;
    const std::pair<long, FIX_PUSH_CALLBACK> pushes[] = {
        {APEXQCodes::kPushOrder, &APEXQPushRegistry::callBack_OrderRtn},
        {APEXQCodes::kPushFill, &APEXQPushRegistry::callBack_TradeRtn},
        {APEXQCodes::kPushCancel, &APEXQPushRegistry::callBack_OrderCancelRtn}};
    // Every one of the three must be taken: a missing one would lose that kind of report.
    for (const auto& p : pushes) {
        m_subscribeResult = Fix_MDBSubscibeByCustomer(conn, p.first, p.second, "", m_params.m_investorID.c_str(),
                                                      m_params.m_passwordT.c_str());
        if (m_subscribeResult <= 0) {
            QV_LOG_ERROR(kApexLog, "错误：SubscribeRtn失败！%ld,push %ld", m_subscribeResult, p.first);
            return -1;
        }
    }
    QV_LOG_DEBUG(kApexLog, "fix SubscribeRtn ok!");
    return 0;
}

void APEXQSession::close()
{
    const long conn = m_connHandle.exchange(0);
    if (conn > 0) Fix_Close(conn);
    if (m_initialized.exchange(false)) Fix_Uninitialize();
}

bool APEXQSession::begin(Handle& h, long function, bool query, RspInfo& rsp) const
{
    rsp = APEXQRowReaders::zeroed<RspInfo>();
    const long conn = connHandle();
    if (conn == 0) {
        rsp.m_errorID = -1;
        setText(rsp.m_errorMsg, "APEX链接不存在");
        return false;
    }
    h.allocate(conn);
    if (!h) {
        rsp.m_errorID = -2;
        setText(rsp.m_errorMsg, "APEX分配会话句柄失败");
        return false;
    }
    Fix_SetNode(h, m_params.m_quoteAddrs.c_str());
    Fix_CreateHead(h, function);
    Fix_SetItem(h, 598, m_encodedPassword.c_str());
    Fix_SetItem(h, 605, m_params.m_investorID.c_str());
    if (query) Fix_SetItem(h, 988, "1");
    return true;
}

bool APEXQSession::run(long req, RspInfo& rsp, bool* refused) const
{
    if (refused) *refused = false;
    if (!Fix_Run(req)) {
        const long code = checkError(req);
        // A lost or silent link must not read as success, whatever code the kit has.
        rsp.m_errorID = code < 0 ? APEXQCodes::toInt(code) : -1;
        setText(rsp.m_errorMsg, "错误：顶点通讯失败！");
        return false;
    }
    if (checkError(req) <= 0) {
        fillRspInfo(rsp, req);
        if (refused) *refused = true;
        return false;
    }
    return true;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
