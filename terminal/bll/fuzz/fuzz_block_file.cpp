// The block file: with the first byte's low bit, the rest is the whole file; otherwise it is
// the JSON text, which is also deflated into a well-formed file so both steps are reached.
#include <SarvikBLL/datacenter/BlockFile.h>

#include <SarvikCore/ZLibCompressor.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace {

std::size_t walk(const std::shared_ptr<BlockItem>& block)
{
    std::size_t n = block->m_Contracts.size();
    for (const auto& child : block->m_Childs) n += walk(child);
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string json;
    if (data[0] & 1) {
        if (BlockFile::decode(rest.data(), rest.size(), json) != BlockFile::Ok) return 0;
    } else {
        std::string body;
        if (ZLibCompressor::CompressBuf(rest, body) != 0) return 0;
        const std::int32_t head[2] = {static_cast<std::int32_t>(body.size()), static_cast<std::int32_t>(rest.size())};
        std::string file(reinterpret_cast<const char*>(head), sizeof head);
        file += body;
        if (BlockFile::decode(file.data(), file.size(), json) != BlockFile::Ok) __builtin_trap();
    }
    const std::string cleaned = BlockFile::keepGbkEncodable(json);
    for (bool english : {false, true}) {
        if (auto root = BlockFile::parse(cleaned, english)) walk(root);
    }
    return 0;
}
