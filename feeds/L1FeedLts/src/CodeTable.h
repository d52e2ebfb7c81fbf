#pragma once

// Entries keyed by instrument code, looked up for every tick through the packed-code index.
// Entries keep their address until clear(). One thread at a time.

#include <QV/Base/Common/PackedCodeIndex.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>

namespace QV {
namespace Feeds {
namespace L1 {

// Where a table kept an entry when it was last asked for it: kept by the caller beside its
// own state of the instrument, so that the next time needs no look-up. Honoured only by the
// table that filled it and only until that table is cleared. All zero: nothing known.
struct EntrySlot {
    void* entry;
    const void* table;
    std::uint64_t stamp;
};

// A number no table has had: a table's contents between two clears. (Each shared object
// that compiles this counts on its own, so a slot also names its table.)
inline std::uint64_t newTableStamp()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

template <typename Entry>
class CodeTable {
public:
    CodeTable() : m_stamp(newTableStamp()) {}

    // The entry of `code` (`length` bytes, no NUL among them); a new one starts all zero.
    Entry& at(const char* code, std::size_t length)
    {
        if (Entry* e = m_index.find(code, length)) return *e;
        m_entries.emplace_back();
        Entry& e = m_entries.back();
        std::memset(static_cast<void*>(&e), 0, sizeof e);
        m_index.insert(code, length, &e);
        return e;
    }

    Entry& at(const std::string& code) { return at(code.data(), code.size()); }

    // The same through `slot` (may be null), which is filled for the next time.
    Entry& at(const char* code, std::size_t length, EntrySlot* slot)
    {
        if (slot && slot->stamp == m_stamp && slot->table == this) return *static_cast<Entry*>(slot->entry);
        Entry& e = at(code, length);
        if (slot) *slot = EntrySlot{&e, this, m_stamp};
        return e;
    }

    std::size_t size() const { return m_entries.size(); }

    void clear()
    {
        m_index.clear();
        m_entries.clear();
        m_stamp = newTableStamp();
    }

private:
    QV::Base::Common::PackedCodeIndex<Entry*> m_index;
    std::deque<Entry> m_entries;
    std::uint64_t m_stamp;
};

} // namespace L1
} // namespace Feeds
} // namespace QV
