#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

namespace QV {
namespace Base {
namespace Adapter {

// TAP order numbers and the framework order references they carry (RefString). Entries are
// only added or overwritten and live as long as the adapter. Any thread.
class OrderRefMap {
public:
    // Ignores an empty number.
    void set(const std::string& orderNo, const std::string& orderLocalRef);
    // Empty when unknown.
    std::string refOf(const std::string& orderNo) const;
    // The number of the newest order (first seen last) that carries the reference; empty when none.
    std::string numberOf(const std::string& orderLocalRef) const;

private:
    struct Entry {
        std::string ref;
        uint64_t seen = 0;
    };
    mutable std::mutex m_mutex;
    std::map<std::string, Entry> m_byNumber;
    std::unordered_map<std::string, std::string> m_byRef;
    uint64_t m_sequence = 0;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
