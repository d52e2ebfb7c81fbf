#include <fast/Decoder.h>
#include <fast/Encoder.h>
#include <fast/ProgramDecoder.h>

#include "ProgramRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

// Counts heap allocations so a test can show that a warmed-up decoder allocates nothing.
static std::atomic<long> g_allocations{0};
void* operator new(std::size_t n)
{
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes every event as text, so expectations read like the message.
class Recorder : public fast::Visitor {
public:
    std::string out;
    void onMessageBegin(std::uint32_t id) override { out += "#" + std::to_string(id); }
    void onField(const fast::Instruction& f, const fast::Value& v) override
    {
        out += " " + f.name + "=";
        switch (f.type) {
        case fast::FieldType::Int32:
        case fast::FieldType::Int64:
            out += std::to_string(v.asInt64());
            break;
        case fast::FieldType::UInt32:
        case fast::FieldType::UInt64:
            out += std::to_string(v.integer);
            break;
        case fast::FieldType::Decimal:
            out += std::to_string(v.mantissa) + "e" + std::to_string(v.exponent);
            break;
        default:
            out += "'" + std::string(v.data, v.size) + "'";
        }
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

const char* kTemplates = R"(<?xml version="1.0"?>
<templates xmlns="http://www.fixprotocol.org/ns/fast/td/1.1">
  <template name="Plain" id="1">
    <uInt32 name="u32" id="1"/>
    <int32 name="i32" id="2"/>
    <uInt64 name="u64" id="3" presence="optional"/>
    <int64 name="i64" id="4" presence="optional"/>
    <string name="s" id="5" presence="optional"/>
    <byteVector name="b" id="6" presence="optional"/>
    <decimal name="d" id="7" presence="optional"/>
  </template>
  <template name="Ops" id="2" dictionary="template">
    <uInt32 name="k"><constant value="7"/></uInt32>
    <uInt32 name="ko" presence="optional"><constant value="8"/></uInt32>
    <uInt32 name="def"><default value="100"/></uInt32>
    <uInt32 name="cp"><copy/></uInt32>
    <uInt32 name="seq"><increment value="1"/></uInt32>
    <int64 name="dl"><delta/></int64>
    <string name="sym"><copy/></string>
    <string name="txt" presence="optional"><delta/></string>
    <decimal name="px"><exponent><copy value="-3"/></exponent><mantissa><delta/></mantissa></decimal>
    <decimal name="qty" presence="optional"><copy/></decimal>
    <sequence name="Levels">
      <length name="NoLevels"><copy/></length>
      <uInt32 name="lvPx"><delta/></uInt32>
      <uInt32 name="lvOp"><copy/></uInt32>
      <sequence name="Orders">
        <length name="NoOrders"/>
        <uInt32 name="ordQty"/>
      </sequence>
    </sequence>
    <group name="Extra" presence="optional">
      <string name="note"><default value="n/a"/></string>
    </group>
    <templateRef name="Tail"/>
  </template>
  <template name="Tail" id="3">
    <uInt32 name="tailField" id="99" presence="optional"><copy/></uInt32>
  </template>
</templates>)";

class FastTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(templates.load(kTemplates, &error)) << error;
    }

    std::string decodeAll(fast::Decoder& d, const Bytes& bytes, fast::Status* last = nullptr)
    {
        Recorder r;
        std::size_t pos = 0;
        while (pos < bytes.size()) {
            std::size_t used = 0;
            std::uint32_t id = 0;
            fast::Status s = d.decode(bytes.data() + pos, bytes.size() - pos, used, id, r);
            if (last) *last = s;
            if (s != fast::Status::Ok) {
                r.out += " !" + std::string(fast::toText(s));
                break;
            }
            pos += used;
            r.out += " |";
        }
        return r.out;
    }

    fast::Templates templates;
};

TEST_F(FastTest, ReadsStopBitIntegersOfPublishedExamples)
{
    // pmap 0xC0 (template id present), id 1, then the seven fields of "Plain".
    Bytes in = {0xC0, 0x81,
                0x39, 0x45, 0xA3,       // uInt32 942755
                0x46, 0x3A, 0xDD,       // int32 -942755
                0x80,                   // optional uInt64: null
                0x00, 0xC0,             // optional int64 63 (non-negative values travel one higher)
                0x80,                   // optional string: null
                0x84, 'a', 'b', 'c',    // optional byte vector of 3 (length travels one higher)
                0xFE, 0x39, 0x45, 0xA4}; // optional decimal: exponent -2, mantissa 942756
    fast::Decoder d(templates);
    EXPECT_EQ(decodeAll(d, in), "#1 u32=942755 i32=-942755 i64=63 b='abc' d=942756e-2 |");
}

