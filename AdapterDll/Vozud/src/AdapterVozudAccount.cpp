// AdapterVozud_Trade: the account services: held-order release, cash balances, passwords,
// client authentication, fund transfer and the new-issue (IPO) requests. None of these
// messages or their passwords is ever logged.
#include "VozudText.h"
#include "AdapterVozud_Trade.h"
#include "VozudCodes.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/LogMacros.h>

#include <cstdio>
#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

using vozud::kLog;

namespace {

template <class T>
std::shared_ptr<T> zeroed()
{
    auto r = std::make_shared<T>();
    std::memset(static_cast<void*>(r.get()), 0, sizeof(T));
    return r;
}

std::string formatted(const char* format, const std::string& a, const std::string& b = std::string())
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, a.c_str(), b.c_str());
    return buffer;
}

const char* directionText(int dir)
{
    switch (dir) {
    case 0: return "NA";
    case 1: return "In";
    case 2: return "Out";
    default: return "";
    }
}

const char* bankCode(int bank)
{
    switch (bank) {
    case 0: return "NA";
    case 1: return "ABC";
    default: return "";
    }
}

std::string fixed6(double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", v);
    return buffer;
}

} // namespace

void AdapterVozud_Trade::failAccountService(Kind kind, int requestId, const std::string& why, const Pending* from)
{
    auto info = rspInfo(requestId, -1, why);
    switch (kind) {
    case Kind::ReleaseHold: {
        std::shared_ptr<ReleaseHoldOrderRsp> r;
        if (from) {
            r = zeroed<ReleaseHoldOrderRsp>();
            setText(r->m_userID, from->user);
            setText(r->m_accountID, from->account);
            setText(r->m_orderLocalRef, from->localRef);
            setText(r->m_orderSysRef, from->sysRef);
        }
        post([this, r, info] { sigReleaseHoldOrder(r.get(), info.get(), true); });
        break;
    }
    case Kind::SettlementAcc: {
        std::shared_ptr<SettlementAccountQryRsp> r;
        if (from) {
            r = zeroed<SettlementAccountQryRsp>();
            setText(r->m_userID, from->user);
            setText(r->m_accountID, from->account);
        }
        post([this, r, info] { sigQrySettlementAccount(r.get(), info.get(), true); });
        break;
    }
    case Kind::ChangePwd:
    case Kind::SetPwd:
        post([this, info, kind] {
            if (kind == Kind::ChangePwd) sigChangePassword(nullptr, info.get());
            else sigSetPassword(nullptr, info.get());
        });
        break;
    case Kind::Authenticate: post([this, info] { sigAuthenticate(nullptr, info.get()); }); break;
    case Kind::FundTransfer: post([this, info] { sigFundTransfer(nullptr, info.get()); }); break;
    case Kind::IPOList: failList(sigQryIPOList, requestId, why); break;
    case Kind::IPOApply: post([this, info] { sigIPOApply(nullptr, info.get()); }); break;
    case Kind::IPOCancel: post([this, info] { sigIPOCancel(nullptr, info.get()); }); break;
    case Kind::IPOOrder: failList(sigQryIPOOrder, requestId, why); break;
    default: break;
    }
}

// --- held-order release and cash balances ---

