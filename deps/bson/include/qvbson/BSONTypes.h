#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace bson {

// Element type codes as the BSON format numbers them.
enum BSONType {
    MinKey = -1,
    EOO = 0,
    NumberDouble = 1,
    String = 2,
    Object = 3,
    Array = 4,
    BinData = 5,
    Undefined = 6,
    jstOID = 7,
    Bool = 8,
    Date = 9,
    jstNULL = 10,
    RegEx = 11,
    DBRef = 12,
    Code = 13,
    Symbol = 14,
    CodeWScope = 15,
    NumberInt = 16,
    Timestamp = 17,
    NumberLong = 18,
    NumberDecimal = 19,
    MaxKey = 127
};

enum BinDataType {
    BinDataGeneral = 0,
    Function = 1,
    ByteArrayDeprecated = 2,
    bdtUUID = 3,
    newUUID = 4,
    MD5Type = 5,
    bdtCustom = 128
};

// Largest document accepted from outside: 16 MiB of data plus 16 KiB of headroom.
constexpr std::size_t kMaxDocumentSize = 16793600;

// Documents nested deeper than this are rejected, so no reader recurses without bound.
constexpr int kMaxNestingDepth = 100;

// Raised for malformed input and for reading an element as a type it does not have.
class BSONException : public std::runtime_error {
public:
    explicit BSONException(const std::string& what) : std::runtime_error(what) {}
};

} // namespace bson
