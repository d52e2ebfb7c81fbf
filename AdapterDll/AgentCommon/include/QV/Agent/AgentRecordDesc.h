#pragma once

#include <cstddef>

namespace QV {
namespace Base {
namespace Adapter {

// How one member of an adapter record travels to the remote agent: its document key and
// element type, where it sits in our record, and, for texts, the width the agent's record
// gives it (which may differ from our member's).
// Int32List and DoubleList are std::vector members travelling as list documents (synchronous
// records only; never in a binary record).
enum class AgentFieldKind { Int32, Int64, Double, Bool, Text, Nested, Int32List, DoubleList };

struct AgentRecordDesc;

struct AgentFieldDesc {
    const char* key;
    AgentFieldKind kind;
    std::size_t offset;       // in our record (for an in-place nested record: 0)
    std::size_t size;         // of our member, terminator included (texts)
    std::size_t wireWidth;    // texts: width in the agent's binary record
    const AgentRecordDesc* nested;
    bool secret;              // left out of the text form
    std::size_t keyLength = 0; // of `key`; 0 when not given (then measured where needed)
};

// One record of the agent protocol: its members in the agent's declaration order. The
// binary record of a bridge agent begins with `leading` bytes that documents never carry;
// the first 64 of them are the user and account texts, which our record keeps at
// `userOffset` and `accountOffset` when it has them (-1: it has not).
struct AgentRecordDesc {
    const char* name;
    const AgentFieldDesc* fields;
    std::size_t count;
    std::size_t leading;
    long userOffset;
    long accountOffset;
};

// The records the agent adapters exchange, in a fixed order (fuzz targets and tests walk it).
enum class AgentRecord {
    InstrumentKey,
    UserLoginReq,
    UserLoginRsp,
    UserLogoutRsp,
    RspInfo,
    OrderInsert,
    OrderCancel,
    OrderUpdate,
    OrderRtn,
    TradeRtn,
    OrderQryReq,
    TradeQryReq,
    PositionQryReq,
    PositionDetailsQryReq,
    AccountQryReq,
    OrderQryRsp,
    TradeQryRsp,
    PositionQryRsp,
    PositionDetailsQryRsp,
    AccountQryRsp,
    PositionStatics,
    PositionDetail,
    AccountInfo,
    Count
};

const AgentRecordDesc& agentRecordDesc(AgentRecord record);
// Size in bytes of our record of that kind.
std::size_t agentRecordSize(AgentRecord record);

// Binary layout of the bridge agents' records: members in order at their natural alignment
// (texts 1, 32-bit numbers 4, doubles and 64-bit numbers 8), the size rounded up to the
// largest alignment.
std::size_t agentWireSize(const AgentRecordDesc& desc);
std::size_t agentWireAlign(const AgentRecordDesc& desc);
// Offset of a member's binary field from the start of the record; -1 for an unknown key.
long agentWireOffset(const AgentRecordDesc& desc, const char* key);

} // namespace Adapter
} // namespace Base
} // namespace QV
