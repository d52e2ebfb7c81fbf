// Decodes arbitrary bytes with a compiled program and with the template walk, and stops on
// the first difference: the two decoders must agree on every field and every status.
#include <fast/Decoder.h>
#include <fast/ProgramDecoder.h>

#include "../tests/ProgramRecorder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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
    <uInt32 name="pu" presence="optional"/>
    <uInt64 name="pv"/>
    <int32 name="pi" presence="optional"><increment/></int32>
    <decimal name="k" presence="optional"><copy/></decimal>
    <decimal name="l"><default value="1.5"/></decimal>
    <decimal name="m" presence="optional"><constant value="2"/></decimal>
    <string name="n" presence="optional"><default value="dd"/></string>
    <string name="o" presence="optional"><constant value="cc"/></string>
    <sequence name="s" presence="optional">
      <length name="n"><copy/></length>
      <uInt32 name="p"><delta/></uInt32>
      <sequence name="q"><length name="m"/><uInt32 name="r" presence="optional"><copy/></uInt32></sequence>
    </sequence>
    <group name="grp" presence="optional"><uInt32 name="gv"><default value="1"/></uInt32></group>
    <group name="plain"><uInt32 name="pg"/></group>
  </template>
  <template name="B" id="2"><uInt32 name="k"><constant value="3"/></uInt32><decimal name="z"/>
    <sequence name="t"><length name="tn"><default value="1"/></length><string name="tv"/></sequence>
  </template>
</templates>)";

struct Walk : fast::Visitor {
    std::string out;
    void onMessageBegin(std::uint32_t id) override { out += "#" + std::to_string(id); }
    void onField(const fast::Instruction& f, const fast::Value& v) override
    {
        out += " " + f.name + "=" + std::to_string(v.integer) + "/" + std::to_string(v.mantissa) + "e" +
               std::to_string(v.exponent) + "'" + std::string(v.data ? v.data : "", v.size) + "'";
    }
    void onSequenceBegin(const fast::Instruction& s, std::uint32_t n) override
    {
        out += " " + s.name + "[" + std::to_string(n) + "]";
    }
    void onElementBegin(const fast::Instruction&, std::uint32_t) override { out += " {"; }
    void onElementEnd(const fast::Instruction&, std::uint32_t) override { out += " }"; }
    void onGroupBegin(const fast::Instruction& g) override { out += " " + g.name + "("; }
    void onGroupEnd(const fast::Instruction&) override { out += " )"; }
};

// The same text from the program's events.
struct Plan : fasttest::ProgramRecorder {
    void onField(int target, fast::FieldType, const fast::Value& v)
    {
        out += " " + bound[static_cast<std::size_t>(target)]->name + "=" + std::to_string(v.integer) + "/" +
               std::to_string(v.mantissa) + "e" + std::to_string(v.exponent) + "'" + std::string(v.data ? v.data : "", v.size) + "'";
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fast::Templates templates;
    static bool loaded = templates.load(kTemplates);
    static Plan plan;
    static fast::Program program;
    static bool compiled = (program.compile(templates, plan.binder()), true);
    if (!loaded || !compiled) return 0;
    fast::Decoder walkDecoder(templates);
    fast::ProgramDecoder planDecoder(program);
    Walk walk;
    plan.out.clear();
    std::size_t pos = 0;
    while (pos < size) {
        std::size_t used1 = 0, used2 = 0;
        std::uint32_t id1 = 0, id2 = 0;
        const fast::Status s1 = walkDecoder.decode(data + pos, size - pos, used1, id1, walk);
        const fast::Status s2 = planDecoder.decode(data + pos, size - pos, used2, id2, plan);
        walk.out += std::string(" !") + fast::toText(s1);
        plan.out += std::string(" !") + fast::toText(s2);
        if (s1 != s2 || used1 != used2 || (s1 == fast::Status::Ok && id1 != id2) || walk.out != plan.out) {
            std::fprintf(stderr, "walk: %s\nplan: %s\n", walk.out.c_str(), plan.out.c_str());
            std::abort();
        }
        if (s1 != fast::Status::Ok || used1 == 0) break;
        pos += used1;
    }
    return 0;
}
