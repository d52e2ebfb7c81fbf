#pragma once

#include <cstdint>
#include <memory>

namespace QV {
namespace Feeds {

// One received package body, copied once and then shared read-only between the network
// thread that received it and the strand that handles it.
struct Packet {
    explicit Packet(std::int32_t size) : length(size), data(new char[size > 0 ? size : 0]) {}

    std::int32_t length;
    std::unique_ptr<char[]> data;
};

} // namespace Feeds
} // namespace QV
