#include "RPCClient.h"

#include "OMSEngine.h"

#include <QV/Base/Common/LogMacros.h>

#include <cstring>
#include <limits>
#include <stdexcept>

namespace kelmos {

using QV::Base::Common::Log;

void RequestContext::handleResp(const ReplyPiece& piece)
{
    if (!m_reply) return;
    try {
        m_reply(sequence, piece);
    } catch (const std::exception& e) {
        QV_LOG_WARN("", "Handle resp exception, seq: %lld, chain: %d, error: %s", static_cast<long long>(sequence),
            static_cast<int>(static_cast<unsigned char>(piece.chain)), e.what());
    }
    if (piece.chain == 'L') m_reply = nullptr;
}

RPCClient::RPCClient(std::string name) : BaseClient(std::move(name)) {}

void RPCClient::init(const std::string& host, uint16_t port)
{
    if (port == 0) throw std::invalid_argument(Log::format("invalid port [%d] of remote server", static_cast<int>(port)));
    BaseClient::init(OMSEngine::instance()->networkService(), host, port);
}

int RPCClient::start()
{
    try {
        return BaseClient::start();
    } catch (const std::exception& e) {
        throw std::runtime_error(Log::format("failed to start %s, error: %s", name().c_str(), e.what()));
    }
}

std::shared_ptr<RequestContext> RPCClient::newContext(int32_t replyMsgId, RequestContext::ReplyFunction reply)
{
    std::lock_guard<std::mutex> lock(m_contextsMutex);
    if (m_lastSequence >= std::numeric_limits<int32_t>::max()) m_lastSequence = 0;
    const int64_t sequence = ++m_lastSequence;
    auto ctx = std::make_shared<RequestContext>(sequence, replyMsgId, std::move(reply));
    m_contexts[sequence] = ctx;
    return ctx;
}

std::shared_ptr<RequestContext> RPCClient::findContext(int64_t sequence)
{
    std::lock_guard<std::mutex> lock(m_contextsMutex);
    auto it = m_contexts.find(sequence);
    if (it == m_contexts.end()) {
        throw std::runtime_error(Log::format("request context of seq [%lld] not found", static_cast<long long>(sequence)));
    }
    return it->second;
}

void RPCClient::removeContext(int64_t sequence)
{
    std::lock_guard<std::mutex> lock(m_contextsMutex);
    m_contexts.erase(sequence);
}

std::vector<std::shared_ptr<RequestContext>> RPCClient::takeAllContexts()
{
    std::map<int64_t, std::shared_ptr<RequestContext>> taken;
    {
        std::lock_guard<std::mutex> lock(m_contextsMutex);
        taken.swap(m_contexts);
    }
    std::vector<std::shared_ptr<RequestContext>> out;
    out.reserve(taken.size());
    for (auto& kv : taken) out.push_back(std::move(kv.second));
    return out;
}

size_t RPCClient::pendingCount() const
{
    std::lock_guard<std::mutex> lock(m_contextsMutex);
    return m_contexts.size();
}

void RPCClient::onResp(int64_t sequence, const ReplyPiece& piece)
{
    auto ctx = findContext(sequence);
    // A reply function is only ever called with the record type of the reply it expects.
    if (ctx->replyMsgId != piece.msgId) {
        throw std::runtime_error(Log::format("reply message [%d] does not answer the request of seq [%lld]",
            piece.msgId, static_cast<long long>(sequence)));
    }
    if (piece.chain == 'L') removeContext(sequence);
    ctx->handleResp(piece);
}

void RPCClient::onConnectionLost(const boost::system::error_code& ec, const NetConnectionPtr&)
{
    auto rsp = std::make_shared<QV::RspInfoField>();
    std::memset(rsp.get(), 0, sizeof *rsp);
    rsp->ErrorID = -1;
    const std::string text = ec.message();
    std::memcpy(rsp->ErrorMsg, text.data(), std::min(text.size(), sizeof rsp->ErrorMsg - 1));
    for (const auto& ctx : takeAllContexts()) {
        ReplyPiece piece;
        piece.msgId = ctx->replyMsgId;
        piece.rsp = rsp;
        piece.chain = 'L';
        ctx->handleResp(piece);
    }
}

} // namespace kelmos
