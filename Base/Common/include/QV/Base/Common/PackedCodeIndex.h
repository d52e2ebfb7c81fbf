#pragma once

// Values found by an instrument code on every message. Codes of up to 16 bytes (every
// exchange's codes) are packed into two 64-bit integers and kept in an open-addressing index,
// at most half full, so a look-up builds, hashes and compares no string; longer codes go to an
// ordinary map. `Value{}` is never stored (it marks a free slot and "not found"). One thread
// at a time.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace QV {
namespace Base {
namespace Common {

template <typename Value>
class PackedCodeIndex {
public:
    // The value of `code` (`length` bytes), or Value{}.
    Value find(const char* code, std::size_t length) const
    {
        if (length > kPacked) {
            auto it = m_long.find(std::string(code, length));
            return it == m_long.end() ? Value{} : it->second;
        }
        if (m_slots.empty()) return Value{};
        const Key k = pack(code, length);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = slotOf(k) & mask;; i = (i + 1) & mask) {
            const Slot& s = m_slots[i];
            if (s.value == Value{}) return Value{};
            if (s.k0 == k.k0 && s.k1 == k.k1) return s.value;
        }
    }

    // Adds `code`, which is not in the index yet, with `value` (not Value{}).
    void insert(const char* code, std::size_t length, Value value)
    {
        if (length > kPacked) {
            m_long.emplace(std::string(code, length), value);
            return;
        }
        if (2 * (m_packedCount + 1) > m_slots.size()) grow();
        const Key k = pack(code, length);
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = slotOf(k) & mask;
        while (!(m_slots[i].value == Value{})) i = (i + 1) & mask;
        m_slots[i] = Slot{k.k0, k.k1, value};
        ++m_packedCount;
    }

    // Takes `code` out, if it is there.
    void erase(const char* code, std::size_t length)
    {
        if (length > kPacked) {
            m_long.erase(std::string(code, length));
            return;
        }
        if (m_slots.empty()) return;
        const Key k = pack(code, length);
        const std::size_t mask = m_slots.size() - 1;
        std::size_t hole = slotOf(k) & mask;
        for (;; hole = (hole + 1) & mask) {
            const Slot& s = m_slots[hole];
            if (s.value == Value{}) return;
            if (s.k0 == k.k0 && s.k1 == k.k1) break;
        }
        // Linear probing: the entries after the hole that may not stay behind it move into it.
        for (std::size_t j = (hole + 1) & mask; !(m_slots[j].value == Value{}); j = (j + 1) & mask) {
            const std::size_t home = slotOf(Key{m_slots[j].k0, m_slots[j].k1}) & mask;
            const bool stays = hole < j ? (home > hole && home <= j) : (home > hole || home <= j);
            if (stays) continue;
            m_slots[hole] = m_slots[j];
            hole = j;
        }
        m_slots[hole] = Slot{};
        --m_packedCount;
    }

    void clear()
    {
        m_slots.clear();
        m_long.clear();
        m_packedCount = 0;
    }

private:
    static constexpr std::size_t kPacked = 16;
    struct Key {
        std::uint64_t k0 = 0, k1 = 0;
    };
    struct Slot {
        std::uint64_t k0 = 0;
        std::uint64_t k1 = 0;
        Value value{};
    };

    static Key pack(const char* code, std::size_t length)
    {
        std::uint64_t k[2] = {0, 0};
        std::memcpy(k, code, length);
        return Key{k[0], k[1]};
    }

    static std::size_t slotOf(const Key& k)
    {
        const std::uint64_t h = (k.k0 ^ (k.k1 * 0x9E3779B97F4A7C15ull)) * 0xD6E8FEB86659FD93ull;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }

    void grow()
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        const std::size_t mask = m_slots.size() - 1;
        for (const Slot& s : old) {
            if (s.value == Value{}) continue;
            std::size_t i = slotOf(Key{s.k0, s.k1}) & mask;
            while (!(m_slots[i].value == Value{})) i = (i + 1) & mask;
            m_slots[i] = s;
        }
    }

    std::vector<Slot> m_slots; // a power of two
    std::unordered_map<std::string, Value> m_long;
    std::size_t m_packedCount = 0;
};

} // namespace Common
} // namespace Base
} // namespace QV
