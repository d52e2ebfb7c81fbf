#pragma once

// The stand-in kit's wire to an Apex system. A frame is a 4-byte big-endian length and a body
// of at most kMaxFrame bytes; numbers are 4-byte big-endian, texts a length and the bytes.
//   kit    'C' user password appName appVersion info1..info4        sign on
//          'R' requestId function node count {tag text}              one request
//          'S' subscriptionId pushCode text customer password        a push subscription
//                                                                    (password as Fix_Encode gives it)
//   system 'c' handleCap code message                                sign-on answer (cap 0: none)
//          'a' requestId code message table                          a request's answer
//          's' subscriptionId code message                           subscription answer
//          'p' pushCode code message table                           a pushed message (one row)
//   table  columns {tag} rows {cell per column}
//   cell   a text, or the length 0xFFFFFFFF alone for a field the row lacks
// A table names its columns once, so a page of rows does not carry every tag per row.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fixapi_standin {

constexpr uint32_t kMaxFrame = 16u * 1024u * 1024u;
constexpr uint32_t kAbsent = 0xFFFFFFFFu;

struct Cell {
    uint32_t offset = 0;
    uint32_t size = kAbsent;
};

// One message of the Apex system, its storage reused from message to message.
struct ServerMessage {
    char kind = 0;
    uint32_t id = 0; // handle cap, request id, subscription id or push code (by kind)
    int32_t code = 0;
    std::string message;
    std::vector<uint32_t> tags;
    uint32_t rows = 0;
    std::vector<Cell> cells; // rows * tags.size(), row by row
    std::string text;        // the bytes of every cell

    // The column of `tag`, -1 when the table has none.
    int column(uint32_t tag) const;
    // The cell of (row, tag); false when the row or the field is absent.
    bool cell(uint32_t row, uint32_t tag, const char*& data, std::size_t& size) const;
};

void putU32(std::string& out, uint32_t value);
void putText(std::string& out, const std::string& text);
// A whole frame: length and body.
std::string frame(const std::string& body);

std::string encodeConnect(const std::string& user, const std::string& password, const std::string& appName,
                          const std::string& appVersion, const std::string (&info)[4]);
std::string encodeRequest(uint32_t requestId, uint32_t function, const std::string& node,
                          const std::vector<std::pair<uint32_t, std::string>>& fields);
std::string encodeSubscribe(uint32_t subscriptionId, uint32_t pushCode, const std::string& text,
                            const std::string& customer, const std::string& encodedPassword);

// Decodes the body of a message of the Apex system. False with the reason when the kind is
// unknown or any length or count goes beyond the bytes given.
bool decodeServerMessage(const uint8_t* data, std::size_t size, ServerMessage& message, std::string& error);

// The kit's password encoding, in place over the first `size` bytes: printable ASCII is
// shifted within the printable range by a key that depends on the position; other bytes stay.
void encodePassword(char* text, std::size_t size);

// The number of bytes of `text` (size bytes) that fit in `limit` bytes without splitting a
// UTF-8 character.
std::size_t utf8Cut(const char* text, std::size_t size, std::size_t limit);

} // namespace fixapi_standin
