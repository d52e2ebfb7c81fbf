// IF2Packer of the stand-in: fields are declared per dataset, values fill its rows.
#include "T2Known.h"
#include "T2Pack.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace t2_standin {

class T2Packer : public Counted<IF2Packer> {
public:
    void BeginPack() override
    {
        m_sets.assign(1, Dataset{});
        m_value = 0;
        m_packed.clear();
    }
    int NewDataset(const char* name, int returnCode) override
    {
        m_sets.emplace_back();
        m_sets.back().name = name ? name : "";
        m_sets.back().returnCode = returnCode;
        m_value = 0;
        return 0;
    }
    int AddField(const char* name, char type, int width, int scale) override
    {
        if (m_sets.empty() || !name) return -1;
        Dataset& d = m_sets.back();
        if (!d.cells.empty()) return -1; // fields come before values
        d.columns.push_back(Column{name, type, width, scale});
        return 0;
    }
    int AddStr(const char* value) override { return add(value ? value : ""); }
    int AddInt(int value) override { return add(std::to_string(value)); }
    int AddDouble(double value) override
    {
        char b[64];
        std::snprintf(b, sizeof b, "%.17g", value);
        return add(b);
    }
    int AddChar(char value) override { return add(value ? std::string(1, value) : std::string()); }
    int AddRaw(const void* data, int length) override
    {
        if (length < 0 || (!data && length > 0)) return -1;
        return add(std::string(static_cast<const char*>(data), static_cast<std::size_t>(length)));
    }
    void EndPack() override
    {
        for (Dataset& d : m_sets) {
            const std::size_t cols = d.columns.size();
            if (cols == 0) continue;
            d.cells.resize((d.cells.size() + cols - 1) / cols * cols);
            d.rows = d.cells.size() / cols;
        }
        m_packed = encodePacked(m_sets);
    }
    void* GetPackBuf() override { return m_packed.empty() ? nullptr : &m_packed[0]; }
    int GetPackLen() override { return static_cast<int>(m_packed.size()); }
    void FreeMem(void* buffer) override
    {
        if (buffer && !m_packed.empty() && buffer == &m_packed[0]) std::string().swap(m_packed);
    }

private:
    int add(std::string value)
    {
        if (m_sets.empty() || m_sets.back().columns.empty()) return -1;
        m_sets.back().cells.push_back(std::move(value));
        return 0;
    }

    std::vector<Dataset> m_sets;
    std::size_t m_value = 0;
    std::string m_packed;
};

IF2Packer* makePacker() { return new T2Packer; }

} // namespace t2_standin
