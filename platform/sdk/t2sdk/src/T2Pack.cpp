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

std::string encodePacked(const std::vector<Dataset>& sets)
{
    std::size_t size = 8; // one allocation: the size is known before the first byte
    for (const Dataset& d : sets) {
        size += 4 + d.name.size() + 12;
        for (const Column& c : d.columns) size += 4 + c.name.size() + 9;
        for (const std::string& cell : d.cells) size += 4 + cell.size();
        const std::size_t all = d.rows * d.columns.size();
        if (all > d.cells.size()) size += 4 * (all - d.cells.size());
    }
    std::string out;
    out.reserve(size);
    out = "T2P1";
    putU32(out, static_cast<uint32_t>(sets.size()));
    for (const Dataset& d : sets) {
        putText(out, d.name);
        putU32(out, static_cast<uint32_t>(d.returnCode));
        putU32(out, static_cast<uint32_t>(d.columns.size()));
        for (const Column& c : d.columns) {
            putText(out, c.name);
            out.push_back(c.type);
            putU32(out, static_cast<uint32_t>(c.width));
            putU32(out, static_cast<uint32_t>(c.scale));
        }
        putU32(out, static_cast<uint32_t>(d.rows));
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

bool Reader::skipText()
{
    uint32_t n = 0;
    if (!u32(n) || n > m_left) return false;
    m_data += n;
    m_left -= n;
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
// One walk for both: with `sets` the buffer is read into them, without it only checked.
bool walkPacked(const uint8_t* data, std::size_t size, std::vector<Dataset>* sets)
{
    if (sets) sets->clear();
    if (!data || size < 8 || size > kMaxPacked || std::memcmp(data, "T2P1", 4) != 0) return false;
    Reader r(data + 4, size - 4);
    uint32_t count = 0;
    if (!r.u32(count) || count > kMaxDatasets) return false;
    if (sets) sets->resize(count);
    Dataset scratch;
    for (uint32_t k = 0; k < count; ++k) {
        Dataset& d = sets ? (*sets)[k] : scratch;
        uint32_t cols = 0, rows = 0;
        if (!r.text(d.name) || !r.i32(d.returnCode) || !r.u32(cols) || cols > kMaxColumns) return false;
        if (cols > r.left() / 17) return false; // a column takes at least 17 bytes
        d.columns.resize(cols);
        for (Column& c : d.columns) {
            uint8_t t = 0;
            if (!r.text(c.name) || !r.u8(t) || !r.i32(c.width) || !r.i32(c.scale)) return false;
            c.type = static_cast<char>(t);
        }
        if (!r.u32(rows)) return false;
        // Every cell takes at least its 4-byte length: rows beyond that cannot be there.
        if (cols == 0) {
            if (rows != 0) return false;
        } else if (rows > r.left() / 4 / cols) {
            return false;
        }
        d.rows = rows;
        const std::size_t cells = std::size_t(rows) * cols;
        if (sets) {
            d.cells.resize(cells);
            for (std::string& cell : d.cells)
                if (!r.text(cell)) return false;
        } else {
            for (std::size_t i = 0; i < cells; ++i)
                if (!r.skipText()) return false;
        }
    }
    return r.left() == 0;
}
} // namespace

bool decodePacked(const uint8_t* data, std::size_t size, std::vector<Dataset>& sets)
{
    return walkPacked(data, size, &sets);
}

bool checkPacked(const uint8_t* data, std::size_t size) { return walkPacked(data, size, nullptr); }

} // namespace t2_standin