TEST_F(FastTest, TellsEmptyNullAndNulStringsApart)
{
    struct Case {
        Bytes text;
        std::string expected;
    } cases[] = {
        {{0x80}, ""},                       // null: not reported
        {{0x00, 0x80}, " s=''"},            // empty
        {{0x00, 0x00, 0x80}, std::string(" s='") + '\0' + "'"},
        {{'h', 'i' | 0x80}, " s='hi'"},
    };
    for (const Case& c : cases) {
        Bytes in = {0xC0, 0x81, 0x81, 0x81, 0x80, 0x80};
        in.insert(in.end(), c.text.begin(), c.text.end());
        in.push_back(0x80); // byte vector null
        in.push_back(0x80); // decimal null
        fast::Decoder d(templates);
        EXPECT_EQ(decodeAll(d, in), "#1 u32=1 i32=1" + c.expected + " |");
    }
}

TEST_F(FastTest, OperatorsRoundTripAcrossMessages)
{
    fast::Encoder enc(templates);
    Bytes wire;
    auto order = [](std::uint64_t q) { return fast::Message().setUInt("ordQty", q); };
    auto level = [&](std::uint64_t px, std::vector<fast::Message> orders) {
        return fast::Message().setUInt("lvPx", px).setUInt("lvOp", 1).setSequence("Orders", orders);
    };
    fast::Message m1;
    m1.setUInt("k", 7).setUInt("def", 100).setUInt("cp", 5).setUInt("seq", 1).setInt("dl", -20)
        .setText("sym", "600000").setText("txt", "ABCDEF").setDecimal("px", 10500, -3).setDecimal("qty", 15, 1)
        .setSequence("Levels", {level(10500, {order(100), order(200)}), level(10490, {})})
        .setGroup("Extra", fast::Message().setText("note", "n/a")).setUInt("tailField", 9);
    fast::Message m2;
    m2.setUInt("k", 7).setUInt("ko", 8).setUInt("def", 3).setUInt("cp", 5).setUInt("seq", 2).setInt("dl", 40)
        .setText("sym", "600000").setText("txt", "ABCXY").setDecimal("px", 10510, -3)
        .setSequence("Levels", {level(10510, {order(1)}), level(10500, {})}).setUInt("tailField", 9);
    std::string err;
    ASSERT_TRUE(enc.encode(2, m1, wire, &err)) << err;
    std::size_t first = wire.size();
    ASSERT_TRUE(enc.encode(2, m2, wire, &err)) << err;

    fast::Decoder d(templates);
    EXPECT_EQ(decodeAll(d, wire),
              "#2 k=7 def=100 cp=5 seq=1 dl=-20 sym='600000' txt='ABCDEF' px=10500e-3 qty=15e1"
              " Levels[2] { lvPx=10500 lvOp=1 Orders[2] { ordQty=100 } { ordQty=200 } }"
              " { lvPx=10490 lvOp=1 Orders[0] } Extra( note='n/a' ) tailField=9 |"
              "#2 k=7 ko=8 def=3 cp=5 seq=2 dl=40 sym='600000' txt='ABCXY' px=10510e-3"
              " Levels[2] { lvPx=10510 lvOp=1 Orders[1] { ordQty=1 } } { lvPx=10500 lvOp=1 Orders[0] }"
              " tailField=9 |");
    // Repeated values travel in the presence map only: the second message is much shorter.
    EXPECT_LT(wire.size() - first, first);
}

TEST_F(FastTest, WarmDecoderAllocatesNothingPerMessage)
{
    fast::Encoder enc(templates);
    Bytes wire;
    for (int i = 0; i < 50; ++i) {
        fast::Message m;
        m.setUInt("k", 7).setUInt("def", 100 + i % 3).setUInt("cp", i % 4).setUInt("seq", i + 1).setInt("dl", i * 3)
            .setText("sym", i % 2 ? "600000" : "510050").setText("txt", "T" + std::to_string(i))
            .setDecimal("px", 10000 + i, -3)
            .setSequence("Levels", {fast::Message().setUInt("lvPx", 10000 + i).setUInt("lvOp", 2)
                                        .setSequence("Orders", {fast::Message().setUInt("ordQty", 5)})});
        ASSERT_TRUE(enc.encode(2, m, wire));
    }
    struct Quiet : fast::Visitor {
        std::uint64_t sum = 0;
        void onField(const fast::Instruction&, const fast::Value& v) override { sum += v.integer + v.size; }
    } quiet;
    fast::Decoder d(templates);
    auto run = [&] {
        std::size_t pos = 0;
        while (pos < wire.size()) {
            std::size_t used;
            std::uint32_t id;
            ASSERT_EQ(d.decode(wire.data() + pos, wire.size() - pos, used, id, quiet), fast::Status::Ok);
            pos += used;
        }
    };
    run(); // warm-up grows the dictionary texts
    d.reset();
    long before = g_allocations.load();
    run();
    EXPECT_EQ(g_allocations.load(), before);

    // The same for a compiled program.
    struct QuietSink {
        std::uint64_t sum = 0;
        void onMessageBegin(std::uint32_t) {}
        void onField(int, fast::FieldType, const fast::Value& v) { sum += v.integer + v.size; }
        void onGroupBegin(int) {}
        void onGroupEnd(int) {}
        void onSequenceBegin(int, std::uint32_t) {}
        void onElementBegin(int, std::uint32_t) {}
        void onElementEnd(int, std::uint32_t) {}
        void onSequenceEnd(int) {}
    } sink;
    fast::Program program;
    program.compile(templates, [](const fast::FieldPlace&) { return 0; });
    fast::ProgramDecoder pd(program);
    auto runProgram = [&] {
        std::size_t pos = 0;
        while (pos < wire.size()) {
            std::size_t used;
            std::uint32_t id;
            ASSERT_EQ(pd.decode(wire.data() + pos, wire.size() - pos, used, id, sink), fast::Status::Ok);
            pos += used;
        }
    };
    runProgram();
    pd.reset();
    before = g_allocations.load();
    runProgram();
    EXPECT_EQ(g_allocations.load(), before);
}

