#pragma once

#include <QV/Testing/OmsServer.h>

#include <ordersystem/Comm/Protocol.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace QV {
namespace Testing {

class OmsSession;

// One received request as a handler sees it, with the answers every handler writes.
struct Request {
    OmsServer::Impl& server;
    const std::shared_ptr<OmsSession>& session;
    const proto::Package& pkg;
    int32_t msg;
    int32_t rid;

    void send(const Encoder& enc) const;
    // A report of the account's orders or deals: to every session of the asking user.
    void report(const Encoder& enc) const;
    // A last reply of this id holding only the status.
    void fail(int32_t replyMsg, int code, const char* why) const;
};

// A record's bytes as an item of a reply.
template <class T>
std::vector<unsigned char> bytesOf(const T& rec)
{
    auto b = reinterpret_cast<const unsigned char*>(&rec);
    return std::vector<unsigned char>(b, b + sizeof(T));
}

// A query's answer: one reply per row, the last one marked; no rows: one reply with the status.
void sendRows(const Request& q, int32_t replyMsg, uint16_t structId, const std::vector<std::vector<unsigned char>>& rows);

using Handler = void (*)(const Request&);

struct HandlerEntry {
    Handler run = nullptr;
    bool needsLogin = true;
};

// Handlers by request message id; a request without an entry gets the error reply.
using HandlerTable = std::unordered_map<int32_t, HandlerEntry>;

// Each concern adds its own requests.
void addSessionHandlers(HandlerTable& table);
void addBookHandlers(HandlerTable& table);
void addQuoteHandlers(HandlerTable& table);
// Replaces some of the above with the forms the broker bridge's tests need; added last.
void addAccountHandlers(HandlerTable& table);
// The seeded accounts' positions and funds, and queries limited to the asking user; last.
void addAccountDayHandlers(HandlerTable& table);

} // namespace Testing
} // namespace QV
