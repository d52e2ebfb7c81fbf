#pragma once

// FAST 1.1 decoder over a compiled Program: the same stream semantics as Decoder (same
// statuses, same dictionary rules, same caps), but the fields reach the caller through a
// sink type known at compile time, by the target the Program's binder gave them, and the
// dictionary lives in flat arrays indexed by slot. A sink provides
//
//     void onMessageBegin(std::uint32_t templateId);
//     void onField(int target, FieldType type, const Value& value);   // present scalars
//     void onGroupBegin(int target);  void onGroupEnd(int target);
//     void onSequenceBegin(int target, std::uint32_t length);
//     void onElementBegin(int target, std::uint32_t index);
//     void onElementEnd(int target, std::uint32_t index);
//     void onSequenceEnd(int target);
//
// and is called only for targets of 0 or more. One decoder per stream, one thread at a time.

#include <fast/Decoder.h>
#include <fast/Program.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace fast {

namespace plan {

struct Failure {
    Status status;
};

[[noreturn]] inline void fail(Status s)
{
    throw Failure{s};
}

struct Cursor {
    const std::uint8_t* p;
    const std::uint8_t* end;

    std::uint8_t byte()
    {
        if (p == end) fail(Status::Truncated);
        return *p++;
    }

    [[gnu::always_inline]] std::uint64_t uint()
    {
        std::uint64_t v = 0;
        // With nine bytes at hand, the first nine need neither a bounds nor an overflow check
        // (nine bytes hold at most 63 bits); longer values go on in uintRest.
        if (end - p >= 9) {
            for (int i = 0; i < 9; ++i) {
                const std::uint8_t b = *p++;
                v = (v << 7) | (b & 0x7f);
                if (b & 0x80) return v;
            }
        }
        return uintRest(v);
    }

    [[gnu::noinline]] std::uint64_t uintRest(std::uint64_t v)
    {
        for (;;) {
            std::uint8_t b = byte();
            if (v >> 57) fail(Status::Overflow);
            v = (v << 7) | (b & 0x7f);
            if (b & 0x80) return v;
        }
    }

    std::int64_t sint()
    {
        std::uint8_t b = byte();
        std::uint64_t v = (b & 0x40) ? ~std::uint64_t(0) : 0; // sign from the first byte's top data bit
        int bytes = 1;
        v = (v << 7) | (b & 0x7f);
        while (!(b & 0x80)) {
            b = byte();
            if (++bytes > 10) fail(Status::Overflow);
            std::uint64_t top = v >> 56;
            if (top != 0 && top != 0xff) fail(Status::Overflow);
            v = (v << 7) | (b & 0x7f);
        }
        return static_cast<std::int64_t>(v);
    }

    // Nullable forms: 0 stands for null, so non-negative values travel one higher.
    bool nullableUint(std::uint64_t& v)
    {
        v = uint();
        if (v == 0) return false;
        --v;
        return true;
    }

    bool nullableSint(std::int64_t& v)
    {
        v = sint();
        if (v == 0) return false;
        if (v > 0) --v;
        return true;
    }
};

// A presence map: the current byte and the bit within it; bits beyond the map read as 0.
struct Bits {
    const std::uint8_t* p = nullptr;
    const std::uint8_t* end = nullptr;
    std::uint8_t mask = 0x40;

    bool next()
    {
        if (p == end) return false;
        const bool set = (*p & mask) != 0;
        mask >>= 1;
        if (mask == 0) {
            ++p;
            mask = 0x40;
        }
        return set;
    }
};

} // namespace plan

class ProgramDecoder {
public:
    explicit ProgramDecoder(const Program& program);

    // As Decoder::decode.
    template <typename Sink>
    Status decode(const std::uint8_t* data, std::size_t size, std::size_t& used, std::uint32_t& templateId, Sink& sink);

    // Forgets every previous value (a stream reset).
    void reset();

private:
    enum State : std::uint8_t { Undefined, Assigned, Empty };
    using Step = Program::Step;
    using Op = Program::Op;

