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
    bool skipText();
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

} // namespace t2_standin
