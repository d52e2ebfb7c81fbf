// The record package decoder over every received type: the input is one package body as a
// bridge agent would send it. The first byte picks an answer type so most inputs get past the
// type check; the bytes after it are the rest of the package from offset 4 on.
#include "AgentServer.h"

#include <QV/Agent/RecordPackage.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <boost/make_shared.hpp>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace QV::Base::Adapter;

namespace {
// Kept to the end of the process: its destructor must not run after the logging's own.
AgentServer& server()
{
    static auto* engine = new boost::shared_ptr<QV::Base::Rpc::RpcEngine>(boost::make_shared<QV::Base::Rpc::RpcEngine>());
    static auto* s = new boost::shared_ptr<AgentServer>(
        boost::make_shared<AgentServer>(*engine, "127.0.0.1", 0, std::vector<boost::asio::ip::address>()));
    return **s;
}
const int32_t kTypes[] = {3001, 3002, 3009, 3010, 3011, 3012, 3013, 3014, 3015, 3016, 3017, 3003, 3005, 4000};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    std::vector<char> body(4 + size - 1);
    writeLE32(body.data(), kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])]);
    std::memcpy(body.data() + 4, data + 1, size - 1);
    // Half the inputs carry a truthful length field, so the decoders themselves are reached.
    if ((data[0] & 0x80) && body.size() >= 8) writeLE32(body.data() + 4, static_cast<int32_t>(body.size()));
    server().handlePackage(body.data(), body.size(), "fuzz");
    return 0;
}
