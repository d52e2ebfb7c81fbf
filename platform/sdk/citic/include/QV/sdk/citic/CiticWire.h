#pragma once

// The wire between the stand-in helper and the loopback CITIC service (our own). A frame is a
// 4-byte big-endian length and a body of at most kMaxFrame bytes; numbers are 4-byte
// big-endian, texts a number (length) and the bytes.
//   request 'Q' reqNo funcId callType text
//   answer  'A' reqNo code errorText table
//   push    'P' flags funcId reqNo issueType errorNo errorText hasData(1 byte) [table]
//   table   columns {name} rows {reachable(1 byte) {cell per column}}
//   cell    a text, or the length 0xFFFFFFFF alone for a column the row lacks
// The service's texts are GBK; the decoder hands them on as UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace citic_wire {

constexpr uint32_t kMaxFrame = 16u * 1024u * 1024u;
constexpr uint32_t kAbsent = 0xFFFFFFFFu;

struct Cell {
    uint32_t offset = 0;
    uint32_t size = kAbsent;
};

// Rows of named columns, decoded: every cell's UTF-8 bytes live in `text`.
struct Table {
    std::vector<std::string> names;
    std::size_t rows = 0;
    std::vector<uint8_t> reachable; // per row
    std::vector<Cell> cells;        // rows * names.size(), row by row
    std::string text;
    int column(const char* name) const; // -1 when there is none
};

struct Answer {
    uint32_t reqNo = 0;
    int32_t code = 0;
    std::string error; // UTF-8
    Table table;
};

struct Push {
    int32_t flags = 0, funcId = 0, reqNo = 0, issueType = 0, errorNo = 0;
    std::string error; // UTF-8
    bool hasData = false;
    Table table;
};

// A row for the encoder: (column, GBK text); a column a row lacks is left out of it.
using Row = std::vector<std::pair<std::string, std::string>>;
struct OutRow {
    Row cells;
    bool reachable = true;
};

void putU32(std::string& out, uint32_t value);
void putText(std::string& out, const std::string& text);
uint32_t getU32(const unsigned char* p);
std::string frame(const std::string& body);

std::string encodeRequest(uint32_t reqNo, int32_t funcId, int32_t callType, const std::string& text);
// Columns are every column any row has, in the order first seen.
void encodeTable(std::string& out, const std::vector<OutRow>& rows);
std::string encodeAnswer(uint32_t reqNo, int32_t code, const std::string& error, const std::vector<OutRow>& rows);
std::string encodePush(int32_t flags, int32_t funcId, int32_t reqNo, int32_t issueType, int32_t errorNo,
                       const std::string& error, bool hasData, const std::vector<OutRow>& rows);

// Decoders of a frame's body; false with the reason when a length or count goes beyond it.
bool decodeRequest(const unsigned char* data, std::size_t size, uint32_t& reqNo, int32_t& funcId,
                   int32_t& callType, std::string& text, std::string& error);
bool decodeAnswer(const unsigned char* data, std::size_t size, Answer& answer, std::string& error);
bool decodePush(const unsigned char* data, std::size_t size, Push& push, std::string& error);

// The service's reading of a request text "key:value,key:value": false when a piece has no
// ':' or an empty key; a value is everything after the piece's first ':'.
bool parseText(const std::string& text, std::vector<std::pair<std::string, std::string>>& fields);

// GBK to UTF-8 (a byte that starts no GBK character becomes '?') and back.
std::string gbkToUtf8(const std::string& text);
std::string utf8ToGbk(const std::string& text);
// The length of `text` cut to at most `limit` bytes without splitting a UTF-8 character.
std::size_t utf8Cut(const char* text, std::size_t size, std::size_t limit);

} // namespace citic_wire
