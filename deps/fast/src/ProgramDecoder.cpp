#include <fast/ProgramDecoder.h>

namespace fast {

using plan::fail;

namespace {

bool isSigned(FieldType t)
{
    return t == FieldType::Int32 || t == FieldType::Int64;
}

// Keeps a value inside its type's range; increments and deltas wrap into it.
void checkRange(FieldType t, std::uint64_t v)
{
    if (t == FieldType::UInt32 && v > 0xffffffffULL) fail(Status::Overflow);
    if (t == FieldType::Int32) {
        std::int64_t s = static_cast<std::int64_t>(v);
        if (s < std::numeric_limits<std::int32_t>::min() || s > std::numeric_limits<std::int32_t>::max())
            fail(Status::Overflow);
    }
}

void checkExponent(std::int64_t e)
{
    if (e < -63 || e > 63) fail(Status::BadValue);
}

const std::string kNoText;

} // namespace

ProgramDecoder::ProgramDecoder(const Program& program)
    : m_program(program), m_steps(program.steps().data())
{
    const std::size_t slots = static_cast<std::size_t>(program.slotCount());
    m_state.assign(slots, Undefined);
    m_integer.assign(slots, 0);
    m_mantissa.assign(slots, 0);
    m_exponent.assign(slots, 0);
    m_text.resize(slots);
    for (std::string& t : m_text) t.reserve(32);
    m_scratch.reserve(256);
}

void ProgramDecoder::reset()
{
    std::fill(m_state.begin(), m_state.end(), Undefined);
    std::fill(m_integer.begin(), m_integer.end(), 0);
    std::fill(m_mantissa.begin(), m_mantissa.end(), 0);
    std::fill(m_exponent.begin(), m_exponent.end(), 0);
    for (std::string& t : m_text) t.clear();
    m_haveTemplate = false;
    m_current = nullptr;
}

void ProgramDecoder::readPmap(plan::Cursor& in, plan::Bits& pmap)
{
    pmap.p = in.p;
    pmap.mask = 0x40;
    for (std::size_t n = 1;; ++n) {
        if (n > Decoder::kMaxPmapBytes) fail(Status::TooLarge);
        if (in.byte() & 0x80) {
            pmap.end = in.p;
            return;
        }
    }
}

const std::string& ProgramDecoder::initialText(const Op& op) const
{
    return op.text >= 0 ? m_program.texts()[static_cast<std::size_t>(op.text)] : kNoText;
}

bool ProgramDecoder::readInteger(FieldType type, bool optional, plan::Cursor& in, std::uint64_t& v)
{
    if (isSigned(type)) {
        std::int64_t s;
        if (optional) {
            if (!in.nullableSint(s)) return false;
        } else {
            s = in.sint();
        }
        v = static_cast<std::uint64_t>(s);
    } else if (optional) {
        if (!in.nullableUint(v)) return false;
    } else {
        v = in.uint();
    }
    checkRange(type, v);
    return true;
}

bool ProgramDecoder::decodeInteger(const Op& op, FieldType type, bool optional, plan::Bits& pmap, plan::Cursor& in,
                                   std::uint64_t& out)
{
    switch (op.op) {
    case Operator::None:
        return readInteger(type, optional, in, out);
    case Operator::Constant:
        if (optional && !pmap.next()) return false;
        out = op.integer;
        return true;
    case Operator::Default:
        if (pmap.next()) return readInteger(type, optional, in, out);
        if (op.initialSet) {
            out = op.integer;
            return true;
        }
        if (!optional) fail(Status::MissingValue);
        return false;
    case Operator::Copy:
    case Operator::Increment: {
        const std::size_t slot = static_cast<std::size_t>(op.slot);
        std::uint8_t& state = m_state[slot];
        std::uint64_t& value = m_integer[slot];
        if (pmap.next()) {
            if (!readInteger(type, optional, in, out)) {
                state = Empty;
                return false;
            }
            state = Assigned;
            value = out;
            return true;
        }
        if (state == Assigned) {
            if (op.op == Operator::Increment) {
                value += 1;
                if (type == FieldType::UInt32) value &= 0xffffffffULL;
                if (type == FieldType::Int32 && static_cast<std::int64_t>(value) > std::numeric_limits<std::int32_t>::max())
                    value = static_cast<std::uint64_t>(static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min()));
            }
            out = value;
            return true;
        }
        if (state == Undefined) {
            if (op.initialSet) {
                state = Assigned;
                value = op.integer;
                out = value;
                return true;
            }
            if (!optional) fail(Status::MissingValue);
            state = Empty;
            return false;
        }
        if (!optional) fail(Status::MissingValue);
        return false;
    }
    case Operator::Delta: {
        const std::size_t slot = static_cast<std::size_t>(op.slot);
        std::int64_t delta;
        if (optional) {
            if (!in.nullableSint(delta)) return false;
        } else {
            delta = in.sint();
        }
        std::uint64_t base = 0;
        if (m_state[slot] == Assigned) base = m_integer[slot];
        else if (m_state[slot] == Empty) fail(Status::MissingValue);
        else if (op.initialSet) base = op.integer;
        out = base + static_cast<std::uint64_t>(delta);
        checkRange(type, out);
        m_state[slot] = Assigned;
        m_integer[slot] = out;
        return true;
    }
    case Operator::Tail:
        break;
    }
    fail(Status::BadValue);
}