int AdapterVozud_Trade::reqReleaseHoldOrder(const ReleaseHoldOrderReq* req, int requestId)
{
    if (!req) {
        QV_LOG_ERROR(kLog, "--Vozud--receive a null reqReleaseHoldOrder");
        failAccountService(Kind::ReleaseHold, requestId, "receive a null reqReleaseHoldOrder");
        return -1;
    }
    Pending p;
    p.kind = Kind::ReleaseHold;
    p.requestId = requestId;
    p.user = textOf(req->m_userID);
    p.account = textOf(req->m_accountID);
    p.localRef = textOf(req->m_orderLocalRef);
    p.sysRef = textOf(req->m_orderSysRef);
    if (p.account.empty()) {
        QV_LOG_WARN(kLog, "---Vozud---reqReleaseHoldOrder m_accountID can not be null");
        failAccountService(Kind::ReleaseHold, requestId, "reqReleaseHoldOrder m_accountID can not be null", &p);
        return -1;
    }
    if (m_vstatus != READY) {
        QV_LOG_WARN(kLog, "--Vozud--adapter is not readdy ,can't reqReleaseHoldOrder ,AdapterStatus is %d",
                    m_vstatus.load());
        failAccountService(Kind::ReleaseHold, requestId, "adapter is not ready", &p);
        return -1;
    }
    // A release naming no order would reach the server as a request for nothing.
    if (p.localRef.empty() && p.sysRef.empty()) {
        QV_LOG_WARN(kLog, "---Vozud---reqReleaseHoldOrder names neither m_orderSysRef nor m_orderLocalRef");
        failAccountService(Kind::ReleaseHold, requestId, "reqReleaseHoldOrder m_orderSysRef and m_orderLocalRef can not both be null", &p);
        return -1;
    }
    const std::string ip = textOf(req->m_localIPAddress);
    VozudFields f;
    if (!p.sysRef.empty()) {
        f.emplace_back("ip_address", ip);
        f.emplace_back("order_no", p.sysRef);
        if (!p.localRef.empty()) f.emplace_back("reference", p.localRef);
        f.emplace_back("password", textOf(req->m_password));
        f.emplace_back("client_acc_code", p.account);
    } else {
        f.emplace_back("reference", p.localRef);
        f.emplace_back("password", textOf(req->m_password));
        f.emplace_back("client_acc_code", p.account);
        f.emplace_back("ip_address", ip);
    }
    return sendRequest("order_action:ReleaseHold", f, p);
}

int AdapterVozud_Trade::reqSettlementAccount(const SettlementAccountQryReq* req, int requestId)
{
    ++qrySettlementAccNum;
    if (!req) {
        QV_LOG_ERROR(kLog, "--Vozud--receive a null SettlementAccountQryReq");
        failAccountService(Kind::SettlementAcc, requestId, "receive a null SettlementAccountQryReq");
        return -1;
    }
    Pending p;
    p.kind = Kind::SettlementAcc;
    p.requestId = requestId;
    p.user = textOf(req->m_userID);
    p.account = textOf(req->m_accountID);
    if (p.account.empty()) {
        QV_LOG_WARN(kLog, "---Vozud---reqSettlementAccount m_accountID can not be null");
        failAccountService(Kind::SettlementAcc, requestId, "reqSettlementAccount m_accountID can not be null", &p);
        return -1;
    }
    if (m_vstatus != READY) {
        QV_LOG_WARN(kLog, "--Vozud--adapter is not readdy ,can't reqSettlementAccount ,AdapterStatus is %d",
                    m_vstatus.load());
        failAccountService(Kind::SettlementAcc, requestId, "adapter is not ready", &p);
        return -1;
    }
    return sendRequest("client_cash_bal", {{"client_acc_code", p.account}}, p);
}

void AdapterVozud_Trade::cashBalancePackage(const pugi::xml_node& root, const std::string& msgnum)
{
    Pending p;
    if (!takePending(msgnum, [](const Pending& q) { return q.kind == Kind::SettlementAcc; }, p)) {
        QV_LOG_WARN(kLog, "--Vozud--client_cash_bal_response %s answers no query", msgnum.c_str());
        return;
    }
    // The rows hold what the server sent: balances, not who asked.
    std::vector<SettlementAccountQryRsp> rows;
    VozudClient::getclient_cash_bal_response(root, rows);
    answerList(sigQrySettlementAccount, std::move(rows), p.requestId);
}

// --- passwords and authentication ---

int AdapterVozud_Trade::reqChangePassword(const ChangePasswordReq* req, int requestId)
{
    if (!req) {
        QV_LOG_ERROR(kLog, "--Vozud--receive a null reqChangePassword");
        return -1;
    }
    if (m_vstatus != READY) {
        QV_LOG_WARN(kLog, "--Vozud--adapter is not readdy ,can't reqChangePassword ,AdapterStatus is %d",
                    m_vstatus.load());
        failAccountService(Kind::ChangePwd, requestId, "adapter is not ready");
        return -1;
    }
    Pending p;
    p.kind = Kind::ChangePwd;
    p.requestId = requestId;
    p.user = textOf(req->m_userID);
    p.account = textOf(req->m_accountID);
    if (p.user.empty()) {
        QV_LOG_WARN(kLog, "--Vozud--%s", "m_userID can not be null");
        failAccountService(Kind::ChangePwd, requestId, "m_userID can not be null");
        return 0;
    }
    return sendRequest("chg_pwd",
                       {{"client_acc_code", p.user},
                        {"new_pwd", textOf(req->m_passwordNew)},
                        {"type", "INTERNET"},
                        {"old_pwd", textOf(req->m_passwordOld)}},
                       p);
}

