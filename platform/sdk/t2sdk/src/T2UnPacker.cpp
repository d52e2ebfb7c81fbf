// IF2UnPacker of the stand-in over a packed buffer the caller keeps.
#include "T2Known.h"
#include "T2Pack.h"
#include "T2Text.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace t2_standin {

namespace {
bool isAscii(const char* text, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return true;
}
} // namespace

class T2UnPacker : public Counted<IF2UnPacker> {
public:
    // The buffer has passed checkPacked; it is read on first use, so an answer that is only
    // copied (GetPackBuf) is never read twice.
    T2UnPacker(void* buffer, std::size_t length) : m_buffer(buffer), m_length(length) {}
    int GetDatasetCount() override { return static_cast<int>(sets().size()); }
    int SetCurrentDatasetByIndex(int index) override
    {
        if (index < 0 || index >= GetDatasetCount()) return 0;
        m_set = index;
        m_row = 0;
        return 1;
    }
    const char* GetDatasetName() override { return set() ? text(set()->name) : ""; }
    int GetRowCount() override { return set() ? static_cast<int>(set()->rows) : 0; }
    void First() override { m_row = 0; }
    void Next() override
    {
        if (set() && m_row < set()->rows) ++m_row;
    }
    int IsEOF() override { return !set() || m_row >= set()->rows ? 1 : 0; }
    int GetColCount() override { return set() ? static_cast<int>(set()->columns) : 0; }
    const char* GetColName(int column) override
    {
        const Col* c = col(column);
        return c ? text(c->name) : "";
    }
    char GetColType(int column) override
    {
        const Col* c = col(column);
        return c ? c->type : 0;
    }
    const char* GetStrByIndex(int column) override
    {
        const Cell* c = cell(column);
        return c ? text(c->at) : "";
    }
    void* GetRawByIndex(int column, int* length) override
    {
        const Cell* c = cell(column);
        if (length) *length = c ? static_cast<int>(c->size) : 0;
        return c ? const_cast<char*>(text(c->at)) : nullptr;
    }
    int FindColIndex(const char* name) override
    {
        const Set* s = set();
        if (!s || !name) return -1;
        const std::size_t length = std::strlen(name);
        for (std::size_t i = 0; i < s->columns; ++i) {
            const Col& c = m_cols[s->firstColumn + i];
            if (c.nameSize == length && std::memcmp(text(c.name), name, length) == 0) return static_cast<int>(i);
        }
        return -1;
    }
    const char* GetStr(const char* name) override { return GetStrByIndex(FindColIndex(name)); }
    int GetInt(const char* name) override
    {
        const Cell* c = cell(FindColIndex(name));
        if (!c) return 0;
        const long long v = std::strtoll(text(c->at), nullptr, 10);
        return v > INT32_MAX || v < INT32_MIN ? 0 : static_cast<int>(v);
    }
    double GetDouble(const char* name) override
    {
        const Cell* c = cell(FindColIndex(name));
        return c ? std::strtod(text(c->at), nullptr) : 0.0;
    }
    char GetChar(const char* name) override
    {
        const Cell* c = cell(FindColIndex(name));
        return c && c->size > 0 ? text(c->at)[0] : 0;
    }
    void* GetPackBuf() override { return m_buffer; }
    int GetPackLen() override { return static_cast<int>(m_length); }

    // Reads the buffer now, checking it on the way; false when it is cut, overlong or inconsistent.
    bool readNow()
    {
        m_decoded = true;
        if (decode()) return true;
        m_sets.clear();
        m_cols.clear();
        m_cells.clear();
        return false;
    }

private:
    // Every name and value is held once in m_text, each followed by a NUL; the tables hold
    // where. One read of the buffer makes a handful of allocations, not one per value.
    struct Col {
        uint32_t name;
        uint32_t nameSize;
        char type;
    };
    struct Cell {
        uint32_t at;
        uint32_t size;
    };
    struct Set {
        uint32_t name;
        std::size_t columns;
        std::size_t firstColumn;
        std::size_t rows;
        std::size_t firstCell;
    };

