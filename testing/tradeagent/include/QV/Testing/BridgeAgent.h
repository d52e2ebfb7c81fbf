#pragma once

// A loopback bridge agent: a TCP client of the agent adapter's server mode. It answers the
// login package (3003) with 3011, an order (3001) with its 3001 answer and then 3009 and
// 3010 reports, a cancel (3002) with its answer, and the queries (3004 to 3008) with rows and
// the isLast byte (-999 when there are none). Tests can send any bytes as a package. Every
// package it received is recorded. Any thread.

#include <QV/Testing/AgentBook.h>

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace QV {
namespace Base::Rpc {
class RpcEngine;
}
namespace Testing {

class BridgeAgent {
public:
    struct Package {
        int32_t type;
        std::vector<char> bytes;
    };

    // `book` may be shared with another agent; null: its own.
    explicit BridgeAgent(std::shared_ptr<AgentBook> book = nullptr);
    ~BridgeAgent();
    BridgeAgent(const BridgeAgent&) = delete;
    BridgeAgent& operator=(const BridgeAgent&) = delete;

    // Connects (and keeps reconnecting after `retry`) to host:port.
    void start(const std::string& host, int port, std::chrono::milliseconds retry = std::chrono::milliseconds(1000));
    void stop();
    bool connected();
    bool waitConnected(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Connections made so far; waits until at least `n` were made.
    bool waitConnects(int n, std::chrono::milliseconds timeout = std::chrono::seconds(10));

    void setCredentials(const std::string& broker, const std::string& account, const std::string& password);
    // Answers nothing while set.
    void setSilent(bool silent);
    // One raw package body; false without a connection.
    bool sendRaw(const std::vector<char>& body);

    std::vector<Package> received();
    int count(int32_t type);
    bool waitFor(int32_t type, int count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    AgentBook& book() { return *m_book; }

    // Record package helpers for tests: a package of `type` with `length` in its length field.
    static std::vector<char> package(int32_t type, int32_t length, std::size_t size);

    class Client;

private:
    void onPackage(const char* body, std::size_t len);
    void notify();

    std::shared_ptr<AgentBook> m_book;
    boost::shared_ptr<Base::Rpc::RpcEngine> m_engine;
    boost::shared_ptr<Client> m_client;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Package> m_received;
    std::string m_broker = "9999", m_account = "A0001", m_password = "secret";
    bool m_silent = false;
    int m_connects = 0;
};

} // namespace Testing
} // namespace QV
