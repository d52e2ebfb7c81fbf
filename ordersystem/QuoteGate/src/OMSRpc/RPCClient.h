#pragma once

#include "BaseClient.h"
#include "RequestContext.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace kelmos {

// The request/reply layer: numbers every request, keeps a context per pending request, hands
// each reply piece to its context and answers every pending request once when the link goes.
class RPCClient : public BaseClient {
public:
    explicit RPCClient(std::string name);

    // Throws std::invalid_argument "invalid port [0] of remote server" for port 0.
    void init(const std::string& host, uint16_t port);
    // Throws std::runtime_error "failed to start <name>, error: ..." when the base cannot start.
    int start();

    // Any thread. A new context with the next sequence (1, 2, ...; after 2147483647 it starts
    // again at 1, as the request id on the wire has 32 bits).
    std::shared_ptr<RequestContext> newContext(int32_t replyMsgId, RequestContext::ReplyFunction reply);
    // Throws std::runtime_error "request context of seq [n] not found".
    std::shared_ptr<RequestContext> findContext(int64_t sequence);
    void removeContext(int64_t sequence);
    std::vector<std::shared_ptr<RequestContext>> takeAllContexts();
    size_t pendingCount() const;

    // Delivers one piece to the request it answers; throws for an unknown sequence or a reply
    // message the request does not expect (the piece is dropped, the context stays).
    void onResp(int64_t sequence, const ReplyPiece& piece);

protected:
    void onConnectionLost(const boost::system::error_code& ec, const NetConnectionPtr& conn) override;

private:
    mutable std::mutex m_contextsMutex;
    int64_t m_lastSequence = 0;
    std::map<int64_t, std::shared_ptr<RequestContext>> m_contexts;
};

} // namespace kelmos