    const char* text(uint32_t at) const { return m_text.data() + at; }
    const Set* set() const
    {
        const std::vector<Set>& all = sets();
        return m_set >= 0 && std::size_t(m_set) < all.size() ? &all[std::size_t(m_set)] : nullptr;
    }
    const Col* col(int column) const
    {
        const Set* s = set();
        return s && column >= 0 && std::size_t(column) < s->columns ? &m_cols[s->firstColumn + std::size_t(column)] : nullptr;
    }
    const Cell* cell(int column) const
    {
        const Set* s = set();
        if (!s || column < 0 || std::size_t(column) >= s->columns || m_row >= s->rows) return nullptr;
        return &m_cells[s->firstCell + m_row * s->columns + std::size_t(column)];
    }

    uint32_t keep(const char* bytes, std::size_t size) const
    {
        const uint32_t at = static_cast<uint32_t>(m_text.size());
        m_text.append(bytes, size);
        m_text.push_back('\0');
        return at;
    }

    // Reads the buffer into the tables through the one walk that checks the layout.
    struct IntoTables {
        const T2UnPacker& u;
        void datasets(uint32_t count) { u.m_sets.reserve(count); }
        void dataset(const char* name, uint32_t size, int32_t, uint32_t columns)
        {
            Set s{};
            s.name = u.keep(name, size);
            s.columns = columns;
            s.firstColumn = u.m_cols.size();
            u.m_sets.push_back(s);
            u.m_cols.reserve(u.m_cols.size() + columns); // the walk has checked the bytes can hold them
        }
        void column(const char* name, uint32_t size, char type, int32_t, int32_t)
        {
            u.m_cols.push_back(Col{u.keep(name, size), size, type});
        }
        void rows(uint32_t rows)
        {
            Set& s = u.m_sets.back();
            s.rows = rows;
            s.firstCell = u.m_cells.size();
            u.m_cells.reserve(u.m_cells.size() + std::size_t(rows) * s.columns);
        }
        void cell(std::size_t column, const char* bytes, uint32_t size)
        {
            // Texts come from the gateway in GBK; inside they are UTF-8.
            if (u.m_cols[u.m_sets.back().firstColumn + column].type != 'R' && !isAscii(bytes, size)) {
                const std::string utf8 = gbkToUtf8(std::string(bytes, size));
                u.m_cells.push_back(Cell{u.keep(utf8.data(), utf8.size()), static_cast<uint32_t>(utf8.size())});
            } else {
                u.m_cells.push_back(Cell{u.keep(bytes, size), size});
            }
        }
    };

    bool decode() const
    {
        // Each value and name has a 4-byte length in the buffer and a NUL here: the text fits
        // in this much unless GBK texts grow as UTF-8.
        if (m_length <= kMaxPacked) m_text.reserve(m_length + m_length / 4 + 1);
        IntoTables into{*this};
        return walkPacked(static_cast<const uint8_t*>(m_buffer), m_length, into);
    }

    const std::vector<Set>& sets() const
    {
        if (!m_decoded) {
            m_decoded = true;
            // A buffer changed since it was checked reads as empty.
            if (!decode()) {
                m_sets.clear();
                m_cols.clear();
                m_cells.clear();
            }
        }
        return m_sets;
    }

    void* m_buffer;
    std::size_t m_length;
    mutable std::string m_text;
    mutable std::vector<Set> m_sets;
    mutable std::vector<Col> m_cols;
    mutable std::vector<Cell> m_cells;
    mutable bool m_decoded = false;
    int m_set = 0;
    std::size_t m_row = 0;
};

IF2UnPacker* makeUnPacker(void* buffer, unsigned int length)
{
    if (!checkPacked(static_cast<const uint8_t*>(buffer), length)) return nullptr;
    return new T2UnPacker(buffer, length);
}

IF2UnPacker* makeReadUnPacker(void* buffer, unsigned int length)
{
    auto* u = new T2UnPacker(buffer, length);
    if (u->readNow()) return u;
    u->Release(); // no reference was taken: this one deletes it
    return nullptr;
}

} // namespace t2_standin
