#pragma once

// The stand-in kit's wire to its server. A frame is a 4-byte big-endian length and a body
// of at most kMaxFrame bytes. Texts are a 4-byte big-endian length and the bytes.
//   request  'C' server user password              connect
//            'X' funcid sysparam count {name value} execute one request
//   answer   'c' code                               connect result
//            'x' errorCode openCode sets {set}      execute result
//   set      columns {name} rows {cell per column}
//   cell     a text, or the length 0xFFFFFFFF alone for a column the row lacks
// A set names its columns once: a page of a thousand rows would otherwise carry every
// column name a thousand times, and the reader would search them by name row by row.
// Texts from the server are GBK; the decoder hands them on as UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kcbp_standin {

constexpr uint32_t kMaxFrame = 16u * 1024u * 1024u;
constexpr uint32_t kAbsent = 0xFFFFFFFFu;

// One column text of a row: its UTF-8 bytes in the answer's text, or absent.
struct Cell {
    uint32_t offset = 0;
    uint32_t size = kAbsent;
};

struct ResultSet {
    std::vector<std::string> names; // column names, as the set lists them
    std::size_t rows = 0;
    std::vector<Cell> cells; // rows * names.size(), row by row
};

struct Answer {
    int32_t errorCode = 0;
    int32_t openCode = 0;
    std::vector<ResultSet> sets;
    std::string text; // the bytes of every cell, converted to UTF-8

    // The column index of `name` in `set`, -1 when the set has none; `hint` is tried first.
    static int column(const ResultSet& set, const char* name, int hint);
};

void putU32(std::string& out, uint32_t value);
void putText(std::string& out, const std::string& text);
// A whole frame: length and body.
std::string frame(const std::string& body);

// Decodes the body of an 'x' answer into `answer` (its storage is reused). False with the
// reason when any length or count goes beyond the bytes given.
bool decodeAnswer(const uint8_t* data, std::size_t size, Answer& answer, std::string& error);

// GBK to UTF-8; a byte that starts no GBK character becomes '?'.
std::string gbkToUtf8(const std::string& text);
// Appends the UTF-8 form of `n` GBK bytes to `out`.
void appendGbkAsUtf8(const char* text, std::size_t n, std::string& out);
// Cuts UTF-8 to at most `limit` bytes without splitting a character.
std::size_t utf8Cut(const std::string& text, std::size_t limit);
std::size_t utf8Cut(const char* text, std::size_t size, std::size_t limit);

} // namespace kcbp_standin
