#pragma once

// One link of the Apex adapter to the Apex system through the FixApi kit: connect, log the
// customer in, read the shareholder accounts, subscribe the pushes (the query session only),
// and the requests of queries, order entries and cancels. Each request takes a request handle
// of its own and gives it back when its answer has been read, so requests of several threads
// may run on one session at once. A session is built and started by its adapter's start and
// closed by its stop; between the two its state only is read.

#include "APEXQCodes.h"

#include <QV/Base/Adapter/AdapterParams.h>
#include <QV/Base/Adapter/TradeRecords.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

class APEXQSession {
public:
    // The settings of the session's adapter (kept by reference: the adapter outlives it).
    explicit APEXQSession(const AdapterParams& params);
    ~APEXQSession();
    APEXQSession(const APEXQSession&) = delete;
    APEXQSession& operator=(const APEXQSession&) = delete;

    // The adapter's start (one thread): connect and log in; 1 when logged in and the
    // shareholder accounts were read, -1 otherwise.
    int start();
    int login();
    int getSecuidID();
    // The three push subscriptions of the customer: 0 when all were taken, -1 otherwise.
    int subscribeRtn();
    // Any thread, once: closes the link (requests waiting on it fail).
    void close();

    long connHandle() const { return m_connHandle.load(); }
    const std::string& shHolder() const { return m_shHolder; }
    const std::string& szHolder() const { return m_szHolder; }
    const std::string& investorID() const { return m_params.m_investorID; }

    // Queries (any thread). The single pages append to `list`; the paging loops fill it with
    // every page or answer the first failure (the list then holds nothing useful).
    RspInfo qryNAV(std::vector<AccountQryRsp>& list);
    RspInfo qryPosition(PositionQryReq& req, int& count, std::vector<PositionQryRsp>& list, std::string& posiStr);
    RspInfo qryOrder(OrderQryReq& req, int& count, std::vector<OrderQryRsp>& list, std::string& posiStr);
    RspInfo qryTrade(TradeQryReq& req, int& count, std::vector<TradeQryRsp>& list, std::string& posiStr);
    RspInfo qryAllPosition(PositionQryReq& req, std::vector<PositionQryRsp>& list);
    RspInfo qryAllOrder(OrderQryReq& req, std::vector<OrderQryRsp>& list);
    RspInfo qryAllTrade(TradeQryReq& req, std::vector<TradeQryRsp>& list);

    // Order entry (any thread). Fills the order's m_orderSysRef, m_userID and m_accountID; for a
    // Shanghai reverse repo sends a tenth of m_volume and leaves it so (`divided` true).
    // `accepted` runs with Apex's order number once Apex took the order, before the answer (0
    // when the answer carried none). An entry that went out without a whole answer answers
    // kOutcomeUnknown with `unknown` true: the order may have been booked.
    RspInfo insertOrder(OrderInsert& order, const std::function<void(long)>& accepted, bool* divided = nullptr,
                        bool* unknown = nullptr);
    // A cancel that went out without a whole answer answers kOutcomeUnknown: the order's report
    // tells whether it was carried out.
    RspInfo cancelOrder(OrderCancel& cancel);

    // The answer code of a request, logged with its text.
    static long checkError(long req);
    // An error answer from a request's answer (a code of 0 or above reads as -1).
    static void fillRspInfo(RspInfo& rsp, long req);
    // The kit's encoding of a trade password; empty when the text does not fit its buffer.
    static std::string encodePassword(const std::string& text);
    // "scheme://host:port" (or "host:port") as the kit's "host@port/tcp".
    static std::string kitAddress(const std::string& tradeAddrs);
    // The broker ID's two parts ("a,b"); false (and two empty parts) otherwise.
    static bool brokerParts(const std::string& brokerID, std::string& part1, std::string& part2);

private:
    class Handle;
    bool begin(Handle& h, long function, bool query, RspInfo& rsp) const;
    // The answer arrived with success; otherwise `rsp` holds the error and `refused` tells an
    // answer of Apex from a communication failure.
    bool run(long req, RspInfo& rsp, bool* refused = nullptr) const;
    void fetchSecuidID(long req);
    long fetchOrderID(long req) const;
    template <class Req, class Rsp, class Read>
    RspInfo qryPage(long function, Req& req, int& count, std::vector<Rsp>& list, std::string& posiStr,
                    const char* okLog, const char* okText, const char* dumpName, const APEXQCodes::Titles& titles,
                    Read read, const std::function<void(long)>& extraFields);
    template <class Req, class Rsp>
    RspInfo qryAll(Req& req, std::vector<Rsp>& list,
                   RspInfo (APEXQSession::*page)(Req&, int&, std::vector<Rsp>&, std::string&), const char* okText);

    const AdapterParams& m_params;
    std::atomic<long> m_connHandle{0};
    std::atomic<bool> m_initialized{false};
    long m_subscribeResult = 0;
    std::string m_shHolder, m_szHolder;
    std::string m_encodedPassword; // secret
};

} // namespace Adapter
} // namespace Base
} // namespace QV