int AdapterVozud_Trade::reqSetPassword(const ChangePasswordReq* req, int requestId)
{
    if (!req) {
        QV_LOG_ERROR(kLog, "--Vozud--receive a null reqSetPassword");
        return -1;
    }
    if (m_vstatus != READY) {
        QV_LOG_WARN(kLog, "--Vozud--adapter is not readdy ,can't reqSetPassword ,AdapterStatus is %d", m_vstatus.load());
        failAccountService(Kind::SetPwd, requestId, "adapter is not ready");
        return -1;
    }
    Pending p;
    p.kind = Kind::SetPwd;
    p.requestId = requestId;
    p.user = textOf(req->m_userID);
    p.account = textOf(req->m_accountID);
    if (p.user.empty()) {
        QV_LOG_WARN(kLog, "--Vozud--%s", "m_userID can not be null");
        failAccountService(Kind::SetPwd, requestId, "m_userID can not be null");
        return 0;
    }
    return sendRequest("set_internet_pwd", {{"client_acc_code", p.user}, {"pwd", textOf(req->m_passwordNew)}}, p);
}

int AdapterVozud_Trade::reqAuthenticate(const AuthenticateReq* req, int requestId)
{
    ++authenticateNum;
    if (!req) {
        QV_LOG_ERROR(kLog, "--Vozud--receive a null reqAuthenticate");
        failAccountService(Kind::Authenticate, requestId, "receive a null reqAuthenticate");
        return -1;
    }
    if (m_vstatus != READY) {
        QV_LOG_WARN(kLog, "--Vozud--adapter is not readdy ,can't reqAuthenticate ,AdapterStatus is %d",
                    m_vstatus.load());
        failAccountService(Kind::Authenticate, requestId, "adapter is not ready");
        return -1;
    }
    if (textOf(req->m_accountID).empty()) {
        QV_LOG_WARN(kLog, "---Vozud---reqAuthenticate m_accountID can not bu null");
        failAccountService(Kind::Authenticate, requestId, "reqAuthenticate m_accountID can not bu null");
        return -1;
    }
    if (textOf(req->m_password).empty()) {
        QV_LOG_WARN(kLog, "---Vozud---reqAuthenticate m_password can not bu null");
        failAccountService(Kind::Authenticate, requestId, "reqAuthenticate m_password can not bu null");
        return -1;
    }
    Pending p;
    p.kind = Kind::Authenticate;
    p.requestId = requestId;
    p.user = textOf(req->m_userID);
    p.account = textOf(req->m_accountID);
    return sendRequest("client_auth",
                       {{"type", "INTERNET"},
                        {"client_acc_code", p.account},
                        {"log_login_remark", "Velmo"},
                        {"pwd", textOf(req->m_password)},
                        {"master_user", "Y"},
                        {"ip_address", textOf(req->m_ipAddress)},
                        {"log_login", "Y"},
                        {"require_trading_group", "N"},
                        {"require_price_entitlement", "N"},
                        {"acc_type", textOf(req->m_accType)}},
                       p);
}

void AdapterVozud_Trade::client_auth_response(const pugi::xml_node& root, const std::string& msgnum)
{
    Pending p;
    if (!takePending(msgnum, [](const Pending& q) { return q.kind == Kind::Authenticate; }, p)) {
        QV_LOG_WARN(kLog, "--Vozud--client_auth_response %s answers no authentication", msgnum.c_str());
        return;
    }
    // The record holds what the server sent (account and last login), nothing of the request.
    auto rsp = zeroed<AuthenticateRsp>();
    VozudClient::getclient_auth_response(root, *rsp);
    auto info = rspInfo(p.requestId, 0, "");
    post([this, rsp, info] { sigAuthenticate(rsp.get(), info.get()); });
}

// --- fund transfer ---

