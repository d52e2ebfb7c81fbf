#include "T2Pack.h"

#include <cstring>

namespace t2_standin {

void putU32(std::string& out, uint32_t v)
{
    char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
    out.append(b, 4);
}

void putText(std::string& out, const std::string& text)
{
    putU32(out, static_cast<uint32_t>(text.size()));
    out += text;
}

namespace {
// A dataset's head around its column descriptions, which `columns` writes.
template <typename Columns>
void putHead(std::string& out, const std::string& name, int32_t returnCode, std::size_t count, Columns&& columns,
             std::size_t rows)
{
    putText(out, name);
    putU32(out, static_cast<uint32_t>(returnCode));
    putU32(out, static_cast<uint32_t>(count));
    columns();
    putU32(out, static_cast<uint32_t>(rows));
}
} // namespace

void putDatasetHead(std::string& out, const std::string& name, int32_t returnCode, const std::vector<Column>& columns,
                    std::size_t rows)
{
    putHead(out, name, returnCode, columns.size(), [&] {
        for (const Column& c : columns) putColumn(out, c.name.data(), c.name.size(), c.type, c.width, c.scale);
    }, rows);
}

void putDatasetHead(std::string& out, const std::string& name, int32_t returnCode, std::size_t count,
                    const std::string& packedColumns, std::size_t rows)
{
    putHead(out, name, returnCode, count, [&] { out += packedColumns; }, rows);
}

void putColumn(std::string& out, const char* name, std::size_t nameSize, char type, int32_t width, int32_t scale)
{
    putU32(out, static_cast<uint32_t>(nameSize));
    out.append(name, nameSize);
    out.push_back(type);
    putU32(out, static_cast<uint32_t>(width));
    putU32(out, static_cast<uint32_t>(scale));
}

std::size_t datasetHeadSize(const std::string& name, std::size_t packedColumnsSize)
{
    return 4 + name.size() + 12 + packedColumnsSize;
}

std::size_t datasetHeadSize(const std::string& name, const std::vector<Column>& columns)
{
    std::size_t size = 0;
    for (const Column& c : columns) size += 4 + c.name.size() + 9;
    return datasetHeadSize(name, size);
}

std::string encodePacked(const std::vector<Dataset>& sets)
{
    std::size_t size = 8; // one allocation: the size is known before the first byte
    for (const Dataset& d : sets) {
        size += datasetHeadSize(d.name, d.columns);
        for (const std::string& cell : d.cells) size += 4 + cell.size();
        const std::size_t all = d.rows * d.columns.size();
        if (all > d.cells.size()) size += 4 * (all - d.cells.size());
    }
    std::string out;
    out.reserve(size);
    out = "T2P1";
    putU32(out, static_cast<uint32_t>(sets.size()));
    for (const Dataset& d : sets) {
        putDatasetHead(out, d.name, d.returnCode, d.columns, d.rows);
        for (std::size_t i = 0; i < d.rows * d.columns.size(); ++i)
            putText(out, i < d.cells.size() ? d.cells[i] : std::string());
    }
    return out;
}

bool Reader::u32(uint32_t& v)
{
    if (m_left < 4) return false;
    v = uint32_t(m_data[0]) | uint32_t(m_data[1]) << 8 | uint32_t(m_data[2]) << 16 | uint32_t(m_data[3]) << 24;
    m_data += 4;
    m_left -= 4;
    return true;
}

bool Reader::i32(int32_t& v)
{
    uint32_t u = 0;
    if (!u32(u)) return false;
    std::memcpy(&v, &u, 4);
    return true;
}

bool Reader::u8(uint8_t& v)
{
    if (m_left < 1) return false;
    v = *m_data++;
    --m_left;
    return true;
}

bool Reader::text(std::string& v)
{
    uint32_t n = 0;
    if (!u32(n) || n > m_left) return false;
    v.assign(reinterpret_cast<const char*>(m_data), n);
    m_data += n;
    m_left -= n;
    return true;
}

namespace {
struct IntoDatasets {
    std::vector<Dataset>& sets;
    void datasets(uint32_t count) { sets.reserve(count); }
    void dataset(const char* name, uint32_t size, int32_t returnCode, uint32_t columns)
    {
        sets.emplace_back();
        Dataset& d = sets.back();
        d.name.assign(name, size);
        d.returnCode = returnCode;
        d.columns.reserve(columns);
    }
    void column(const char* name, uint32_t size, char type, int32_t width, int32_t scale)
    {
        sets.back().columns.push_back(Column{std::string(name, size), type, width, scale});
    }
    void rows(uint32_t rows)
    {
        Dataset& d = sets.back();
        d.rows = rows;
        d.cells.reserve(std::size_t(rows) * d.columns.size());
    }
    void cell(std::size_t, const char* bytes, uint32_t size) { sets.back().cells.emplace_back(bytes, size); }
};

struct CheckOnly {
    void datasets(uint32_t) {}
    void dataset(const char*, uint32_t, int32_t, uint32_t) {}
    void column(const char*, uint32_t, char, int32_t, int32_t) {}
    void rows(uint32_t) {}
    void cell(std::size_t, const char*, uint32_t) {}
};
} // namespace

bool decodePacked(const uint8_t* data, std::size_t size, std::vector<Dataset>& sets)
{
    sets.clear();
    IntoDatasets into{sets};
    return walkPacked(data, size, into);
}

bool checkPacked(const uint8_t* data, std::size_t size)
{
    CheckOnly check;
    return walkPacked(data, size, check);
}

} // namespace t2_standin