// The compiled program decodes every stream as the template walk does: same fields, same
// values, same statuses, on a long varied stream and on damaged copies of it.
TEST_F(FastTest, CompiledProgramDecodesAsTheTemplateWalk)
{
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    auto next = [&](std::uint64_t n) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state % n;
    };
    const char* symbols[] = {"600000", "600001", "510050", "A", ""};
    fast::Encoder enc(templates);
    Bytes wire;
    for (int i = 0; i < 3000; ++i) {
        fast::Message m;
        std::string err;
        if (next(4) == 0) {
            m.setUInt("u32", next(1ULL << 32)).setInt("i32", static_cast<std::int64_t>(next(1000)) - 500);
            if (next(2)) m.setUInt("u64", next(3) ? next(1000) : ~0ULL - next(10));
            if (next(2)) m.setInt("i64", static_cast<std::int64_t>(next(1ULL << 62)) - (1LL << 61));
            if (next(2)) m.setText("s", symbols[next(5)]);
            if (next(2)) m.setText("b", std::string(next(4), static_cast<char>(next(256))));
            if (next(2)) m.setDecimal("d", static_cast<std::int64_t>(next(100000)) - 50000, static_cast<std::int32_t>(next(10)) - 5);
            ASSERT_TRUE(enc.encode(1, m, wire, &err)) << err;
            continue;
        }
        m.setUInt("k", 7).setUInt("def", next(2) ? 100 : next(500)).setUInt("cp", next(3)).setUInt("seq", i + 1)
            .setInt("dl", static_cast<std::int64_t>(next(100)) - 50).setText("sym", symbols[next(4)])
            .setDecimal("px", 10000 + static_cast<std::int64_t>(next(20)), -3);
        if (next(2)) m.setUInt("ko", 8);
        if (next(2)) m.setText("txt", std::string("ABCDEF").substr(0, next(7)) + symbols[next(5)]);
        if (next(2)) m.setDecimal("qty", static_cast<std::int64_t>(next(3)), static_cast<std::int32_t>(next(3)));
        std::vector<fast::Message> levels;
        for (std::uint64_t l = next(4); l > 0; --l) {
            std::vector<fast::Message> orders;
            for (std::uint64_t o = next(3); o > 0; --o) orders.push_back(fast::Message().setUInt("ordQty", next(1000)));
            levels.push_back(fast::Message().setUInt("lvPx", 10000 + next(50)).setUInt("lvOp", next(3)).setSequence("Orders", orders));
        }
        m.setSequence("Levels", levels);
        if (next(3) == 0) m.setGroup("Extra", fast::Message().setText("note", next(2) ? "n/a" : "x"));
        if (next(2)) m.setUInt("tailField", next(3));
        ASSERT_TRUE(enc.encode(2, m, wire, &err)) << err;
    }

    fasttest::ProgramRecorder recorder;
    fast::Program program;
    program.compile(templates, recorder.binder());
    auto both = [&](const Bytes& bytes) {
        fast::Decoder d(templates);
        fast::ProgramDecoder pd(program);
        recorder.out.clear();
        std::size_t pos = 0;
        while (pos < bytes.size()) {
            std::size_t used = 0;
            std::uint32_t id = 0;
            fast::Status s = pd.decode(bytes.data() + pos, bytes.size() - pos, used, id, recorder);
            if (s != fast::Status::Ok) {
                recorder.out += " !" + std::string(fast::toText(s));
                break;
            }
            pos += used;
            recorder.out += " |";
        }
        return std::make_pair(decodeAll(d, bytes), recorder.out);
    };
    auto whole = both(wire);
    EXPECT_EQ(whole.second, whole.first);
    // An error would end the text with its status instead of the end of a message.
    ASSERT_GE(whole.first.size(), 2u);
    EXPECT_EQ(whole.first.substr(whole.first.size() - 2), " |");
    for (int k = 0; k < 300; ++k) {
        Bytes damaged(wire.begin(), wire.begin() + static_cast<long>(std::min<std::size_t>(wire.size(), 400 + next(2000))));
        for (std::uint64_t n = 1 + next(3); n > 0; --n) damaged[next(damaged.size())] = static_cast<std::uint8_t>(next(256));
        auto r = both(damaged);
        ASSERT_EQ(r.second, r.first) << k;
    }
}