int AdapterVozud_Trade::reqFundTransfer(const FundTransferReq* req, int requestId)
{
    if (!req) {
        QV_LOG_ERROR(kLog, "--Vozud--receive a null reqFundTransfer");
        return -1;
    }
    if (m_vstatus != READY) {
        QV_LOG_WARN(kLog, "--Vozud--adapter is not readdy ,can't reqFundTransfer ,AdapterStatus is %d",
                    m_vstatus.load());
        failAccountService(Kind::FundTransfer, requestId, "adapter is not ready");
        return -1;
    }
    Pending p;
    p.kind = Kind::FundTransfer;
    p.requestId = requestId;
    p.user = textOf(req->m_userID);
    p.account = textOf(req->m_accountID);
    p.dir = static_cast<int>(req->m_dir);
    if (p.account.empty()) {
        QV_LOG_WARN(kLog, "--Vozud--%s", "m_accountID can not be null");
        failAccountService(Kind::FundTransfer, requestId, "m_accountID can not be null");
        return -1;
    }
    // Neither a deposit nor a withdrawal: the caller still gets its one answer.
    if (p.dir != 1 && p.dir != 2) {
        const std::string why = "m_dir must be 1 (in) or 2 (out), not " + std::to_string(p.dir);
        QV_LOG_WARN(kLog, "--Vozud--%s", why.c_str());
        failAccountService(Kind::FundTransfer, requestId, why);
        return -1;
    }
    const std::string ccy = toName(req->m_currency);
    const std::string amount = fixed6(req->m_amount);
    if (p.dir == 1)
        return sendRequest("cash_in",
                           {{"password", textOf(req->m_password)},
                            {"client_acc_code", p.account},
                            {"ccy", ccy},
                            {"remark", textOf(req->m_text)},
                            {"amount", amount}},
                           p);
    const std::string bank = bankCode(req->m_bankID);
    // The server cannot route a withdrawal to a bank it has no code for.
    if (bank.empty()) {
        const std::string why = "m_bankID " + std::to_string(req->m_bankID) + " has no bank code";
        QV_LOG_WARN(kLog, "--Vozud--%s", why.c_str());
        failAccountService(Kind::FundTransfer, requestId, why);
        return -1;
    }
    return sendRequest("cash_out",
                       {{"password", textOf(req->m_password)},
                        {"client_acc_code", p.account},
                        {"ccy", ccy},
                        {"bank_acc", textOf(req->m_bankAccountID)},
                        {"remark", textOf(req->m_text)},
                        {"amount", amount},
                        {"bank_code", bank}},
                       p);
}

// --- new issues ---

int AdapterVozud_Trade::reqQryIPOList(const IPOListQryReq* req, int requestId)
{
    ++qryIPOListNum;
    if (!req) {
        QV_LOG_ERROR(kLog, "--Vozud--receive a null reqQryIPOsList");
        failAccountService(Kind::IPOList, requestId, "--Vozud--receive a null reqQryIPOsList");
        return -1;
    }
    if (m_vstatus != READY) {
        QV_LOG_WARN(kLog, "--Vozud--iVozud adapter is not readdy ,can't reqQryIPOsList ,AdapterStatus is %d",
                    m_vstatus.load());
        failAccountService(Kind::IPOList, requestId, "adapter is not ready");
        return -1;
    }
    if (req->m_exchange != Exchange::HKEX) {
        const std::string why = "exchangid error, " + std::to_string(static_cast<int>(req->m_exchange));
        QV_LOG_WARN(kLog, "--Vozud--%s", why.c_str());
        failAccountService(Kind::IPOList, requestId, why);
        return 0;
    }
    const int d = req->m_closeDate, t = req->m_closeTime;
    char closeTime[64];
    std::snprintf(closeTime, sizeof closeTime, "%04d-%02d-%02d %02d:%02d:%02d", d / 10000, d / 100 % 100, d % 100,
                  t / 10000, t / 100 % 100, t % 100);
    Pending p;
    p.kind = Kind::IPOList;
    p.requestId = requestId;
    p.user = textOf(req->m_userID);
    p.account = textOf(req->m_accountID);
    return sendRequest("ipo_master", {{"close_time", closeTime}}, p);
}

