#pragma once

#include <QV/Base/Rpc/Export.h>
#include <QV/Base/Rpc/RpcTypes.h>

#include <cstdint>
#include <string>

namespace QV {
namespace Base {
namespace Rpc {

// The bodies of RPC packages: requests and pushes {cmd, params}, responses {params, status}.
// A codec on byte spans, apart from the transport; any thread.
class QV_RPC_API RpcMessage {
public:
    enum Outcome {
        DECODED,   // the fields below are set
        DROPPED,   // a request without "cmd", a response without "status", another type
        MALFORMED  // not one valid document within the body, or a field of the wrong type
    };

    // Package type the body came with (2 request, 3 response, 4 push).
    std::uint8_t type = 0;
    std::string cmd;
    // Points into the decoded body: valid while the body is; getOwned() to keep it.
    BSONObj params;
    std::int32_t status = 0;

    // Reads a body. The document must lie wholly within len bytes (its declared length is
    // checked against len and capped before any field is read). why receives the reason
    // of a MALFORMED outcome.
    static Outcome decode(std::uint8_t type, const void* body, std::size_t len, RpcMessage& out,
                          std::string* why = nullptr);

    static BSONObj encodeRequest(const std::string& cmd, const BSONObj& params);
    static BSONObj encodePush(const std::string& cmd, const BSONObj& params);
    // {"params", "status"}, the order the command table writes.
    static BSONObj encodeResponse(unsigned int status, const BSONObj& params);
    // {"status", "params"}, the order of an explicit server response.
    static BSONObj encodeStatusFirst(unsigned int status, const BSONObj& params);
};

} // namespace Rpc
} // namespace Base
} // namespace QV