TEST_F(FastTest, RejectsDamagedInput)
{
    fast::Encoder enc(templates);
    Bytes good;
    fast::Message m;
    m.setUInt("k", 7).setUInt("def", 1).setUInt("cp", 2).setUInt("seq", 3).setInt("dl", 4).setText("sym", "S")
        .setDecimal("px", 1, -3).setSequence("Levels", {});
    ASSERT_TRUE(enc.encode(2, m, good));

    // Every cut-short prefix is reported as truncated, never read past.
    for (std::size_t n = 0; n < good.size(); ++n) {
        Bytes cut(good.begin(), good.begin() + static_cast<long>(n));
        fast::Decoder d(templates);
        Recorder r;
        std::size_t used;
        std::uint32_t id;
        std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[n ? n : 1]);
        std::copy(cut.begin(), cut.end(), exact.get());
        EXPECT_EQ(d.decode(exact.get(), n, used, id, r), fast::Status::Truncated) << n;
    }

    struct Case {
        const char* what;
        Bytes bytes;
        fast::Status status;
    } cases[] = {
        {"no template id on the first message", {0x80}, fast::Status::NoTemplateId},
        {"unknown template", {0xC0, 0x85}, fast::Status::UnknownTemplate},
        {"uInt32 above 32 bits", {0xC0, 0x81, 0x10, 0x00, 0x00, 0x00, 0x80}, fast::Status::Overflow},
        {"integer without a stop bit", {0xC0, 0x81, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01},
         fast::Status::Overflow},
        {"copy without a previous value", {0xC0, 0x82, 0x80}, fast::Status::MissingValue},
        {"overlong string", {0xC0, 0x81, 0x81, 0x81, 0x80, 0x80, 0x00, 0x00, 0x00, 0x00, 0x80}, fast::Status::BadValue},
        {"byte vector above the cap", {0xC0, 0x81, 0x81, 0x81, 0x80, 0x80, 0x80, 0x08, 0x00, 0x00, 0x81}, fast::Status::TooLarge},
        {"presence map without end", Bytes(40, 0x00), fast::Status::TooLarge},
    };
    for (const Case& c : cases) {
        fast::Decoder d(templates);
        Recorder r;
        std::size_t used;
        std::uint32_t id;
        EXPECT_EQ(d.decode(c.bytes.data(), c.bytes.size(), used, id, r), c.status) << c.what;
    }
}

TEST_F(FastTest, StringDeltaCannotCutMoreThanItsBase)
{
    // Template 2 up to "txt": pmap marks id, def, cp, seq; txt cuts 5 from an empty base.
    Bytes in = {0xDE, 0x82, 0x81, 0x81, 0x81, 0x81, 'S' | 0x80, 0x86, 'x' | 0x80};
    fast::Decoder d(templates);
    Recorder r;
    std::size_t used;
    std::uint32_t id;
    EXPECT_EQ(d.decode(in.data(), in.size(), used, id, r), fast::Status::BadValue);
}

TEST(FastTemplates, RefusesBadDescriptions)
{
    struct Case {
        const char* what;
        const char* xml;
    } cases[] = {
        {"not XML", "<templates><template"},
        {"no template", "<templates/>"},
        {"template without id", "<templates><template name='x'/></templates>"},
        {"unknown field type", "<templates><template id='1'><float name='f'/></template></templates>"},
        {"increment on a string", "<templates><template id='1'><string name='s'><increment/></string></template></templates>"},
        {"constant without value", "<templates><template id='1'><uInt32 name='c'><constant/></uInt32></template></templates>"},
        {"bad initial value", "<templates><template id='1'><uInt32 name='c'><copy value='-1'/></uInt32></template></templates>"},
        {"reference to nothing", "<templates><template id='1'><templateRef name='nope'/></template></templates>"},
        {"reference loop", "<templates><template id='1' name='a'><templateRef name='a'/></template></templates>"},
    };
    for (const Case& c : cases) {
        fast::Templates t;
        std::string error;
        EXPECT_FALSE(t.load(c.xml, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

} // namespace
