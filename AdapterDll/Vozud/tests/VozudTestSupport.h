#pragma once
// The adapter against the loopback Vozud server: settings, and a recorder that turns every
// answer and report into a short line.
#include "AdapterVozud_Trade.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Testing/VozudServer.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace vozud_test {

using namespace QV::Base::Adapter;

inline AdapterParams paramsFor(const QV::Testing::VozudServer& server, const std::string& account = "C1001")
{
    AdapterParams p;
    p.m_adapterID = "vozud";
    p.m_name = "VOZUD01";
    p.m_tradeAddrs = server.tradeAddrs();
    p.m_userID = "vozud01";
    p.m_passwordT = "vz-Secret-77";
    p.m_investorID = account;
    p.m_brokerID = "VZ";
    p.m_sessionCount = 1;
    p.m_syncTimeout = 30;
    return p;
}

inline VozudTiming fastTiming()
{
    VozudTiming t;
    t.reconnectDelay = std::chrono::milliseconds(20);
    return t;
}

template <class R>
R zeroed()
{
    R r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    return r;
}

inline std::string last(bool isLast)
{
    return isLast ? " last" : "";
}

class Recorder {
public:
    void connect(TradeAdapter& a)
    {
        a.sigConnected.connect([this](const std::string&, const std::string&) { add("connected"); });
        a.sigDisconnected.connect(
            [this](const std::string&, const std::string&, int code) { add("disconnected " + std::to_string(code)); });
        a.sigUserLogin.connect([this](const UserLoginRsp* r, const RspInfo* i) {
            add("login " + std::to_string(i->m_errorID) + " " + i->m_errorMsg + (r ? " " + textOf(r->m_accountID) : ""));
        });
        a.sigOrderInsert.connect([this](const OrderInsert* r, const RspInfo* i) {
            add("insert " + std::to_string(i->m_requestID) + " " + std::to_string(i->m_errorID) + " " + i->m_errorMsg +
                (r ? " ref=" + textOf(r->m_orderLocalRef) : " null"));
        });
        a.sigOrderUpdate.connect([this](const OrderUpdate* r, const RspInfo* i) {
            add("update " + std::to_string(i->m_requestID) + " " + std::to_string(i->m_errorID) + " " + i->m_errorMsg +
                (r ? "" : " null"));
        });
        a.sigOrderCancel.connect([this](const OrderCancel* r, const RspInfo* i) {
            add("cancel " + std::to_string(i->m_requestID) + " " + std::to_string(i->m_errorID) + " " + i->m_errorMsg +
                (r ? "" : " null"));
        });
        a.sigOrderRtn.connect([this](const OrderRtn* r) {
            add("order " + textOf(r->m_orderInsert.m_orderLocalRef) + " " + textOf(r->m_orderInsert.m_orderSysRef) +
                " status=" + std::to_string(static_cast<int>(r->m_status)) + " traded=" +
                std::to_string(r->m_tradeVolume) + " remain=" + std::to_string(r->m_remainVolume) +
                (r->m_statusInfo[0] ? std::string(" info=") + r->m_statusInfo : ""));
        });
        a.sigTradeRtn.connect([this](const TradeRtn* t) {
            add("trade " + textOf(t->m_tradeID) + " " + textOf(t->m_orderInsert.m_orderLocalRef) + " qty=" +
                std::to_string(t->m_tradeVolume));
        });
        a.sigQryOrder.connect([this](const OrderQryRsp* r, const RspInfo* i, bool isLast) {
            add("qryOrder " + std::to_string(i->m_requestID) + " " + std::to_string(i->m_errorID) + " " +
                (r ? textOf(r->m_orderRtn.m_orderInsert.m_orderSysRef) : std::string("null")) + last(isLast));
        });
        a.sigQryTrade.connect([this](const TradeQryRsp* r, const RspInfo* i, bool isLast) {
            add("qryTrade " + std::to_string(i->m_requestID) + " " + std::to_string(i->m_errorID) + " " +
                (r ? textOf(r->m_tradeRtn.m_tradeID) + "/" + textOf(r->m_tradeRtn.m_orderInsert.m_orderSysRef)
                   : std::string("null")) +
                last(isLast));
        });
        a.sigQryPosition.connect([this](const PositionQryRsp* r, const RspInfo* i, bool isLast) {
            add("qryPosition " + std::to_string(i->m_requestID) + " " + std::to_string(i->m_errorID) + " " +
                (r ? textOf(r->m_positionStatics.m_instrumentKey.m_instrumentID) + "=" +
                         std::to_string(r->m_positionStatics.m_position)
                   : std::string("null")) +
                last(isLast));
        });
        a.sigQryTradingAccount.connect([this](const AccountQryRsp* r, const RspInfo* i, bool isLast) {
            if (r) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_accounts.push_back(*r);
            }
            add("qryAccount " + std::to_string(i->m_requestID) + " " + std::to_string(i->m_errorID) + " " +
                (r ? std::string(toName(r->m_accountInfo.m_currency)) : std::string("null")) + last(isLast));
        });
        a.sigQryTransferSerial.connect([this](const TransferSerialRsp* r, const RspInfo* i, bool isLast) {
            add("cashIO " + std::to_string(i->m_requestID) + " " + std::to_string(i->m_errorID) + " " +
                (r ? textOf(r->m_fundTransferSerialID) + "=" + std::to_string(static_cast<long>(r->m_amount))
                   : std::string("null")) +
                last(isLast) + (i->m_errorMsg[0] ? std::string(" ") + i->m_errorMsg : ""));
        });
        a.sigQryTransferInstrument.connect([this](const TransferInstrumentRsp* r, const RspInfo* i, bool isLast) {
            add("productIO " + std::to_string(i->m_requestID) + " " + std::to_string(i->m_errorID) + " " +
                (r ? textOf(r->m_instrumentKey.m_instrumentID) + "=" + std::to_string(r->m_volume)
                   : std::string("null")) +
                last(isLast) + (i->m_errorMsg[0] ? std::string(" ") + i->m_errorMsg : ""));
        });
    }

    // The account services: one line per answer, "<kind> <requestId> <errorID> <text>[ record][ last]";
    // a record of balances, authentication or new-issue application begins "<user>|<account>".
    void connectAccountServices(TradeAdapter& a)
    {
        auto head = [](const char* kind, const RspInfo* i) {
            return std::string(kind) + " " + std::to_string(i->m_requestID) + " " + std::to_string(i->m_errorID) + " " +
                   i->m_errorMsg;
        };
        a.sigReleaseHoldOrder.connect([this, head](const ReleaseHoldOrderRsp* r, const RspInfo* i, bool isLast) {
            add(head("release", i) + (r ? " " + textOf(r->m_accountID) + "/" + textOf(r->m_orderSysRef) : " null") +
                last(isLast));
        });
        a.sigQrySettlementAccount.connect([this, head](const SettlementAccountQryRsp* r, const RspInfo* i, bool isLast) {
            add(head("balance", i) +
                (r ? " " + textOf(r->m_userID) + "|" + textOf(r->m_accountID) + ":" + toName(r->m_currency) + "=" +
                         std::to_string(static_cast<long>(r->m_t0Amount))
                   : " null") +
                last(isLast));
        });
        a.sigChangePassword.connect([this, head](const ChangePasswordRsp* r, const RspInfo* i) {
            add(head("chgPwd", i) + (r ? " " + textOf(r->m_userID) : " null"));
        });
        a.sigSetPassword.connect([this, head](const ChangePasswordRsp* r, const RspInfo* i) {
            add(head("setPwd", i) + (r ? " " + textOf(r->m_userID) : " null"));
        });
        a.sigAuthenticate.connect([this, head](const AuthenticateRsp* r, const RspInfo* i) {
            add(head("auth", i) + (r ? " " + textOf(r->m_userID) + "|" + textOf(r->m_accountID) + " " +
                                           std::to_string(r->m_lastLoginDate) + " " +
                                           std::to_string(r->m_lastLoginTime)
                                     : " null"));
        });
        a.sigFundTransfer.connect([this, head](const FundTransferRsp* r, const RspInfo* i) {
            add(head("transfer", i) + (r ? " " + textOf(r->m_accountID) : " null"));
        });
        a.sigQryIPOList.connect([this, head](const IPOListQryRsp* r, const RspInfo* i, bool isLast) {
            add(head("ipoList", i) +
                (r ? " " + textOf(r->m_instrumentKey.m_instrumentID) + " " + std::to_string(r->m_minPrice) + "-" +
                         std::to_string(r->m_maxPrice) + " qty" + std::to_string(r->m_countListSize)
                   : " null") +
                last(isLast));
        });
        a.sigIPOApply.connect([this, head](const IPOApplyRsp* r, const RspInfo* i) {
            add(head("ipoApply", i) + (r ? " " + textOf(r->m_userID) + "|" + textOf(r->m_accountID) + "/" +
                                               textOf(r->m_instrumentKey.m_instrumentID)
                                         : " null"));
        });
        a.sigIPOCancel.connect([this, head](const IPOCancel* r, const RspInfo* i) {
            add(head("ipoCancel", i) + (r ? " record" : " null"));
        });
        a.sigQryIPOOrder.connect([this, head](const IPOOrderQryRsp* r, const RspInfo* i, bool isLast) {
            add(head("ipoOrder", i) +
                (r ? " " + textOf(r->m_instrumentKey.m_instrumentID) + "=" + std::to_string(r->m_volume) : " null") +
                last(isLast));
        });
    }

    // Waits up to 20 s for a line that begins with `prefix`, takes it and every line before.
    std::string take(const std::string& prefix)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        std::string found;
        m_cv.wait_for(lock, std::chrono::seconds(20), [&] {
            for (std::size_t i = m_next; i < m_lines.size(); ++i)
                if (m_lines[i].compare(0, prefix.size(), prefix) == 0) {
                    found = m_lines[i];
                    m_next = i + 1;
                    return true;
                }
            return false;
        });
        return found;
    }
    // Waits until `n` lines begin with `prefix` (since the start) and gives them.
    std::vector<std::string> all(const std::string& prefix, std::size_t n)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        std::vector<std::string> out;
        m_cv.wait_for(lock, std::chrono::seconds(20), [&] {
            out.clear();
            for (const auto& l : m_lines)
                if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
            return out.size() >= n;
        });
        return out;
    }
    std::size_t count(const std::string& prefix)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<std::size_t>(std::count_if(m_lines.begin(), m_lines.end(), [&](const std::string& l) {
            return l.compare(0, prefix.size(), prefix) == 0;
        }));
    }
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

    std::vector<AccountQryRsp> accounts()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_accounts;
    }

private:
    void add(const std::string& line)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(line);
        }
        m_cv.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::string> m_lines;
    std::size_t m_next = 0;
    std::vector<AccountQryRsp> m_accounts;
};

} // namespace vozud_test
