#pragma once

// The stand-in kit's wire to its server. A frame is a 4-byte big-endian length and a body
// of at most kMaxFrame bytes. Texts are a 4-byte big-endian length and the bytes.
//   request  'C' server user password              connect
//            'X' funcid sysparam count {name value} execute one request
//   answer   'c' code                               connect result
//            'x' errorCode openCode sets {rows {pairs {name value}}}
// Texts from the server are GBK; the decoder hands them on as UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kcbp_standin {

constexpr uint32_t kMaxFrame = 16u * 1024u * 1024u;

using Row = std::vector<std::pair<std::string, std::string>>;
using ResultSet = std::vector<Row>;

struct Answer {
    int32_t errorCode = 0;
    int32_t openCode = 0;
    std::vector<ResultSet> sets;
};

void putU32(std::string& out, uint32_t value);
void putText(std::string& out, const std::string& text);
// A whole frame: length and body.
std::string frame(const std::string& body);

// Decodes the body of an 'x' answer. False with the reason when any length or count goes
// beyond the bytes given.
bool decodeAnswer(const uint8_t* data, std::size_t size, Answer& answer, std::string& error);

// GBK to UTF-8; a byte that starts no GBK character becomes '?'.
std::string gbkToUtf8(const std::string& text);
// Cuts UTF-8 to at most `limit` bytes without splitting a character.
std::size_t utf8Cut(const std::string& text, std::size_t limit);

} // namespace kcbp_standin
