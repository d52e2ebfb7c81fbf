#include <QV/Agent/RecordPackage.h>

#include <QV/Agent/AgentDocuments.h>

#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

namespace {

using K = AgentFieldKind;

std::size_t pkgRoundUp(std::size_t value, std::size_t align) { return (value + align - 1) / align * align; }

std::size_t pkgFieldAlign(const AgentFieldDesc& f)
{
    switch (f.kind) {
    case K::Int32: return 4;
    case K::Int64:
    case K::Double: return 8;
    case K::Nested: return agentWireAlign(*f.nested);
    default: return 1;
    }
}

void writeLE64(char* out, uint64_t v)
{
    for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(v >> (8 * i));
}
uint64_t readLE64(const char* in)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    return v;
}

std::size_t pkgTextLength(const char* text, std::size_t size)
{
    const void* end = std::memchr(text, '\0', size);
    return end ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : size;
}

// Writes the members from `at` on; returns the end offset.
std::size_t encodeFields(const AgentRecordDesc& desc, const char* record, char* out, std::size_t at)
{
    for (std::size_t i = 0; i < desc.count; ++i) {
        const AgentFieldDesc& f = desc.fields[i];
        at = pkgRoundUp(at, pkgFieldAlign(f));
        const char* member = record + f.offset;
        switch (f.kind) {
        case K::Int32: {
            int32_t v;
            std::memcpy(&v, member, sizeof v);
            writeLE32(out + at, v);
            at += 4;
            break;
        }
        case K::Int64: {
            uint64_t v;
            std::memcpy(&v, member, sizeof v);
            writeLE64(out + at, v);
            at += 8;
            break;
        }
        case K::Double: {
            uint64_t v;
            std::memcpy(&v, member, sizeof v);
            writeLE64(out + at, v);
            at += 8;
            break;
        }
        case K::Bool:
            out[at] = *member != 0 ? 1 : 0;
            at += 1;
            break;
        case K::Text:
            copyTextCut(out + at, f.wireWidth, member, pkgTextLength(member, f.size));
            at += f.wireWidth;
            break;
        case K::Nested: {
            const std::size_t start = at;
            encodeFields(*f.nested, member, out, at);
            at = start + agentWireSize(*f.nested);
            break;
        }
        case K::Int32List:
        case K::DoubleList: break; // no binary form
        }
    }
    return at;
}

std::size_t decodeFields(const AgentRecordDesc& desc, const char* in, char* record, std::size_t at)
{
    for (std::size_t i = 0; i < desc.count; ++i) {
        const AgentFieldDesc& f = desc.fields[i];
        at = pkgRoundUp(at, pkgFieldAlign(f));
        char* member = record + f.offset;
        switch (f.kind) {
        case K::Int32: {
            const int32_t v = readLE32(in + at);
            std::memcpy(member, &v, sizeof v);
            at += 4;
            break;
        }
        case K::Int64:
        case K::Double: {
            const uint64_t v = readLE64(in + at);
            std::memcpy(member, &v, sizeof v);
            at += 8;
            break;
        }
        case K::Bool:
            *member = in[at] != 0 ? 1 : 0;
            at += 1;
            break;
        case K::Text:
            copyTextCut(member, f.size, in + at, pkgTextLength(in + at, f.wireWidth));
            at += f.wireWidth;
            break;
        case K::Nested: {
            const std::size_t start = at;
            decodeFields(*f.nested, in, member, at);
            at = start + agentWireSize(*f.nested);
            break;
        }
        case K::Int32List:
        case K::DoubleList: break; // no binary form
        }
    }
    return at;
}

AgentPackageLayout make(int32_t type, AgentRecord record, bool requestId, bool rspInfo, bool isLast)
{
    AgentPackageLayout l{type, record, requestId, rspInfo, isLast, 0, 0, 0};
    std::size_t at = kAgentPackageHead + agentWireSize(agentRecordDesc(record));
    if (requestId) at += 4;
    if (rspInfo) {
        l.rspInfoOffset = at;
        at += agentWireSize(agentRecordDesc(AgentRecord::RspInfo));
    }
    if (isLast) {
        l.isLastOffset = at;
        at += 1;
    }
    l.size = at;
    return l;
}

