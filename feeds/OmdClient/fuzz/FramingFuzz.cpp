// Package bodies from the feed server: the routing key, the kind and the block length are
// read, and a block is copied as far as the client would copy it.
#include "OmdWire.h"

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace QV::Feeds;
    // A heap copy of exactly the package, so that a read past its end is caught.
    std::unique_ptr<char[]> body(new char[size ? size : 1]);
    if (size) std::memcpy(body.get(), data, size);

    std::uint16_t key = 0;
    OmdWire::routingKey(body.get(), size, key);
    OmdWire::View view;
    if (OmdWire::inspect(body.get(), size, view) == OmdWire::Verdict::Block) {
        std::unique_ptr<char[]> copy(new char[view.length]);
        std::memcpy(copy.get(), body.get(), view.length);
        if (view.length < OmdWire::kMinBlock) __builtin_trap();
    }
    const std::string record = OmdWire::subscription(std::string(body.get(), size));
    if (record.size() != size + 8) __builtin_trap();
    return 0;
}
