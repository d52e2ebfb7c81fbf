#pragma once

#include "RawRecordConverter.h"
#include "StockL1Client.h"

#include <QV/Base/Rpc/RpcEngine.h>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace QV {
namespace Feeds {
namespace L1 {

// What both API flavours share: the common library's start, the engine, the front address,
// the hub client and the subscriptions, which go out again on every new connection.
// setFront, start, shutdown and join: the caller's own thread, never an engine thread.
// subscribe, post, started: any thread.
class HubSession {
public:
    HubSession(HubOwner& owner, RawRecordConverter::Flavour flavour);
    ~HubSession();
    HubSession(const HubSession&) = delete;
    HubSession& operator=(const HubSession&) = delete;

    void setFront(const char* address);
    // "scheme://host:port": starts the engine (two network, two application threads) and
    // the hub client. False, with nothing started, for any other address; true when started
    // now or before.
    bool start();
    bool started() const { return m_started.load(); }

    // One subscribe message for the codes of one kit exchange ("SSE", "SZE"; anything else
    // sends empty exchange texts). 0 when the hub connection took it, -1 when it was not
    // sent (not started, no codes, a missing or too long code, no connection). Sent
    // subscriptions are sent again after every reconnect.
    int subscribe(char* codes[], int count, const char* kitExchangeText);
    // The owner's hubResend.
    void resend(const std::function<bool(const void*, int)>& send);

    // A task on an application thread; false when no thread would run it.
    bool post(std::function<void()> task);

    // Stops the client, then the engine, and waits for its threads. Idempotent.
    void shutdown();
    int join();

    // Before start: the wait between a lost connection and the next attempt.
    void setReconnectDelay(std::chrono::milliseconds delay) { m_reconnectDelay = delay; }

private:
    HubOwner& m_owner;
    const RawRecordConverter::Flavour m_flavour;
    boost::shared_ptr<QV::Base::Rpc::RpcEngine> m_engine;
    std::string m_front;
    boost::shared_ptr<StockL1Client> m_client;
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_shutDown{false};
    std::chrono::milliseconds m_reconnectDelay{-1};

    std::mutex m_subscriptionMutex;
    std::vector<std::pair<std::string, std::string>> m_subscriptions; // hub exchange text, code
    std::set<std::pair<std::string, std::string>> m_subscribed;
};

} // namespace L1
} // namespace Feeds
} // namespace QV
