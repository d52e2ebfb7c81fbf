// IF2UnPacker of the stand-in over a packed buffer the caller keeps.
#include "T2Known.h"
#include "T2Pack.h"
#include "T2Text.h"

#include <cstdlib>
#include <cstring>

namespace t2_standin {

namespace {
bool isAscii(const std::string& text)
{
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}
} // namespace

class T2UnPacker : public Counted<IF2UnPacker> {
public:
    // The buffer has passed checkPacked; it is read into datasets on first use, so an answer
    // that is only copied (GetPackBuf) is never read twice.
    T2UnPacker(void* buffer, std::size_t length) : m_buffer(buffer), m_length(length) {}
    int GetDatasetCount() override { return static_cast<int>(sets().size()); }
    int SetCurrentDatasetByIndex(int index) override
    {
        if (index < 0 || index >= GetDatasetCount()) return 0;
        m_set = index;
        m_row = 0;
        return 1;
    }
    const char* GetDatasetName() override { return set() ? set()->name.c_str() : ""; }
    int GetRowCount() override { return set() ? static_cast<int>(set()->rows) : 0; }
    void First() override { m_row = 0; }
    void Next() override
    {
        if (set() && m_row < set()->rows) ++m_row;
    }
    int IsEOF() override { return !set() || m_row >= set()->rows ? 1 : 0; }
    int GetColCount() override { return set() ? static_cast<int>(set()->columns.size()) : 0; }
    const char* GetColName(int column) override
    {
        return validColumn(column) ? set()->columns[std::size_t(column)].name.c_str() : "";
    }
    char GetColType(int column) override
    {
        return validColumn(column) ? set()->columns[std::size_t(column)].type : 0;
    }
    const char* GetStrByIndex(int column) override
    {
        const std::string* c = cell(column);
        return c ? c->c_str() : "";
    }
    void* GetRawByIndex(int column, int* length) override
    {
        const std::string* c = cell(column);
        if (length) *length = c ? static_cast<int>(c->size()) : 0;
        return c ? const_cast<char*>(c->data()) : nullptr;
    }
    int FindColIndex(const char* name) override
    {
        if (!set() || !name) return -1;
        const auto& cols = set()->columns;
        const std::size_t length = std::strlen(name);
        for (std::size_t i = 0; i < cols.size(); ++i)
            if (cols[i].name.size() == length && std::memcmp(cols[i].name.data(), name, length) == 0)
                return static_cast<int>(i);
        return -1;
    }
    const char* GetStr(const char* name) override { return GetStrByIndex(FindColIndex(name)); }
    int GetInt(const char* name) override
    {
        const std::string* c = cell(FindColIndex(name));
        if (!c) return 0;
        const long long v = std::strtoll(c->c_str(), nullptr, 10);
        return v > INT32_MAX || v < INT32_MIN ? 0 : static_cast<int>(v);
    }
    double GetDouble(const char* name) override
    {
        const std::string* c = cell(FindColIndex(name));
        return c ? std::strtod(c->c_str(), nullptr) : 0.0;
    }
    char GetChar(const char* name) override
    {
        const std::string* c = cell(FindColIndex(name));
        return c && !c->empty() ? (*c)[0] : 0;
    }
    void* GetPackBuf() override { return m_buffer; }
    int GetPackLen() override { return static_cast<int>(m_length); }

private:
    const Dataset* set() const
    {
        const std::vector<Dataset>& all = sets();
        return m_set >= 0 && std::size_t(m_set) < all.size() ? &all[std::size_t(m_set)] : nullptr;
    }
    bool validColumn(int column) const
    {
        return set() && column >= 0 && std::size_t(column) < set()->columns.size();
    }
    const std::string* cell(int column) const
    {
        if (!validColumn(column) || m_row >= set()->rows) return nullptr;
        return &set()->cells[m_row * set()->columns.size() + std::size_t(column)];
    }

    const std::vector<Dataset>& sets() const
    {
        if (!m_decoded) {
            m_decoded = true;
            // A buffer changed since it was checked reads as empty.
            if (!decodePacked(static_cast<const uint8_t*>(m_buffer), m_length, m_sets)) m_sets.clear();
            // Texts come from the gateway in GBK; inside they are UTF-8.
            for (Dataset& d : m_sets)
                for (std::size_t i = 0; i < d.cells.size(); ++i)
                    if (d.columns[i % d.columns.size()].type != 'R' && !isAscii(d.cells[i]))
                        d.cells[i] = gbkToUtf8(d.cells[i]);
        }
        return m_sets;
    }

    void* m_buffer;
    std::size_t m_length;
    mutable std::vector<Dataset> m_sets;
    mutable bool m_decoded = false;
    int m_set = 0;
    std::size_t m_row = 0;
};

IF2UnPacker* makeUnPacker(void* buffer, unsigned int length)
{
    if (!checkPacked(static_cast<const uint8_t*>(buffer), length)) return nullptr;
    return new T2UnPacker(buffer, length);
}

} // namespace t2_standin
