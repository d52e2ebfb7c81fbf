#pragma once

// The block file: C and U (little-endian int32), then a zlib body that inflates to U bytes of
// UTF-8 JSON (cut at a zero byte). Reentrant: any thread.

#include <SarvikBLL/Export.h>
#include <SarvikBLL/datacenter/BlockItem.h>

#include <cstddef>
#include <memory>
#include <string>

class SARVIKBLL_API BlockFile {
public:
    BlockFile() = delete;

    enum Result { Ok = 0, BadSize, InflateFailed, LengthMismatch };

    // The JSON text of a block file's bytes.
    static Result decode(const char* data, std::size_t size, std::string& json);
    // Drops every invalid UTF-8 sequence and every character GBK cannot encode.
    static std::string keepGbkEncodable(const std::string& utf8);
    // A tree from the JSON text; null on a syntax error. `english` picks "m_BlockName_En".
    static std::shared_ptr<BlockItem> parse(const std::string& json, bool english);
};