bool ProgramDecoder::decodeDecimal(const Step& s, plan::Bits& pmap, plan::Cursor& in, Value& out)
{
    if (s.code == Program::Code::SplitDecimal) {
        std::uint64_t e, m;
        if (!decodeInteger(s.op, FieldType::Int32, s.optional, pmap, in, e)) return false;
        decodeInteger(s.mantissa, FieldType::Int64, false, pmap, in, m);
        checkExponent(static_cast<std::int64_t>(e));
        out.exponent = static_cast<std::int32_t>(static_cast<std::int64_t>(e));
        out.mantissa = static_cast<std::int64_t>(m);
        return true;
    }
    const Op& op = s.op;
    auto readValue = [&]() -> bool {
        std::int64_t e;
        if (s.optional) {
            if (!in.nullableSint(e)) return false;
        } else {
            e = in.sint();
        }
        checkExponent(e);
        out.exponent = static_cast<std::int32_t>(e);
        out.mantissa = in.sint();
        return true;
    };
    switch (op.op) {
    case Operator::None:
        return readValue();
    case Operator::Constant:
        if (s.optional && !pmap.next()) return false;
        out.exponent = op.exponent;
        out.mantissa = op.mantissa;
        return true;
    case Operator::Default:
        if (pmap.next()) return readValue();
        if (op.initialSet) {
            out.exponent = op.exponent;
            out.mantissa = op.mantissa;
            return true;
        }
        if (!s.optional) fail(Status::MissingValue);
        return false;
    case Operator::Copy: {
        const std::size_t slot = static_cast<std::size_t>(op.slot);
        std::uint8_t& state = m_state[slot];
        if (pmap.next()) {
            if (!readValue()) {
                state = Empty;
                return false;
            }
            state = Assigned;
            m_exponent[slot] = out.exponent;
            m_mantissa[slot] = out.mantissa;
            return true;
        }
        if (state == Undefined) {
            if (op.initialSet) {
                state = Assigned;
                m_exponent[slot] = op.exponent;
                m_mantissa[slot] = op.mantissa;
            } else {
                if (!s.optional) fail(Status::MissingValue);
                state = Empty;
                return false;
            }
        }
        if (state == Empty) {
            if (!s.optional) fail(Status::MissingValue);
            return false;
        }
        out.exponent = m_exponent[slot];
        out.mantissa = m_mantissa[slot];
        return true;
    }
    case Operator::Delta: {
        const std::size_t slot = static_cast<std::size_t>(op.slot);
        std::int64_t de;
        if (s.optional) {
            if (!in.nullableSint(de)) return false;
        } else {
            de = in.sint();
        }
        std::int64_t dm = in.sint();
        std::int64_t be = 0, bm = 0;
        if (m_state[slot] == Assigned) {
            be = m_exponent[slot];
            bm = m_mantissa[slot];
        } else if (m_state[slot] == Empty) {
            fail(Status::MissingValue);
        } else if (op.initialSet) {
            be = op.exponent;
            bm = op.mantissa;
        }
        if (de < -126 || de > 126) fail(Status::BadValue);
        checkExponent(be + de);
        m_state[slot] = Assigned;
        m_exponent[slot] = static_cast<std::int32_t>(be + de);
        m_mantissa[slot] = static_cast<std::int64_t>(static_cast<std::uint64_t>(bm) + static_cast<std::uint64_t>(dm));
        out.exponent = m_exponent[slot];
        out.mantissa = m_mantissa[slot];
        return true;
    }
    default:
        break;
    }
    fail(Status::BadValue);
}

