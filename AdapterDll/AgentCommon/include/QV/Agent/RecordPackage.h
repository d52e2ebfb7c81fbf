#pragma once

// The record packages exchanged with bridge agents (the body of one framework package):
// type (int32), length of the whole package (int32, these 8 bytes included), then records in
// the bridge agents' binary layout, little-endian. Every member is written and read one by
// one at the offsets of that layout; nothing is copied byte for byte from our records.
// Stateless: any thread.

#include <QV/Agent/AgentRecordDesc.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

enum AgentPackageType : int32_t {
    PKG_ORDER_INSERT = 3001,
    PKG_ORDER_CANCEL = 3002,
    PKG_LOGIN = 3003,
    PKG_QRY_ORDER = 3004,
    PKG_QRY_TRADE = 3005,
    PKG_QRY_POSITION = 3006,
    PKG_QRY_POSITION_DETAILS = 3007,
    PKG_QRY_TRADING_ACCOUNT = 3008,
    PKG_RTN_ORDER = 3009,
    PKG_RTN_TRADE = 3010,
    PKG_RSP_LOGIN = 3011,
    PKG_RSP_LOGOUT = 3012,
    PKG_RSP_QRY_ORDER = 3013,
    PKG_RSP_QRY_TRADE = 3014,
    PKG_RSP_QRY_POSITION = 3015,
    PKG_RSP_QRY_POSITION_DETAILS = 3016,
    PKG_RSP_QRY_TRADING_ACCOUNT = 3017,
};

constexpr std::size_t kAgentPackageHead = 8;

// What a package of one type holds after its head.
struct AgentPackageLayout {
    int32_t type;
    AgentRecord record;
    bool requestId; // a query request: the request id follows the record
    bool rspInfo;   // an answer: an RspInfo follows the record
    bool isLast;    // a query answer: one isLast byte follows the RspInfo
    std::size_t rspInfoOffset; // from the package start; 0 when none
    std::size_t isLastOffset;
    std::size_t size;          // the whole package
};

// The layout of a package the server sends (3001 to 3008) or receives (3001, 3002, 3009 to
// 3017); null for any other type.
const AgentPackageLayout* agentRequestLayout(int32_t type);
const AgentPackageLayout* agentAnswerLayout(int32_t type);

// Writes our record into the bridge agents' layout at `out` (wireSize bytes, zeroed first);
// `user` and `account` fill the leading identification texts when our record has none.
void encodeAgentRecord(const AgentRecordDesc& desc, const void* record, char* out, const std::string& user = {},
                       const std::string& account = {});
// Reads a record of that layout (wireSize bytes at `in`) into our zero-filled record.
void decodeAgentRecord(const AgentRecordDesc& desc, const char* in, void* record);

// A whole request package: head, record, and the request id for queries.
std::vector<char> encodeAgentRequest(const AgentPackageLayout& layout, const void* record, int requestId,
                                     const std::string& user = {}, const std::string& account = {});

// Checks a received package: the length field equals `len` and `len` holds the whole
// layout of its type. Returns the layout, or null with the reason in `why`.
const AgentPackageLayout* checkAgentAnswer(const char* body, std::size_t len, std::string& why);

int32_t readLE32(const char* in);
void writeLE32(char* out, int32_t value);

} // namespace Adapter
} // namespace Base
} // namespace QV
