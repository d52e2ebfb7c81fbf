// IF2Packer of the stand-in: fields are declared per dataset, values fill its rows.
#include "T2Known.h"
#include "T2Pack.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace t2_standin {

class T2Packer : public Counted<IF2Packer> {
public:
    void BeginPack() override
    {
        m_sets.resize(1);
        m_sets[0].clear();
        // Room for a request's fields and values at once rather than growing by steps.
        m_sets[0].columnBytes.reserve(512);
        m_sets[0].cellBytes.reserve(512);
        m_used = 1;
        m_packed.clear();
    }
    int NewDataset(const char* name, int returnCode) override
    {
        if (m_used == m_sets.size()) m_sets.emplace_back();
        Set& d = m_sets[m_used++];
        d.clear();
        d.name = name ? name : "";
        d.returnCode = returnCode;
        return 0;
    }
    int AddField(const char* name, char type, int width, int scale) override
    {
        if (m_used == 0 || !name) return -1;
        Set& d = m_sets[m_used - 1];
        if (d.cells != 0) return -1; // fields come before values
        // Kept in its packed form: a request declares its fields anew every time.
        putColumn(d.columnBytes, name, std::strlen(name), type, width, scale);
        ++d.columns;
        return 0;
    }
    int AddStr(const char* value) override { return value ? add(value, std::strlen(value)) : add("", 0); }
    int AddInt(int value) override
    {
        char b[16];
        const auto r = std::to_chars(b, b + sizeof b, value);
        return add(b, static_cast<std::size_t>(r.ptr - b));
    }
    int AddDouble(double value) override
    {
        char b[64];
        // "%.17g": to_chars writes the same text without printf's cost (not finite: printf).
        if (std::isfinite(value)) {
            const auto r = std::to_chars(b, b + sizeof b, value, std::chars_format::general, 17);
            if (r.ec == std::errc()) return add(b, static_cast<std::size_t>(r.ptr - b));
        }
        const int n = std::snprintf(b, sizeof b, "%.17g", value);
        return add(b, n > 0 ? std::size_t(n) : 0);
    }
    int AddChar(char value) override { return value ? add(&value, 1) : add("", 0); }
    int AddRaw(const void* data, int length) override
    {
        if (length < 0 || (!data && length > 0)) return -1;
        return add(static_cast<const char*>(data), static_cast<std::size_t>(length));
    }
    void EndPack() override
    {
        // The layout encodePacked writes, straight from the cells as they were added.
        std::size_t size = 8;
        for (std::size_t i = 0; i < m_used; ++i) {
            Set& d = m_sets[i];
            const std::size_t cols = d.columns;
            if (cols != 0)
                for (; d.cells % cols != 0; ++d.cells) putU32(d.cellBytes, 0); // the last row filled up
            size += datasetHeadSize(d.name, d.columnBytes.size()) + d.cellBytes.size();
        }
        m_packed.clear();
        m_packed.reserve(size);
        m_packed = "T2P1";
        putU32(m_packed, static_cast<uint32_t>(m_used));
        for (std::size_t i = 0; i < m_used; ++i) {
            const Set& d = m_sets[i];
            putDatasetHead(m_packed, d.name, d.returnCode, d.columns, d.columnBytes, d.columns == 0 ? 0 : d.cells / d.columns);
            m_packed += d.cellBytes;
        }
    }
    void* GetPackBuf() override { return m_packed.empty() ? nullptr : &m_packed[0]; }
    int GetPackLen() override { return static_cast<int>(m_packed.size()); }
    void FreeMem(void* buffer) override
    {
        if (buffer && !m_packed.empty() && buffer == &m_packed[0]) std::string().swap(m_packed);
    }

private:
    // A dataset being packed: its column descriptions and cells already in their packed form.
    struct Set {
        std::string name;
        int32_t returnCode = 0;
        std::size_t columns = 0;
        std::string columnBytes;
        std::string cellBytes;
        std::size_t cells = 0;
        void clear()
        {
            name.clear();
            returnCode = 0;
            columns = 0;
            columnBytes.clear();
            cellBytes.clear();
            cells = 0;
        }
    };

    int add(const char* value, std::size_t size)
    {
        if (m_used == 0 || m_sets[m_used - 1].columns == 0) return -1;
        Set& d = m_sets[m_used - 1];
        putU32(d.cellBytes, static_cast<uint32_t>(size));
        d.cellBytes.append(value, size);
        ++d.cells;
        return 0;
    }

    std::vector<Set> m_sets; // the first m_used are this packet's
    std::size_t m_used = 0;
    std::string m_packed;
};

IF2Packer* makePacker() { return new T2Packer; }

} // namespace t2_standin
