// Decodes arbitrary bytes as a stream of FAST messages against a template description
// that uses every operator the decoder knows.
#include <fast/Decoder.h>

#include <cstddef>
#include <cstdint>

namespace {

const char* kTemplates = R"(<templates>
  <template name="A" id="1">
    <uInt32 name="a"><copy/></uInt32>
    <int64 name="b" presence="optional"><delta/></int64>
    <uInt64 name="c"><increment value="5"/></uInt64>
    <int32 name="d" presence="optional"><default value="-1"/></int32>
    <string name="e" presence="optional"><delta/></string>
    <string name="f"><copy value="x"/></string>
    <string name="g" presence="optional"><tail/></string>
    <byteVector name="h" presence="optional"/>
    <string name="u" charset="unicode" presence="optional"><copy/></string>
    <decimal name="i" presence="optional"><delta/></decimal>
    <decimal name="j"><exponent><copy value="-2"/></exponent><mantissa><delta/></mantissa></decimal>
    <sequence name="s" presence="optional">
      <length name="n"><copy/></length>
      <uInt32 name="p"><delta/></uInt32>
      <sequence name="q"><length name="m"/><uInt32 name="r" presence="optional"><copy/></uInt32></sequence>
    </sequence>
    <group name="grp" presence="optional"><uInt32 name="gv"><default value="1"/></uInt32></group>
  </template>
  <template name="B" id="2"><uInt32 name="k"><constant value="3"/></uInt32><decimal name="z"/></template>
</templates>)";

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
    static fast::Templates templates;
    static bool loaded = templates.load(kTemplates);
    if (!loaded) return 0;
    fast::Decoder decoder(templates);
    Sink sink;
    std::size_t pos = 0;
    while (pos < size) {
        std::size_t used = 0;
        std::uint32_t id = 0;
        if (decoder.decode(data + pos, size - pos, used, id, sink) != fast::Status::Ok || used == 0) break;
        pos += used;
    }
    return 0;
}
