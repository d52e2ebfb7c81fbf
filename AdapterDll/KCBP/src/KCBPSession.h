#pragma once

#include <QV/Base/Adapter/AdapterParams.h>
#include <QV/Base/Adapter/TradeRecords.h>
#include <QV/sdk/kcbp/KCBPCli.h>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// The adapter's map from an order's local reference to its KCBP order number, shared by all
// sessions of one adapter so a cancel finds an order entered on any of them. Any thread.
class KCBPRefMap {
public:
    // Takes a local reference for a new order: false when an order already holds it. An empty
    // reference takes nothing and is always free.
    bool reserve(const std::string& localRef);
    void put(const std::string& localRef, const std::string& orderNo);
    // False also while the order's number is not known yet.
    bool get(const std::string& localRef, std::string& orderNo) const;
    // An order number that one of the adapter's orders holds.
    bool knows(const std::string& orderNo) const;
    // Gives an order number found on the book to the order of `localRef`: false when another
    // order of the adapter holds it already.
    bool claim(const std::string& localRef, const std::string& orderNo);

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_refs;
    std::set<std::string> m_numbers;
};

// One connection to the KCBP middleware and the login of one fund account. Every operation
// is synchronous and holds the session lock for the whole call: any thread, one at a time.
// The session keeps its own copy of its adapter's settings, so two adapters in one host never
// share an account. Calling order: construct, start, login, requests, stop.
class KCBPSession {
public:
    KCBPSession(const AdapterParams& params, std::shared_ptr<KCBPRefMap> refs);
    ~KCBPSession();
    KCBPSession(const KCBPSession&) = delete;
    KCBPSession& operator=(const KCBPSession&) = delete;

    // 0 connected, -1 failed (the handle is then released).
    int start();
    // Disconnects and releases the handle; 0.
    int stop();
    RspInfo login();

    // On success the KCBP order number is written into `req`'s m_orderSysRef. A failure after
    // the request was written whose answer never came whole (lost, cut, late, without status
    // or order number) sets `outcomeUnknown`: the order may well be on the book.
    RspInfo reqOrderInsert(OrderInsert* req, bool& outcomeUnknown);
    RspInfo reqOrderInsert(OrderInsert* req);
    // An empty m_orderSysID is looked up by the local reference (and written back).
    RspInfo reqOrderCancel(OrderCancel* req);
    RspInfo reqQryTradingAccount(const AccountQryReq* req, std::list<AccountQryRsp>& rows);
    RspInfo qryOrderToday(const OrderQryReq* req, std::list<OrderQryRsp>& rows, double& matchAmount);
    RspInfo qryOrderHis(const OrderQryReq* req, std::list<OrderQryRsp>& rows);
    RspInfo qryTradeToday(const TradeQryReq* req, std::list<TradeQryRsp>& rows);
    RspInfo qryTradeHis(const TradeQryReq* req, std::list<TradeQryRsp>& rows);
    RspInfo reqQryPosition(const PositionQryReq* req, std::list<PositionQryRsp>& rows);

    // The client's answer time-out in seconds (10 unless a test sets it before start).
    void setTimeoutSeconds(int seconds) { m_timeoutSec = seconds; }
    int state() const;
    std::string fundAccount() const;
    std::string shareholderAccount(bool shanghai) const;
    std::string customerID() const;
    const tagKCBPConnectOption& connectOption() const { return m_option; }

    // Network results of the client: the link is broken.
    static bool isNetworkError(int code);

private:
    RspInfo AddKCBPBasicInfo(const char* funcid, const char* custid);
    RspInfo RunKCBP(const char* funcid);
    RspInfo CheckKCBPError();
    std::string EncodeKCBPPassword(const std::string& password, const std::string& key) const;
    std::string EncodeKCBPPassword(const std::string& password) const;
    bool GetKCBPColumn(KCBPCLIHANDLE handle, const char* name, std::string& out) const;
    void setValue(const char* name, const std::string& value);
    // Opens the answer and reads the rows of its data set with `read`; the rows of a call that
    // fails on a row are taken out of the list again. Cursor closed on every path.
    template <class Row>
    RspInfo readRows(const char* op, RspInfo info, std::list<Row>& rows,
                     const std::function<bool(Row&, std::string&, std::string&)>& read);
    template <class Row>
    RspInfo runQuery(const char* op, const char* funcid, const void* req, const std::function<void()>& fields,
                     std::list<Row>& rows, const std::function<bool(Row&, std::string&, std::string&)>& read);
    void setQueryFields(bool history, bool withOrderNo, int startDay, int endDay, const char* orderNo,
                        const char* posiStr, int rowCount);

    mutable std::recursive_mutex m_lock;
    KCBPCLIHANDLE pKCBPHandle = nullptr;
    tagKCBPConnectOption m_option{};
    AdapterParams m_params;
    std::shared_ptr<KCBPRefMap> m_refs;
    std::string m_host;
    int m_port = 0;
    std::string m_userName;
    std::string m_userPassword; // secret
    std::string m_remark1;      // net address
    std::string m_remark2;      // second net address
    std::string m_pwdLogin;     // trade password encoded with the login key (secret)
    std::string m_pwdCust;      // trade password encoded with the customer key (secret)
    std::string m_fundAccount;  // padded at login
    std::string m_branch;
    std::string m_shAccount;
    std::string m_szAccount;
    int m_state = 0;
    std::string m_custid;
    int m_timeoutSec = 10;
    bool m_rowTexts = false; // the rows being read are logged: their texts are wanted
    bool m_statusRead = false; // the last RunKCBP read the answer's status row
};

} // namespace Adapter
} // namespace Base
} // namespace QV