int AdapterVozud_Trade::reqIPOApply(const IPOApplyReq* req, int requestId)
{
    if (!req) {
        QV_LOG_ERROR(kLog, "--Vozud--receive a null reqIPOsApply");
        return -1;
    }
    if (m_vstatus != READY) {
        QV_LOG_WARN(kLog, "--Vozud--adapter is not readdy ,can't reqIPOsApply ,AdapterStatus is %d", m_vstatus.load());
        failAccountService(Kind::IPOApply, requestId, "adapter is not ready");
        return -1;
    }
    if (req->m_instrumentKey.m_exchangeID != Exchange::HKEX) {
        const std::string why = "exchangid error, " + std::to_string(static_cast<int>(req->m_instrumentKey.m_exchangeID));
        QV_LOG_WARN(kLog, "--Vozud--%s", why.c_str());
        failAccountService(Kind::IPOApply, requestId, why);
        return 0;
    }
    Pending p;
    p.kind = Kind::IPOApply;
    p.requestId = requestId;
    p.user = textOf(req->m_userID);
    p.account = textOf(req->m_accountID);
    p.instrument = req->m_instrumentKey;
    return sendRequest("ipo_add",
                       {{"product_code", textOf(req->m_instrumentKey.m_instrumentID)},
                        {"client_acc_code", p.account},
                        {"exchange_code", "HKEX"},
                        {"qty", std::to_string(req->m_volume)},
                        {"loan_ratio", fixed6(req->m_marginRatio)}},
                       p);
}

int AdapterVozud_Trade::reqIPOCancel(const IPOCancel* req, int requestId)
{
    if (!req) {
        QV_LOG_ERROR(kLog, "--Vozud--receive a null reqIPOsCancel");
        return -1;
    }
    if (m_vstatus != READY) {
        QV_LOG_WARN(kLog, "--Vozud--adapter is not readdy ,can't reqIPOsCancel ,AdapterStatus is %d", m_vstatus.load());
        failAccountService(Kind::IPOCancel, requestId, "adapter is not ready");
        return -1;
    }
    if (req->m_instrumentKey.m_exchangeID != Exchange::HKEX) {
        const std::string why = "exchangid error, " + std::to_string(static_cast<int>(req->m_instrumentKey.m_exchangeID));
        QV_LOG_WARN(kLog, "--Vozud--%s", why.c_str());
        failAccountService(Kind::IPOCancel, requestId, why);
        return 0;
    }
    Pending p;
    p.kind = Kind::IPOCancel;
    p.requestId = requestId;
    p.user = textOf(req->m_userID);
    p.account = textOf(req->m_accountID);
    p.instrument = req->m_instrumentKey;
    return sendRequest("ipo_cancel",
                       {{"product_code", textOf(req->m_instrumentKey.m_instrumentID)},
                        {"client_acc_code", p.account},
                        {"exchange_code", "HKEX"}},
                       p);
}

int AdapterVozud_Trade::reqQryIPOOrder(const IPOOrderQryReq* req, int requestId)
{
    ++qryIPOOrderNum;
    if (!req) {
        QV_LOG_ERROR(kLog, "--Vozud--receive a null reqQryIPOsOrder");
        return -1;
    }
    if (m_vstatus != READY) {
        QV_LOG_WARN(kLog, "--Vozud--adapter is not readdy ,can't reqQryIPOsOrder ,AdapterStatus is %d",
                    m_vstatus.load());
        failAccountService(Kind::IPOOrder, requestId, "adapter is not ready");
        return -1;
    }
    Pending p;
    p.kind = Kind::IPOOrder;
    p.requestId = requestId;
    p.user = textOf(req->m_userID);
    p.account = textOf(req->m_accountID);
    return sendRequest("ipo_enq", {{"client_acc_code", p.account}}, p);
}

void AdapterVozud_Trade::ipo_master_response(const pugi::xml_node& root, const std::string& msgnum)
{
    Pending p;
    if (!takePending(msgnum, [](const Pending& q) { return q.kind == Kind::IPOList; }, p)) {
        QV_LOG_WARN(kLog, "--Vozud--ipo_master_response %s answers no query", msgnum.c_str());
        return;
    }
    std::vector<IPOListQryRsp> rows;
    VozudClient::getipo_master_response(root, rows);
    answerList(sigQryIPOList, std::move(rows), p.requestId);
}

