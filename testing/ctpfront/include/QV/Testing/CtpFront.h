#pragma once

// A loopback CTP front pair for the CTP adapters' tests: a trader front and a market-data
// front that speak the stand-in APIs' wire from their own code. The trader front checks the
// login (broker, user, password), confirms settlements, keeps one investor's orders, trades,
// positions and funds, answers orders with order and trade reports, cancels by front, session
// and order reference, answers queries row by row (one empty answer for no rows) and lists
// its instruments; the market-data front logs in, keeps each link's subscriptions and pushes
// depth data and requests for quote. Tests script its misbehaviour. Runs one thread; every
// operation: any thread.

#include <QV/sdk/ctp/ThostFtdcUserApiStruct.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace QV {
namespace Testing {

class CtpFront {
public:
    enum Side { Trade = 0, Md = 1 };

    // A request as it arrived (a login's password blanked).
    struct Request {
        Side side = Trade;
        uint16_t type = 0;
        int32_t requestID = 0;
        std::string body;
    };

    CtpFront();
    ~CtpFront();
    CtpFront(const CtpFront&) = delete;
    CtpFront& operator=(const CtpFront&) = delete;

    // Listens on 127.0.0.1 (port 0: an ephemeral one). False when a port cannot be bound.
    bool start(uint16_t tradePort = 0, uint16_t mdPort = 0);
    void stop();
    uint16_t tradePort() const { return m_tradePort; }
    uint16_t mdPort() const { return m_mdPort; }
    std::string tradeAddress() const;
    std::string mdAddress() const;

    void setCredentials(const std::string& broker, const std::string& user, const std::string& password);
    void setTradingDay(const std::string& day);
    // Logins are answered with this error (0: accepted).
    void refuseLogin(int errorID);
    // Reads everything and answers nothing (for time-outs).
    void setSilent(bool silent);
    // Accepted orders fill completely at once.
    void setAutoFill(bool on);
    // The trade report of a fill goes out before its order report.
    void setTradeBeforeOrder(bool on);
    // The next order entry is refused with this error.
    void rejectNextOrder(int errorID);
    // Rows of queries of this request type carry this error in their response info.
    void setRowError(uint16_t requestType, int errorID);
    // Tells every link the reason and closes it; links connect again by themselves.
    void dropLinks(int reason);

    // Instruments of the instrument query, in order.
    void addInstrument(const CThostFtdcInstrumentField& instrument);
    // count instruments: futures of the four exchanges, options on futures (calls and puts),
    // spot and exchange "INE" futures, in a fixed mix.
    void generateInstruments(int count);

    // Sends a frame as it is to every logged-in link of a side (faults: records missing).
    void sendRaw(Side side, uint16_t type, int32_t requestID, bool last, const CThostFtdcRspInfoField* rsp,
                 const void* record, std::size_t size);
    // Pushes to every market-data link that subscribed the code (any code when all is true).
    void pushDepth(const CThostFtdcDepthMarketDataField& depth, bool all = false);
    // Pushes the records one after another, repeat times, to every market-data link.
    void pushDepthBurst(const std::vector<CThostFtdcDepthMarketDataField>& records, int repeat);
    void pushForQuote(const CThostFtdcForQuoteRspField& forQuote);
    // Pushes depth data for every subscribed code this often (0: never).
    void setDepthInterval(std::chrono::milliseconds interval);

    std::vector<Request> requests() const;
    void clearRequests();
    // Waits until count requests of the type have arrived; false after the time-out.
    bool waitRequests(Side side, uint16_t type, std::size_t count,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Codes subscribed on the market-data links now.
    std::set<std::string> subscribed() const;
    int tradeLinks() const;

private:
    struct Link;
    struct OrderState;

    void run();
    void acceptOn(int listener, Side side);
    bool readFrom(Link& link);
    void handle(Link& link, uint16_t type, int32_t requestID, const unsigned char* record);
    void handleTrade(Link& link, uint16_t type, int32_t requestID, const unsigned char* record);
    void handleMd(Link& link, uint16_t type, int32_t requestID, const std::vector<std::string>& codes);
    void login(Link& link, int32_t requestID, const CThostFtdcReqUserLoginField& req);
    void insertOrder(Link& link, int32_t requestID, const CThostFtdcInputOrderField& in);
    void cancelOrder(Link& link, int32_t requestID, const CThostFtdcInputOrderActionField& in);
    void fill(OrderState& order);
    void sendOrder(const OrderState& order);
    template <typename R>
    void answerRows(Link& link, uint16_t answerType, uint16_t requestType, int32_t requestID, const std::vector<R>& rows);
    void send(Link& link, const std::string& bytes);
    void send(Link& link, uint16_t type, int32_t requestID, bool last, const CThostFtdcRspInfoField* rsp,
              const void* record, std::size_t size);
    void depthTick();
    std::string now() const;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::thread m_thread;
    bool m_running = false;
    int m_wakeRead = -1, m_wakeWrite = -1;
    int m_tradeListener = -1, m_mdListener = -1;
    uint16_t m_tradePort = 0, m_mdPort = 0;
    std::vector<std::unique_ptr<Link>> m_links;

    std::string m_broker = "9999", m_user = "demo", m_password = "secret";
    std::string m_tradingDay = "20240105";
    int m_refuseLogin = 0;
    bool m_silent = false;
    bool m_autoFill = false;
    bool m_tradeBeforeOrder = false;
    int m_rejectNext = 0;
    std::map<uint16_t, int> m_rowErrors;
    int m_nextSession = 0;
    int m_nextSysID = 0;
    int m_nextTradeID = 0;
    std::vector<std::unique_ptr<OrderState>> m_orders;
    std::set<std::pair<int, std::string>> m_refs; // session and order reference of every order
    std::vector<CThostFtdcTradeField> m_trades;
    std::map<std::pair<std::string, char>, CThostFtdcInvestorPositionField> m_positions;
    double m_spent = 0;
    std::vector<CThostFtdcInstrumentField> m_instruments;
    std::vector<Request> m_requests;
    std::chrono::milliseconds m_depthInterval{0};
    std::chrono::steady_clock::time_point m_nextDepth;
    int m_depthSeq = 0;
};

} // namespace Testing
} // namespace QV
