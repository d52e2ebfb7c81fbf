#pragma once

// The stand-in's packed buffer: ours, not the vendor's.
//   "T2P1" datasets:u32 {dataset}
//   dataset  name:text returnCode:i32 columns:u32 {name:text type:u8 width:i32 scale:i32}
//            rows:u32 {cell per column, row by row}
//   text, cell  length:u32 bytes
// Integers are little-endian. A reader believes a count only as far as the bytes left can
// hold it, and rejects a buffer that is cut or has bytes after its last dataset.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace t2_standin {

constexpr uint32_t kMaxPacked = 64u * 1024u * 1024u;
constexpr uint32_t kMaxDatasets = 64;
constexpr uint32_t kMaxColumns = 4096;

struct Column {
    std::string name;
    char type = 'S';
    int32_t width = 0;
    int32_t scale = 0;
};

struct Dataset {
    std::string name;
    int32_t returnCode = 0;
    std::vector<Column> columns;
    std::size_t rows = 0;
    std::vector<std::string> cells; // rows * columns.size()
};

void putU32(std::string& out, uint32_t v);
void putText(std::string& out, const std::string& text);
// One column's description: name, type, width and scale.
void putColumn(std::string& out, const char* name, std::size_t nameSize, char type, int32_t width, int32_t scale);
// One dataset's head, its cells to follow (row by row, each as a text), and its size.
void putDatasetHead(std::string& out, const std::string& name, int32_t returnCode, const std::vector<Column>& columns,
                    std::size_t rows);
std::size_t datasetHeadSize(const std::string& name, const std::vector<Column>& columns);
// The same with the column descriptions already packed (putColumn), `count` of them.
void putDatasetHead(std::string& out, const std::string& name, int32_t returnCode, std::size_t count,
                    const std::string& packedColumns, std::size_t rows);
std::size_t datasetHeadSize(const std::string& name, std::size_t packedColumnsSize);
std::string encodePacked(const std::vector<Dataset>& sets);
// False for a cut, overlong or inconsistent buffer; `sets` is then undefined.
bool decodePacked(const uint8_t* data, std::size_t size, std::vector<Dataset>& sets);
// The same checks as decodePacked, without keeping anything.
bool checkPacked(const uint8_t* data, std::size_t size);

// A reader over bytes that checks every length against what is left.
class Reader {
public:
    Reader(const uint8_t* data, std::size_t size) : m_data(data), m_left(size) {}
    bool u32(uint32_t& v);
    bool i32(int32_t& v);
    bool u8(uint8_t& v);
    bool text(std::string& v);
    std::size_t left() const { return m_left; }
    const uint8_t* at() const { return m_data; }
    // Passes bytes the caller has checked are there.
    void skip(std::size_t n)
    {
        m_data += n;
        m_left -= n;
    }

private:
    const uint8_t* m_data;
    std::size_t m_left;
};

// The one walk over a packed buffer: checks it and tells `v` what it holds, in order:
//   v.datasets(count); then per dataset v.dataset(name, nameSize, returnCode, columns),
//   v.column(name, nameSize, type, width, scale) per column, v.rows(rows) and
//   v.cell(column, bytes, size) per cell, row by row.
// Texts point into `data`. False for a cut, overlong or inconsistent buffer (the visitor may
// then have seen part of it).
template <typename Visitor>
bool walkPacked(const uint8_t* data, std::size_t size, Visitor& v)
{
    if (!data || size < 8 || size > kMaxPacked || std::memcmp(data, "T2P1", 4) != 0) return false;
    Reader r(data + 4, size - 4);
    uint32_t count = 0;
    if (!r.u32(count) || count > kMaxDatasets) return false;
    v.datasets(count);
    const char* bytes = nullptr;
    uint32_t n = 0;
    auto text = [&r, &bytes, &n] {
        if (!r.u32(n) || n > r.left()) return false;
        bytes = reinterpret_cast<const char*>(r.at());
        r.skip(n);
        return true;
    };
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t cols = 0, rows = 0;
        int32_t returnCode = 0;
        if (!text()) return false;
        const char* name = bytes;
        const uint32_t nameSize = n;
        if (!r.i32(returnCode) || !r.u32(cols) || cols > kMaxColumns) return false;
        if (cols > r.left() / 17) return false; // a column takes at least 17 bytes
        v.dataset(name, nameSize, returnCode, cols);
        for (uint32_t c = 0; c < cols; ++c) {
            uint8_t type = 0;
            int32_t width = 0, scale = 0;
            if (!text()) return false;
            const char* columnName = bytes;
            const uint32_t columnNameSize = n;
            if (!r.u8(type) || !r.i32(width) || !r.i32(scale)) return false;
            v.column(columnName, columnNameSize, static_cast<char>(type), width, scale);
        }
        if (!r.u32(rows)) return false;
        // Every cell takes at least its 4-byte length: rows beyond that cannot be there.
        if (cols == 0) {
            if (rows != 0) return false;
        } else if (rows > r.left() / 4 / cols) {
            return false;
        }
        v.rows(rows);
        const std::size_t cells = std::size_t(rows) * cols;
        std::size_t column = 0;
        for (std::size_t i = 0; i < cells; ++i) {
            if (!text()) return false;
            v.cell(column, bytes, n);
            if (++column == cols) column = 0;
        }
    }
    return r.left() == 0;
}

} // namespace t2_standin