// Reads a value into m_scratch; false for null.
bool ProgramDecoder::readText(bool ascii, bool nullable, plan::Cursor& in)
{
    m_scratch.clear();
    if (ascii) {
        // The value runs to the byte with the stop bit; find it first, then copy once.
        const std::uint8_t* start = in.p;
        const std::uint8_t* q = start;
        for (;;) {
            if (q == in.end) fail(Status::Truncated);
            if (static_cast<std::size_t>(q - start) >= Decoder::kMaxTextLength) fail(Status::TooLarge);
            if (*q++ & 0x80) break;
        }
        in.p = q;
        m_scratch.assign(reinterpret_cast<const char*>(start), static_cast<std::size_t>(q - start));
        m_scratch.back() = static_cast<char>(m_scratch.back() & 0x7f);
        // A leading NUL marks the empty string, a single NUL and (nullable) null.
        if (m_scratch[0] == 0) {
            std::size_t zeros = nullable ? 2 : 1;
            if (nullable && m_scratch.size() == 1) return false;
            if (m_scratch.size() > zeros + 1) fail(Status::BadValue);
            if (m_scratch.size() == zeros) m_scratch.clear();
            else m_scratch.assign(1, '\0');
        }
        return true;
    }
    std::uint64_t n;
    if (nullable) {
        if (!in.nullableUint(n)) return false;
    } else {
        n = in.uint();
    }
    if (n > Decoder::kMaxTextLength) fail(Status::TooLarge);
    if (static_cast<std::uint64_t>(in.end - in.p) < n) fail(Status::Truncated);
    m_scratch.assign(reinterpret_cast<const char*>(in.p), static_cast<std::size_t>(n));
    in.p += n;
    return true;
}

bool ProgramDecoder::decodeText(const Step& s, plan::Bits& pmap, plan::Cursor& in, Value& out)
{
    const bool ascii = s.type == FieldType::Ascii;
    const Op& op = s.op;
    auto setOut = [&](const std::string& t) {
        out.data = t.data();
        out.size = static_cast<std::uint32_t>(t.size());
    };

    switch (op.op) {
    case Operator::None:
        if (!readText(ascii, s.optional, in)) return false;
        setOut(m_scratch);
        return true;
    case Operator::Constant:
        if (s.optional && !pmap.next()) return false;
        setOut(initialText(op));
        return true;
    case Operator::Default:
        if (pmap.next()) {
            if (!readText(ascii, s.optional, in)) return false;
            setOut(m_scratch);
            return true;
        }
        if (op.initialSet) {
            setOut(initialText(op));
            return true;
        }
        if (!s.optional) fail(Status::MissingValue);
        return false;
    case Operator::Copy:
    case Operator::Tail: {
        const std::size_t slot = static_cast<std::size_t>(op.slot);
        std::uint8_t& state = m_state[slot];
        std::string& text = m_text[slot];
        if (pmap.next()) {
            if (!readText(ascii, s.optional, in)) {
                state = Empty;
                return false;
            }
            if (op.op == Operator::Tail) {
                // The tail replaces the end of the base (previous, initial or empty).
                if (state != Assigned) text = op.initialSet ? initialText(op) : std::string();
                if (m_scratch.size() >= text.size()) text = m_scratch;
                else text.replace(text.size() - m_scratch.size(), m_scratch.size(), m_scratch);
            } else {
                text = m_scratch;
            }
            state = Assigned;
            setOut(text);
            return true;
        }
        if (state == Assigned) {
            setOut(text);
            return true;
        }
        if (state == Undefined) {
            if (op.initialSet) {
                state = Assigned;
                text = initialText(op);
                setOut(text);
                return true;
            }
            if (!s.optional) fail(Status::MissingValue);
            state = Empty;
            return false;
        }
        if (!s.optional) fail(Status::MissingValue);
        return false;
    }
    case Operator::Delta: {
        const std::size_t slot = static_cast<std::size_t>(op.slot);
        std::string& text = m_text[slot];
        std::int64_t cut;
        if (s.optional) {
            if (!in.nullableSint(cut)) return false;
        } else {
            cut = in.sint();
        }
        if (cut > std::numeric_limits<std::int32_t>::max() || cut < std::numeric_limits<std::int32_t>::min())
            fail(Status::Overflow);
        readText(ascii, false, in);
        if (m_state[slot] == Empty) fail(Status::MissingValue);
        if (m_state[slot] == Undefined) text = op.initialSet ? initialText(op) : std::string();
        // A negative length cuts from the front; it travels one lower so that 0 can mean "front, none".
        const bool front = cut < 0;
        const std::uint64_t n = front ? static_cast<std::uint64_t>(-(cut + 1)) : static_cast<std::uint64_t>(cut);
        if (n > text.size()) fail(Status::BadValue);
        if (text.size() - n + m_scratch.size() > Decoder::kMaxTextLength) fail(Status::TooLarge);
        if (front) {
            text.erase(0, static_cast<std::size_t>(n));
            text.insert(0, m_scratch);
        } else {
            text.resize(text.size() - static_cast<std::size_t>(n));
            text.append(m_scratch);
        }
        m_state[slot] = Assigned;
        setOut(text);
        return true;
    }
    case Operator::Increment:
        break;
    }
    fail(Status::BadValue);
}

} // namespace fast
