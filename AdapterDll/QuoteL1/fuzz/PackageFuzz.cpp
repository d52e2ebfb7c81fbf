// Any level-1 hub package body (records, instrument answers, raw blocks) through the
// client's dispatch, without a connection.
#include "AdapterL1_Quote.h"
#include "QuoteL1Client.h"

#include <QV/Base/Rpc/RpcEngine.h>

#include <boost/make_shared.hpp>

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace QV::Base::Adapter;
    static AdapterParams params = [] {
        AdapterParams p;
        p.m_source = "FUZZ";
        return p;
    }();
    static AdapterL1_Quote adapter(params);
    static auto engine = [] {
        auto e = boost::make_shared<QV::Base::Rpc::RpcEngine>();
        return e;
    }();
    static auto client =
        boost::make_shared<QuoteL1Client>(&adapter, engine->netIO(), engine->appIO(), "tcp://127.0.0.1:1", false);
    std::vector<char> body(data, data + size);
    client->onPackage(body.data(), static_cast<unsigned>(body.size()), nullptr);
    // Raw blocks wait on the application strand: run them here.
    engine->appIO().restart();
    engine->appIO().poll();
    return 0;
}