void AdapterVozud_Trade::ipo_enq_response(const pugi::xml_node& root, const std::string& msgnum)
{
    Pending p;
    if (!takePending(msgnum, [](const Pending& q) { return q.kind == Kind::IPOOrder; }, p)) {
        QV_LOG_WARN(kLog, "--Vozud--ipo_enq_response %s answers no query", msgnum.c_str());
        return;
    }
    std::vector<IPOOrderQryRsp> rows;
    VozudClient::getipo_enq_response(root, rows);
    answerList(sigQryIPOOrder, std::move(rows), p.requestId);
}

// --- the status answers ---

void AdapterVozud_Trade::accountServicePackage(const Pending& p, const std::string& status, const std::string& error)
{
    const bool ok = status == "0";
    auto info = rspInfo(p.requestId, ok ? 0 : -1, ok ? std::string() : error);
    switch (p.kind) {
    case Kind::ReleaseHold: {
        auto r = zeroed<ReleaseHoldOrderRsp>();
        setText(r->m_userID, p.user);
        setText(r->m_accountID, p.account);
        setText(r->m_orderLocalRef, p.localRef);
        setText(r->m_orderSysRef, p.sysRef);
        post([this, r, info] { sigReleaseHoldOrder(r.get(), info.get(), true); });
        return;
    }
    case Kind::ChangePwd:
    case Kind::SetPwd:
    case Kind::Authenticate: {
        const bool change = p.kind == Kind::ChangePwd, set = p.kind == Kind::SetPwd;
        const std::string text = ok ? (change ? "Vozud ChangePasswordPackage sussess"
                                       : set  ? "Vozud SetPasswordPackage"
                                              : "Vozud Authenticate success")
                                    : formatted(change ? "--Vozud--ChangePasswordPackage fail[%s]"
                                                : set  ? "--Vozud--SetPasswordPackage ffail[%s]"
                                                       : "--Vozud--Authenticate falil[%s]",
                                                error);
        if (!ok) QV_LOG_ERROR(kLog, "%s", text.c_str());
        setText(info->m_errorMsg, text);
        if (p.kind == Kind::Authenticate) {
            auto r = zeroed<AuthenticateRsp>();
            setText(r->m_userID, p.user);
            setText(r->m_accountID, p.account);
            post([this, r, info] { sigAuthenticate(r.get(), info.get()); });
            return;
        }
        auto r = zeroed<ChangePasswordRsp>();
        setText(r->m_userID, p.user);
        setText(r->m_accountID, p.account);
        post([this, r, info, change] {
            if (change) sigChangePassword(r.get(), info.get());
            else sigSetPassword(r.get(), info.get());
        });
        return;
    }
    case Kind::FundTransfer: {
        const std::string text = ok ? formatted("Vozud[%s]success", directionText(p.dir))
                                    : formatted("--Vozud--[%s]fail[%s]", directionText(p.dir), error);
        if (!ok) QV_LOG_ERROR(kLog, "%s", text.c_str());
        setText(info->m_errorMsg, text);
        auto r = zeroed<FundTransferRsp>();
        setText(r->m_userID, p.user);
        setText(r->m_accountID, p.account);
        post([this, r, info] { sigFundTransfer(r.get(), info.get()); });
        return;
    }
    case Kind::IPOApply: {
        auto r = zeroed<IPOApplyRsp>();
        setText(r->m_accountID, p.account);
        r->m_instrumentKey = p.instrument;
        post([this, r, info] { sigIPOApply(r.get(), info.get()); });
        return;
    }
    case Kind::IPOCancel: {
        auto r = zeroed<IPOCancel>();
        post([this, r, info] { sigIPOCancel(r.get(), info.get()); });
        return;
    }
    // A query refused by the server (a success waits for its rows).
    case Kind::IPOList: failList(sigQryIPOList, p.requestId, error); return;
    case Kind::IPOOrder: failList(sigQryIPOOrder, p.requestId, error); return;
    case Kind::SettlementAcc: failAccountService(Kind::SettlementAcc, p.requestId, error, &p); return;
    default: return;
    }
}

} // namespace Adapter
} // namespace Base
} // namespace QV
