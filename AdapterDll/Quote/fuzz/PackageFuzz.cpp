// Any hub package body through the client's dispatch and batch walk (no connection).
#include "AdapterMD_Quote.h"
#include "MDClient.h"

#include <boost/asio/io_context.hpp>
#include <boost/make_shared.hpp>

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace QV::Base::Adapter;
    static boost::asio::io_context io;
    static AdapterParams params = [] {
        AdapterParams p;
        p.m_parseBatch = true;
        return p;
    }();
    static AdapterMD_Quote adapter(params);
    static auto client = [] {
        auto c = boost::make_shared<MDClient>(io, "tcp://127.0.0.1:1");
        c->setAdapter(&adapter);
        return c;
    }();
    static uint64_t sink = 0;
    static bool linked = false;
    if (!linked) {
        linked = true;
        adapter.sigL1Tick.connect([](const L1Tick* r) { sink += static_cast<uint64_t>(r->m_volume); });
        adapter.sigL2Tick.connect([](const L2Tick* r) { sink += static_cast<uint64_t>(r->m_tradeVolume); });
        adapter.sigBatchMsg.connect([](const BatchMsg* b) { sink += static_cast<uint64_t>(b->m_length); });
        adapter.sigRawMD.connect([](const RawMD* r) {
            // A receiver reads the block by its own length.
            for (int32_t i = 16; i < r->m_length; ++i) sink += static_cast<unsigned char>(r->m_data[i - 16]);
        });
    }
    // A body of exactly the bytes given, so that reading past it is seen.
    std::vector<char> body(data, data + size);
    client->onPackage(body.data(), static_cast<unsigned>(body.size()), nullptr);
    return 0;
}
