// Template descriptions ("template.xml" from the working folder): any text is loaded or
// refused; a loaded set then decodes the bytes after the first zero byte, so a template the
// loader let through cannot lead the decoder astray.
#include <fast/Decoder.h>
#include <fast/Template.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {
struct Sink : fast::Visitor {
    std::uint64_t sum = 0;
    void onField(const fast::Instruction&, const fast::Value& v) override
    {
        sum += v.integer + static_cast<std::uint64_t>(v.mantissa);
        for (std::uint32_t i = 0; i < v.size; ++i) sum += static_cast<unsigned char>(v.data[i]);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const void* zero = std::memchr(data, 0, size);
    const std::size_t xmlSize = zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - data) : size;
    fast::Templates templates;
    std::string error;
    if (!templates.load(std::string(reinterpret_cast<const char*>(data), xmlSize), &error)) return 0;
    if (templates.slotCount() < 0) __builtin_trap();
    for (const auto& t : templates.all())
        if (templates.find(t->id) == nullptr) __builtin_trap();
    if (!zero) return 0;
    fast::Decoder decoder(templates);
    Sink sink;
    const std::uint8_t* stream = data + xmlSize + 1;
    const std::size_t streamSize = size - xmlSize - 1;
    std::size_t pos = 0;
    while (pos < streamSize) {
        std::size_t used = 0;
        std::uint32_t id = 0;
        if (decoder.decode(stream + pos, streamSize - pos, used, id, sink) != fast::Status::Ok || used == 0) break;
        pos += used;
    }
    return 0;
}
