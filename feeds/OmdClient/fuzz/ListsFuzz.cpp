// The OMD client's configuration texts: the feed and retransmission addresses and the channel
// list, separated by zero bytes in the input. The client is built (never started) from them.
#include <QV/feeds/OmdClient/OmdClient.h>

#include <QV/Base/Rpc/RpcEngine.h>

#include <boost/make_shared.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Running, as in the feed program: the client's destructor stops its connection on it.
    static auto engine = [] {
        auto e = boost::make_shared<QV::Base::Rpc::RpcEngine>();
        e->init(1, 1);
        return e;
    }();
    std::string parts[3];
    std::size_t pos = 0;
    for (std::string& part : parts) {
        while (pos < size && data[pos] != 0) part.push_back(static_cast<char>(data[pos++]));
        if (pos < size) ++pos;
    }
    QV::Feeds::OmdClient client(engine, parts[0], parts[1], parts[2]);
    return 0;
}