    template <typename Sink>
    void run(std::uint32_t first, std::uint32_t end, plan::Bits& pmap, plan::Cursor& in, Sink& sink);
    static void readPmap(plan::Cursor& in, plan::Bits& pmap);
    bool readInteger(FieldType type, bool optional, plan::Cursor& in, std::uint64_t& v);
    bool decodeInteger(const Op& op, FieldType type, bool optional, plan::Bits& pmap, plan::Cursor& in,
                       std::uint64_t& out);
    // decodeInteger with the common cases in line: unsigned values without an operator or
    // with a copy operator (sequence lengths, operators, timestamps of every message).
    bool integer(const Op& op, FieldType type, bool optional, plan::Bits& pmap, plan::Cursor& in, std::uint64_t& out);
    static bool plainUnsigned(FieldType type, bool optional, plan::Cursor& in, std::uint64_t& out);
    bool decodeDecimal(const Step& s, plan::Bits& pmap, plan::Cursor& in, Value& out);
    bool decodeText(const Step& s, plan::Bits& pmap, plan::Cursor& in, Value& out);
    bool readText(bool ascii, bool nullable, plan::Cursor& in);
    const std::string& initialText(const Op& op) const;

    const Program& m_program;
    const Step* m_steps;
    std::vector<std::uint8_t> m_state;
    std::vector<std::uint64_t> m_integer;
    std::vector<std::int64_t> m_mantissa;
    std::vector<std::int32_t> m_exponent;
    std::vector<std::string> m_text;
    std::string m_scratch;
    const Program::Plan* m_current = nullptr;
    std::uint32_t m_lastTemplate = 0;
    bool m_haveTemplate = false;
};

[[gnu::always_inline]] inline bool ProgramDecoder::plainUnsigned(FieldType type, bool optional, plan::Cursor& in,
                                                                 std::uint64_t& out)
{
    std::uint64_t x = in.uint();
    if (optional) {
        if (x == 0) return false; // null
        --x;
    }
    if (type == FieldType::UInt32 && x > 0xffffffffULL) plan::fail(Status::Overflow);
    out = x;
    return true;
}

[[gnu::always_inline]] inline bool ProgramDecoder::integer(const Op& op, FieldType type, bool optional, plan::Bits& pmap,
                                                           plan::Cursor& in, std::uint64_t& out)
{
    const bool isUnsigned = type == FieldType::UInt32 || type == FieldType::UInt64;
    if (isUnsigned && op.op == Operator::None) return plainUnsigned(type, optional, in, out);
    if (isUnsigned && op.op == Operator::Copy) {
        const std::size_t slot = static_cast<std::size_t>(op.slot);
        std::uint8_t& state = m_state[slot];
        std::uint64_t& value = m_integer[slot];
        if (pmap.next()) {
            if (!plainUnsigned(type, optional, in, out)) {
                state = Empty;
                return false;
            }
            state = Assigned;
            value = out;
            return true;
        }
        if (state == Assigned) {
            out = value;
            return true;
        }
        if (state == Undefined && op.initialSet) {
            state = Assigned;
            value = op.integer;
            out = value;
            return true;
        }
        if (!optional) plan::fail(Status::MissingValue);
        state = Empty;
        return false;
    }
    return decodeInteger(op, type, optional, pmap, in, out);
}

template <typename Sink>
Status ProgramDecoder::decode(const std::uint8_t* data, std::size_t size, std::size_t& used, std::uint32_t& templateId,
                              Sink& sink)
{
    used = 0;
    plan::Cursor in{data, data + size};
    try {
        plan::Bits pmap;
        readPmap(in, pmap);
        if (pmap.next()) {
            std::uint64_t id = in.uint();
            if (id > 0xffffffffULL) plan::fail(Status::Overflow);
            if (!m_haveTemplate || m_lastTemplate != id) {
                m_lastTemplate = static_cast<std::uint32_t>(id);
                m_current = m_program.find(m_lastTemplate);
            }
            m_haveTemplate = true;
        } else if (!m_haveTemplate) {
            plan::fail(Status::NoTemplateId);
        }
        if (!m_current) plan::fail(Status::UnknownTemplate);
        templateId = m_current->id;
        sink.onMessageBegin(m_current->id);
        run(m_current->first, m_current->end, pmap, in, sink);
    } catch (const plan::Failure& f) {
        return f.status;
    }
    used = static_cast<std::size_t>(in.p - data);
    return Status::Ok;
}

