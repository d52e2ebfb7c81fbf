#pragma once

#include <ordersystem/Comm/TradeRecords.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kelmos {

// One reply package as it reaches a request: its error record and its records, each a copy
// of the record type of its reply message (reply table), held type-erased.
struct ReplyPiece {
    int32_t msgId = 0;
    std::shared_ptr<QV::RspInfoField> rsp;
    std::shared_ptr<const void> record;               // single-record replies
    std::vector<std::shared_ptr<const void>> records; // list replies
    char chain = 'L';
};

// One pending request: its sequence, the reply message it expects and the reply function,
// which is released after the last piece.
class RequestContext {
public:
    using ReplyFunction = std::function<void(int64_t sequence, const ReplyPiece& piece)>;

    RequestContext(int64_t sequence, int32_t replyMsgId, ReplyFunction reply)
        : sequence(sequence), replyMsgId(replyMsgId), m_reply(std::move(reply))
    {
    }

    // Network thread (or the requesting thread for the send-failure answer). Exceptions of the
    // reply function are logged at WARN and go no further.
    void handleResp(const ReplyPiece& piece);

    const int64_t sequence;
    const int32_t replyMsgId;

private:
    ReplyFunction m_reply;
};

} // namespace kelmos
