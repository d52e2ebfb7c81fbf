#pragma once

// Entries keyed by instrument code, looked up for every tick. Codes of up to 16 bytes (all
// the exchanges' codes) are packed into two integers and found in an open-addressing index
// without building or hashing a string; longer codes go to an ordinary map. Entries keep
// their address until clear(). One thread at a time.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace QV {
namespace Feeds {
namespace L1 {

template <typename Entry>
class CodeTable {
public:
    // The entry of `code` (`length` bytes, no NUL among them); a new one starts all zero.
    Entry& at(const char* code, std::size_t length)
    {
        if (length > kPacked) return longEntry(code, length);
        std::uint64_t k[2] = {0, 0};
        std::memcpy(k, code, length);
        if (m_slots.empty()) grow();
        std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = slotOf(k[0], k[1], mask);; i = (i + 1) & mask) {
            Slot& s = m_slots[i];
            if (!s.entry) break;
            if (s.k0 == k[0] && s.k1 == k[1]) return *s.entry;
        }
        // Kept at most half full, so that probes stay short.
        if (2 * (m_packedCount + 1) > m_slots.size()) {
            grow();
            mask = m_slots.size() - 1;
        }
        std::size_t i = slotOf(k[0], k[1], mask);
        while (m_slots[i].entry) i = (i + 1) & mask;
        Entry& e = add();
        m_slots[i] = Slot{k[0], k[1], &e};
        ++m_packedCount;
        return e;
    }

    Entry& at(const std::string& code) { return at(code.data(), code.size()); }

    std::size_t size() const { return m_entries.size(); }

    void clear()
    {
        m_slots.clear();
        m_entries.clear();
        m_long.clear();
        m_packedCount = 0;
    }

private:
    static constexpr std::size_t kPacked = 16;

    struct Slot {
        std::uint64_t k0 = 0;
        std::uint64_t k1 = 0;
        Entry* entry = nullptr; // null: free
    };

    static std::size_t slotOf(std::uint64_t k0, std::uint64_t k1, std::size_t mask)
    {
        std::uint64_t h = (k0 ^ (k1 * 0x9E3779B97F4A7C15ull)) * 0xD6E8FEB86659FD93ull;
        return static_cast<std::size_t>(h ^ (h >> 32)) & mask;
    }

    Entry& add()
    {
        m_entries.emplace_back();
        Entry& e = m_entries.back();
        std::memset(static_cast<void*>(&e), 0, sizeof e);
        return e;
    }

    void grow()
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        const std::size_t mask = m_slots.size() - 1;
        for (const Slot& s : old) {
            if (!s.entry) continue;
            std::size_t i = slotOf(s.k0, s.k1, mask);
            while (m_slots[i].entry) i = (i + 1) & mask;
            m_slots[i] = s;
        }
    }

    Entry& longEntry(const char* code, std::size_t length)
    {
        const std::string key(code, length);
        auto it = m_long.find(key);
        if (it != m_long.end()) return *it->second;
        Entry& e = add();
        m_long.emplace(key, &e);
        return e;
    }

    std::vector<Slot> m_slots;
    std::deque<Entry> m_entries;
    std::unordered_map<std::string, Entry*> m_long;
    std::size_t m_packedCount = 0;
};

} // namespace L1
} // namespace Feeds
} // namespace QV