struct Layouts {
    AgentPackageLayout requests[8];
    AgentPackageLayout answers[11];
    Layouts()
        : requests{make(PKG_ORDER_INSERT, AgentRecord::OrderInsert, false, false, false),
                   make(PKG_ORDER_CANCEL, AgentRecord::OrderCancel, false, false, false),
                   make(PKG_LOGIN, AgentRecord::UserLoginReq, false, false, false),
                   make(PKG_QRY_ORDER, AgentRecord::OrderQryReq, true, false, false),
                   make(PKG_QRY_TRADE, AgentRecord::TradeQryReq, true, false, false),
                   make(PKG_QRY_POSITION, AgentRecord::PositionQryReq, true, false, false),
                   make(PKG_QRY_POSITION_DETAILS, AgentRecord::PositionDetailsQryReq, true, false, false),
                   make(PKG_QRY_TRADING_ACCOUNT, AgentRecord::AccountQryReq, true, false, false)},
          answers{make(PKG_ORDER_INSERT, AgentRecord::OrderInsert, false, true, false),
                  make(PKG_ORDER_CANCEL, AgentRecord::OrderCancel, false, true, false),
                  make(PKG_RTN_ORDER, AgentRecord::OrderRtn, false, false, false),
                  make(PKG_RTN_TRADE, AgentRecord::TradeRtn, false, false, false),
                  make(PKG_RSP_LOGIN, AgentRecord::UserLoginRsp, false, true, false),
                  make(PKG_RSP_LOGOUT, AgentRecord::UserLogoutRsp, false, true, false),
                  make(PKG_RSP_QRY_ORDER, AgentRecord::OrderQryRsp, false, true, true),
                  make(PKG_RSP_QRY_TRADE, AgentRecord::TradeQryRsp, false, true, true),
                  make(PKG_RSP_QRY_POSITION, AgentRecord::PositionQryRsp, false, true, true),
                  make(PKG_RSP_QRY_POSITION_DETAILS, AgentRecord::PositionDetailsQryRsp, false, true, true),
                  make(PKG_RSP_QRY_TRADING_ACCOUNT, AgentRecord::AccountQryRsp, false, true, true)}
    {
    }
};

const Layouts& layouts()
{
    static const Layouts all;
    return all;
}

} // namespace

int32_t readLE32(const char* in)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    return static_cast<int32_t>(v);
}

void writeLE32(char* out, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(v >> (8 * i));
}

const AgentPackageLayout* agentRequestLayout(int32_t type)
{
    for (const auto& l : layouts().requests)
        if (l.type == type) return &l;
    return nullptr;
}

const AgentPackageLayout* agentAnswerLayout(int32_t type)
{
    for (const auto& l : layouts().answers)
        if (l.type == type) return &l;
    return nullptr;
}

void encodeAgentRecord(const AgentRecordDesc& desc, const void* record, char* out, const std::string& user,
                       const std::string& account)
{
    std::memset(out, 0, agentWireSize(desc));
    const char* r = static_cast<const char*>(record);
    if (desc.leading >= 64) {
        if (desc.userOffset >= 0) {
            const char* t = r + desc.userOffset;
            copyTextCut(out, 32, t, pkgTextLength(t, 32));
        } else {
            copyTextCut(out, 32, user.data(), user.size());
        }
        if (desc.accountOffset >= 0) {
            const char* t = r + desc.accountOffset;
            copyTextCut(out + 32, 32, t, pkgTextLength(t, 32));
        } else {
            copyTextCut(out + 32, 32, account.data(), account.size());
        }
    }
    encodeFields(desc, r, out, desc.leading);
}

void decodeAgentRecord(const AgentRecordDesc& desc, const char* in, void* record)
{
    char* r = static_cast<char*>(record);
    if (desc.leading >= 64) {
        if (desc.userOffset >= 0) copyTextCut(r + desc.userOffset, 32, in, pkgTextLength(in, 32));
        if (desc.accountOffset >= 0) copyTextCut(r + desc.accountOffset, 32, in + 32, pkgTextLength(in + 32, 32));
    }
    decodeFields(desc, in, r, desc.leading);
}

std::vector<char> encodeAgentRequest(const AgentPackageLayout& layout, const void* record, int requestId,
                                     const std::string& user, const std::string& account)
{
    std::vector<char> out(layout.size, 0);
    writeLE32(out.data(), layout.type);
    writeLE32(out.data() + 4, static_cast<int32_t>(layout.size));
    const AgentRecordDesc& desc = agentRecordDesc(layout.record);
    encodeAgentRecord(desc, record, out.data() + kAgentPackageHead, user, account);
    if (layout.requestId) writeLE32(out.data() + kAgentPackageHead + agentWireSize(desc), requestId);
    return out;
}

const AgentPackageLayout* checkAgentAnswer(const char* body, std::size_t len, std::string& why)
{
    if (!body || len < kAgentPackageHead) {
        why = "shorter than its head";
        return nullptr;
    }
    const int32_t type = readLE32(body);
    const int32_t length = readLE32(body + 4);
    if (length <= 0 || static_cast<std::size_t>(length) != len) {
        why = "length field " + std::to_string(length) + " for a package of " + std::to_string(len) + " bytes";
        return nullptr;
    }
    const AgentPackageLayout* layout = agentAnswerLayout(type);
    if (!layout) {
        why = "type " + std::to_string(type) + " is not an answer";
        return nullptr;
    }
    if (len < layout->size) {
        why = "type " + std::to_string(type) + " needs " + std::to_string(layout->size) + " bytes, has " +
              std::to_string(len);
        return nullptr;
    }
    return layout;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
