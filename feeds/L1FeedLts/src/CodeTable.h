#pragma once

// Entries keyed by instrument code, looked up for every tick through the packed-code index.
// Entries keep their address until clear(). One thread at a time.

#include <QV/Base/Common/PackedCodeIndex.h>

#include <cstddef>
#include <cstring>
#include <deque>
#include <string>

namespace QV {
namespace Feeds {
namespace L1 {

template <typename Entry>
class CodeTable {
public:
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

    std::size_t size() const { return m_entries.size(); }

    void clear()
    {
        m_index.clear();
        m_entries.clear();
    }

private:
    QV::Base::Common::PackedCodeIndex<Entry*> m_index;
    std::deque<Entry> m_entries;
};

} // namespace L1
} // namespace Feeds
} // namespace QV