template <typename Sink>
void ProgramDecoder::run(std::uint32_t first, std::uint32_t end, plan::Bits& pmap, plan::Cursor& in, Sink& sink)
{
    // Each kind of step ends with its own jump to the next step's kind, so the processor
    // learns the order of kinds per place in a template rather than through one shared
    // jump (a step sequence is the same message after message).
    static const void* const kinds[] = {&&uintPlain, &&integer, &&decimal, &&decimal, &&text, &&group, &&sequence};
    static_assert(static_cast<int>(Program::Code::UIntPlain) == 0 && static_cast<int>(Program::Code::Integer) == 1 &&
                      static_cast<int>(Program::Code::Decimal) == 2 &&
                      static_cast<int>(Program::Code::SplitDecimal) == 3 &&
                      static_cast<int>(Program::Code::Text) == 4 && static_cast<int>(Program::Code::Group) == 5 &&
                      static_cast<int>(Program::Code::Sequence) == 6,
                  "the table follows the codes");
    std::uint32_t i = first;
    const Step* s;
#define QV_FAST_NEXT()                                         \
    do {                                                       \
        if (++i >= end) return;                                \
        s = &m_steps[i];                                       \
        goto* kinds[static_cast<std::uint8_t>(s->code)];       \
    } while (0)
    if (i >= end) return;
    s = &m_steps[i];
    goto* kinds[static_cast<std::uint8_t>(s->code)];

uintPlain: {
    std::uint64_t x;
    if (plainUnsigned(s->type, s->optional, in, x) && s->target >= 0) {
        Value v;
        v.integer = x;
        sink.onField(s->target, s->type, v);
    }
    QV_FAST_NEXT();
}
integer: {
    Value v;
    if (integer(s->op, s->type, s->optional, pmap, in, v.integer) && s->target >= 0) sink.onField(s->target, s->type, v);
    QV_FAST_NEXT();
}
decimal: {
    Value v;
    if (decodeDecimal(*s, pmap, in, v) && s->target >= 0) sink.onField(s->target, s->type, v);
    QV_FAST_NEXT();
}
text: {
    Value v;
    if (decodeText(*s, pmap, in, v) && s->target >= 0) sink.onField(s->target, s->type, v);
    QV_FAST_NEXT();
}
group: {
    if (!s->optional || pmap.next()) {
        if (s->target >= 0) sink.onGroupBegin(s->target);
        plan::Bits inner;
        if (s->childrenNeedPmap) readPmap(in, inner);
        run(i + 1, s->end, inner, in, sink);
        if (s->target >= 0) sink.onGroupEnd(s->target);
    }
    i = s->end - 1;
    QV_FAST_NEXT();
}
sequence: {
    std::uint64_t n;
    if (integer(s->op, FieldType::UInt32, s->lengthOptional, pmap, in, n)) {
        if (n > Decoder::kMaxSequenceLength) plan::fail(Status::TooLarge);
        // Every element of a sequence that opens a map costs at least a byte.
        if (s->childrenNeedPmap && n > static_cast<std::uint64_t>(in.end - in.p)) plan::fail(Status::Truncated);
        const std::uint32_t count = static_cast<std::uint32_t>(n);
        if (s->target >= 0) sink.onSequenceBegin(s->target, count);
        for (std::uint32_t k = 0; k < count; ++k) {
            plan::Bits inner;
            if (s->childrenNeedPmap) readPmap(in, inner);
            if (s->target >= 0) sink.onElementBegin(s->target, k);
            run(i + 1, s->end, inner, in, sink);
            if (s->target >= 0) sink.onElementEnd(s->target, k);
        }
        if (s->target >= 0) sink.onSequenceEnd(s->target);
    }
    i = s->end - 1;
    QV_FAST_NEXT();
}
#undef QV_FAST_NEXT
}

} // namespace fast
