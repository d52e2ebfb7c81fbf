#pragma once

#include <SarvikBLL/Export.h>
#include <SarvikBLL/communication/QuoteDef.h>
#include <SarvikBLL/communication/StockRelateInfo.h>
#include <SarvikBLL/communication/client.h>

#include <boost/signals2/signal.hpp>

class BrokerQuote;

#include <QMap>
#include <QReadWriteLock>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

// What the quote server is told about the terminal and its user; the system layer fills it at
// login.
struct QuoteSessionInfo {
    std::string imei;
    std::string keyCode;
    std::string userId;
    std::string version;
};

// Settings of the broker's own quote feed. The password is kept here only: it is never logged.
struct BrokerQuoteSettings {
    std::string host;
    std::string password = "qzrtk";
    uint16_t port = 8999; // the broker feed's port
};

// The process's one owner of the quote-server link: replaces the transport client on login,
// line switch and reconnect, authenticates as soon as the link is up, turns link events into
// status codes (6 up, -1 lost, 100/101/4 reconnect decisions, 0/-2 authentication) and
// service states, and sends the subscription requests. Never retries by itself. An
// authentication left unanswered for the link timings' authAnswer ends the link (-1).
// Operations: any thread; the slots run on the link's threads and take no lock.
class SARVIKBLL_API CommunicationManager {
public:
    static CommunicationManager& getInstance();

    boost::signals2::signal<void(int)> sigStationState;
    boost::signals2::signal<void(MsgServiceStatus&)> sigServiceStatus;
    boost::signals2::signal<void(Market::QuoteDef::RespPCKLine*)> sigPCKLine;
    boost::signals2::signal<void(Market::QuoteDef::RespOrderOBO*)> sigOrderOBO;
    boost::signals2::signal<void(Market::QuoteDef::RespInitMarket*)> sigInitMarket;
    boost::signals2::signal<void(Market::QuoteDef::RespGetSnapshotList*)> sigSnapshotList;
    boost::signals2::signal<void(Market::QuoteDef::ServerToPCMessage*)> sigServerToPC;
    boost::signals2::signal<void(Market::QuoteDef::RespPreClosePrice*)> sigPreClosePrice;
    boost::signals2::signal<void()> sigBrokerQuoteConnected;
    boost::signals2::signal<void()> sigBrokerQuoteDisconnected;

    void login(const std::string& address);
    void logOut();
    void reConnection(const std::string& address, bool& restarted);
    void reConnection(bool& restarted);
    bool isConnected();
    // The current client; empty before the first login and after logOut.
    std::shared_ptr<NetApi::NetClient::client> getClient();
    void sendAuth();
    // Waits until every replaced or logged-out client has stopped; not from a link's own thread.
    void waitRetired();

    void setSessionInfo(const QuoteSessionInfo& info);
    void setBrokerQuoteSettings(const BrokerQuoteSettings& settings);
    // Set before login: the intervals every new link gets.
    void setLinkTimings(const NetApi::NetClient::LinkTimings& timings);
    // The bridge to the broker's own quote feed, started after each authentication while it
    // is not logged in (when a broker-feed host is set); lives as long as this manager.
    BrokerQuote& brokerQuote();

    // Subscriptions and cancellations (type "3" requests).
    void subSnapshotL1(const Market::Quote::InstrumentKey& key, const StockRelateInfo& related);
    void unsubSnapshotL1(const Market::Quote::InstrumentKey& key, const StockRelateInfo& related);
    void subSnapshotL2(const Market::Quote::InstrumentKey& key, const StockRelateInfo& related, bool greyMarket);
    void unsubSnapshotL2(const Market::Quote::InstrumentKey& key, const StockRelateInfo& related, bool greyMarket);
    void subSnapshot(const Market::Quote::InstrumentKey& key, const StockRelateInfo& related, bool greyMarket);
    void unsubSnapshot(const Market::Quote::InstrumentKey& key, const StockRelateInfo& related, bool greyMarket);
    void subQuote10(const Market::Quote::InstrumentKey& key);
    void unSubQuote10(const Market::Quote::InstrumentKey& key);
    void subTimer(const Market::Quote::InstrumentKey& key, Market::QuoteDef::MarketDataLevelEnum level);
    void unsubTimer(const Market::Quote::InstrumentKey& key, Market::QuoteDef::MarketDataLevelEnum level);
    void subKLine(const Market::Quote::InstrumentKey& key, Market::QuoteDef::MarketDataLevelEnum level);
    void unsubKLine(const Market::Quote::InstrumentKey& key, Market::QuoteDef::MarketDataLevelEnum level);
    void subTransaction(const Market::Quote::InstrumentKey& key, int count);
    void unsubTransaction(const Market::Quote::InstrumentKey& key);
    void subStockInfoList(const std::vector<Market::Quote::tagSubMsg>& list, const QMap<QString, int>& greyMarket,
                          int listKind);
    void unsubStockInfoList(const std::vector<Market::Quote::tagSubMsg>& list, const QMap<QString, int>& greyMarket,
                            int listKind);

    ~CommunicationManager();

private:
    CommunicationManager();
    CommunicationManager(const CommunicationManager&) = delete;
    CommunicationManager& operator=(const CommunicationManager&) = delete;

    struct Request;
    void onConnected();
    void onDisconnected();
    void onAuthResult(int value);
    // Sends one request; false without a client.
    bool sendRequest(const Request& request);
    // Stops and releases a client on a thread of its own, so neither the caller nor the
    // link's own thread waits for it.
    void retire(std::shared_ptr<NetApi::NetClient::client> old);

    QReadWriteLock m_lock;
    std::shared_ptr<NetApi::NetClient::client> m_client;
    std::vector<boost::signals2::scoped_connection> m_slots;
    std::mutex m_addressMutex;
    std::string m_address;
    std::mutex m_infoMutex;
    QuoteSessionInfo m_info;
    BrokerQuoteSettings m_broker;
    std::unique_ptr<BrokerQuote> m_brokerQuote;
    std::once_flag m_brokerQuoteMade;
    std::atomic<BrokerQuote*> m_brokerQuoteLive{nullptr}; // read by the subscriptions
    void startBrokerQuote();
    NetApi::NetClient::LinkTimings m_timings;
    // Threads stopping replaced clients; joined when done and at the latest on destruction.
    struct Retiring;
    std::mutex m_retireMutex;
    std::vector<std::shared_ptr<Retiring>> m_retiring;
};
