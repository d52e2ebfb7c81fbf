#pragma once

#include "BaseClient.h"

#include <ordersystem/Comm/Package.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace kelmos {

using Items = std::vector<proto::StructData>;
// Sequence, the package's items (views into the received body, valid during the call), the
// chain byte (header offset 17: 'L' on the last package of a reply) and the connection.
using MessageHandler = std::function<void(int64_t seq, const Items& items, char chain, const NetConnectionPtr& conn)>;
using MessageHandlers = std::map<int32_t, MessageHandler>;

// Splits a received package into items, in place, and hands it to the handler of its message
// id. Everything runs on the network thread; the map is set before start and only read after.
class BaseMsgProcessor {
public:
    virtual ~BaseMsgProcessor() = default;

    void setHandlers(MessageHandlers handlers) { m_handlers = std::move(handlers); }
    bool empty() const { return m_handlers.empty(); }

    // A package whose header, request id word or items run past `length` is dropped with an
    // INFO line; a handler's exception is logged at INFO with the message id. Nothing throws.
    void onPackage(const void* body, unsigned length, const NetConnectionPtr& conn);
    void onMessage(int64_t seq, int32_t msgId, const Items& items, char chain, const NetConnectionPtr& conn);
    // Throws std::runtime_error "proc func of message type [n] not found".
    const MessageHandler& findHandler(int32_t msgId) const;

private:
    MessageHandlers m_handlers;
};

// A zero-filled copy of the first item with this struct id (shorter items leave the tail zero,
// longer ones are cut); empty when there is none. No size warning: this peer's records differ
// in size from the trade client's by design.
template <class T>
std::shared_ptr<T> findStructData(const Items& items, uint16_t structId = T::StructId)
{
    for (const proto::StructData& it : items) {
        if (it.head->structId == structId) return proto::copyStructData<T>(it.data, it.head->length);
    }
    return {};
}

template <class T>
std::vector<std::shared_ptr<T>> findStructDataList(const Items& items, uint16_t structId = T::StructId)
{
    std::vector<std::shared_ptr<T>> out;
    for (const proto::StructData& it : items) {
        if (it.head->structId == structId) out.push_back(proto::copyStructData<T>(it.data, it.head->length));
    }
    return out;
}

} // namespace kelmos
