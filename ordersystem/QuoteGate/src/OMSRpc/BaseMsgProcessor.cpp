#include "BaseMsgProcessor.h"

#include <QV/Base/Common/LogMacros.h>

#include <stdexcept>

namespace kelmos {

using QV::Base::Common::Log;

void BaseMsgProcessor::onPackage(const void* body, unsigned length, const NetConnectionPtr& conn)
{
    // The items are views into the body and live until the handler returns: one package per
    // thread at a time, its item space kept for the next.
    thread_local proto::Package pkg;
    try {
        proto::decodePackage(body, length, pkg);
    } catch (const std::exception& e) {
        QV_LOG_INFO("", "Dropped a package of %u bytes: %s", length, e.what());
        return;
    }
    onMessage(pkg.header->seq, pkg.header->msgId, pkg.items, pkg.header->last, conn);
}

void BaseMsgProcessor::onMessage(int64_t seq, int32_t msgId, const Items& items, char chain, const NetConnectionPtr& conn)
{
    try {
        findHandler(msgId)(seq, items, chain, conn);
    } catch (const std::exception& e) {
        QV_LOG_INFO("", "Handle message exception, seq: %lld, msgid: %d, chain: %d, error: %s",
            static_cast<long long>(seq), msgId, static_cast<int>(static_cast<unsigned char>(chain)), e.what());
    }
}

const MessageHandler& BaseMsgProcessor::findHandler(int32_t msgId) const
{
    auto it = m_handlers.find(msgId);
    if (it == m_handlers.end()) {
        throw std::runtime_error(Log::format("proc func of message type [%d] not found", msgId));
    }
    return it->second;
}

} // namespace kelmos
