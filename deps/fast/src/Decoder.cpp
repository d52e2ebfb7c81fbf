#include <fast/Decoder.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace fast {

namespace {

// Internal only: decode() turns it into its Status.
struct Failure {
    Status status;
};

[[noreturn]] void fail(Status s)
{
    throw Failure{s};
}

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

} // namespace

const char* toText(Status status)
{
    switch (status) {
    case Status::Ok: return "ok";
    case Status::Truncated: return "truncated message";
    case Status::Overflow: return "integer overflow";
    case Status::NoTemplateId: return "no template id";
    case Status::UnknownTemplate: return "unknown template";
    case Status::MissingValue: return "missing mandatory value";
    case Status::BadValue: return "bad value";
    case Status::TooLarge: return "declared length above cap";
    }
    return "?";
}

double Value::asDouble() const
{
    if (exponent == 0) return static_cast<double>(mantissa != 0 ? mantissa : static_cast<std::int64_t>(integer));
    return static_cast<double>(mantissa) * std::pow(10.0, exponent);
}

struct Decoder::Reader {
    const std::uint8_t* p;
    const std::uint8_t* end;

    std::uint8_t byte()
    {
        if (p == end) fail(Status::Truncated);
        return *p++;
    }

    std::uint64_t uint()
    {
        std::uint64_t v = 0;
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

struct Decoder::Pmap {
    const std::uint8_t* bytes = nullptr;
    std::size_t count = 0;
    std::size_t bit = 0;

    // Bits beyond the map's end read as 0.
    bool next()
    {
        std::size_t i = bit / 7;
        std::size_t shift = bit % 7;
        ++bit;
        if (i >= count) return false;
        return (bytes[i] & (0x40 >> shift)) != 0;
    }
};

Decoder::Decoder(const Templates& templates) : m_templates(templates)
{
    m_dictionary.resize(static_cast<std::size_t>(templates.slotCount()));
    for (Entry& e : m_dictionary) e.text.reserve(32);
    m_scratch.reserve(256);
}

void Decoder::reset()
{
    for (Entry& e : m_dictionary) {
        e.state = Entry::Undefined;
        e.integer = 0;
        e.mantissa = 0;
        e.exponent = 0;
        e.text.clear();
    }
    m_haveTemplate = false;
}

void Decoder::readPmap(Reader& in, Pmap& pmap)
{
    pmap.bytes = in.p;
    pmap.bit = 0;
    for (std::size_t n = 1;; ++n) {
        if (n > kMaxPmapBytes) fail(Status::TooLarge);
        if (in.byte() & 0x80) {
            pmap.count = n;
            return;
        }
    }
}

Status Decoder::decode(const std::uint8_t* data, std::size_t size, std::size_t& used, std::uint32_t& templateId,
                       Visitor& visitor)
{
    used = 0;
    Reader in{data, data + size};
    try {
        Pmap pmap;
        readPmap(in, pmap);
        if (pmap.next()) {
            std::uint64_t id = in.uint();
            if (id > 0xffffffffULL) fail(Status::Overflow);
            m_lastTemplate = static_cast<std::uint32_t>(id);
            m_haveTemplate = true;
        } else if (!m_haveTemplate) {
            fail(Status::NoTemplateId);
        }
        const Template* t = m_templates.find(m_lastTemplate);
        if (!t) fail(Status::UnknownTemplate);
        templateId = t->id;
        visitor.onMessageBegin(t->id);
        decodeFields(t->fields, pmap, in, visitor);
    } catch (const Failure& f) {
        return f.status;
    }
    used = static_cast<std::size_t>(in.p - data);
    return Status::Ok;
}

bool Decoder::decodeInteger(const FieldOperator& fieldOp, FieldType type, bool optional, Pmap& pmap, Reader& in,
                            std::uint64_t& out)
{
    const bool sig = isSigned(type);
    // Reads a value from the stream, nullable when the field is optional.
    auto readValue = [&](std::uint64_t& v) -> bool {
        if (sig) {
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
    };
    auto fromPrevious = [&](Entry& e, bool increment) -> bool {
        if (e.state == Entry::Assigned) {
            if (increment) {
                e.integer += 1;
                if (type == FieldType::UInt32) e.integer &= 0xffffffffULL;
                if (type == FieldType::Int32 && static_cast<std::int64_t>(e.integer) > std::numeric_limits<std::int32_t>::max())
                    e.integer = static_cast<std::uint64_t>(static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min()));
            }
            out = e.integer;
            return true;
        }
        if (e.state == Entry::Undefined) {
            if (fieldOp.initial.set) {
                e.state = Entry::Assigned;
                e.integer = fieldOp.initial.integer;
                out = e.integer;
                return true;
            }
            if (!optional) fail(Status::MissingValue);
            e.state = Entry::Empty;
            return false;
        }
        if (!optional) fail(Status::MissingValue);
        return false;
    };

    switch (fieldOp.op) {
    case Operator::None:
        return readValue(out);
    case Operator::Constant:
        if (optional && !pmap.next()) return false;
        out = fieldOp.initial.integer;
        return true;
    case Operator::Default:
        if (pmap.next()) return readValue(out);
        if (fieldOp.initial.set) {
            out = fieldOp.initial.integer;
            return true;
        }
        if (!optional) fail(Status::MissingValue);
        return false;
    case Operator::Copy:
    case Operator::Increment: {
        Entry& e = m_dictionary[static_cast<std::size_t>(fieldOp.slot)];
        if (pmap.next()) {
            if (!readValue(out)) {
                e.state = Entry::Empty;
                return false;
            }
            e.state = Entry::Assigned;
            e.integer = out;
            return true;
        }
        return fromPrevious(e, fieldOp.op == Operator::Increment);
    }
    case Operator::Delta: {
        Entry& e = m_dictionary[static_cast<std::size_t>(fieldOp.slot)];
        std::int64_t delta;
        if (optional) {
            if (!in.nullableSint(delta)) return false;
        } else {
            delta = in.sint();
        }
        std::uint64_t base = 0;
        if (e.state == Entry::Assigned) base = e.integer;
        else if (e.state == Entry::Empty) fail(Status::MissingValue);
        else if (fieldOp.initial.set) base = fieldOp.initial.integer;
        out = base + static_cast<std::uint64_t>(delta);
        checkRange(type, out);
        e.state = Entry::Assigned;
        e.integer = out;
        return true;
    }
    case Operator::Tail:
        break;
    }
    fail(Status::BadValue);
}

bool Decoder::decodeText(const Instruction& f, Pmap& pmap, Reader& in, Value& out)
{
    const bool ascii = f.type == FieldType::Ascii;
    const FieldOperator& fieldOp = f.op;
    // Reads a value into m_scratch; false for null.
    auto readValue = [&](bool nullable) -> bool {
        m_scratch.clear();
        if (ascii) {
            for (;;) {
                std::uint8_t b = in.byte();
                m_scratch.push_back(static_cast<char>(b & 0x7f));
                if (m_scratch.size() > kMaxTextLength) fail(Status::TooLarge);
                if (b & 0x80) break;
            }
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
        if (n > kMaxTextLength) fail(Status::TooLarge);
        if (static_cast<std::uint64_t>(in.end - in.p) < n) fail(Status::Truncated);
        m_scratch.assign(reinterpret_cast<const char*>(in.p), static_cast<std::size_t>(n));
        in.p += n;
        return true;
    };
    auto setOut = [&](const std::string& s) {
        out.data = s.data();
        out.size = static_cast<std::uint32_t>(s.size());
    };
    auto initialOr = [&](Entry& e) -> bool {
        if (fieldOp.initial.set) {
            e.state = Entry::Assigned;
            e.text = fieldOp.initial.text;
            setOut(e.text);
            return true;
        }
        if (!f.optional) fail(Status::MissingValue);
        e.state = Entry::Empty;
        return false;
    };

    switch (fieldOp.op) {
    case Operator::None:
        if (!readValue(f.optional)) return false;
        setOut(m_scratch);
        return true;
    case Operator::Constant:
        if (f.optional && !pmap.next()) return false;
        setOut(fieldOp.initial.text);
        return true;
    case Operator::Default:
        if (pmap.next()) {
            if (!readValue(f.optional)) return false;
            setOut(m_scratch);
            return true;
        }
        if (fieldOp.initial.set) {
            setOut(fieldOp.initial.text);
            return true;
        }
        if (!f.optional) fail(Status::MissingValue);
        return false;
    case Operator::Copy:
    case Operator::Tail: {
        Entry& e = m_dictionary[static_cast<std::size_t>(fieldOp.slot)];
        if (pmap.next()) {
            if (!readValue(f.optional)) {
                e.state = Entry::Empty;
                return false;
            }
            if (fieldOp.op == Operator::Tail) {
                // The tail replaces the end of the base (previous, initial or empty).
                if (e.state != Entry::Assigned) e.text = fieldOp.initial.set ? fieldOp.initial.text : std::string();
                if (m_scratch.size() >= e.text.size()) e.text = m_scratch;
                else e.text.replace(e.text.size() - m_scratch.size(), m_scratch.size(), m_scratch);
            } else {
                e.text = m_scratch;
            }
            e.state = Entry::Assigned;
            setOut(e.text);
            return true;
        }
        if (e.state == Entry::Assigned) {
            setOut(e.text);
            return true;
        }
        if (e.state == Entry::Undefined) return initialOr(e);
        if (!f.optional) fail(Status::MissingValue);
        return false;
    }
    case Operator::Delta: {
        Entry& e = m_dictionary[static_cast<std::size_t>(fieldOp.slot)];
        std::int64_t cut;
        if (f.optional) {
            if (!in.nullableSint(cut)) return false;
        } else {
            cut = in.sint();
        }
        if (cut > std::numeric_limits<std::int32_t>::max() || cut < std::numeric_limits<std::int32_t>::min())
            fail(Status::Overflow);
        readValue(false);
        if (e.state == Entry::Empty) fail(Status::MissingValue);
        if (e.state == Entry::Undefined) e.text = fieldOp.initial.set ? fieldOp.initial.text : std::string();
        // A negative length cuts from the front; it travels one lower so that 0 can mean "front, none".
        bool front = cut < 0;
        std::uint64_t n = front ? static_cast<std::uint64_t>(-(cut + 1)) : static_cast<std::uint64_t>(cut);
        if (n > e.text.size()) fail(Status::BadValue);
        if (e.text.size() - n + m_scratch.size() > kMaxTextLength) fail(Status::TooLarge);
        if (front) {
            e.text.erase(0, static_cast<std::size_t>(n));
            e.text.insert(0, m_scratch);
        } else {
            e.text.resize(e.text.size() - static_cast<std::size_t>(n));
            e.text.append(m_scratch);
        }
        e.state = Entry::Assigned;
        setOut(e.text);
        return true;
    }
    case Operator::Increment:
        break;
    }
    fail(Status::BadValue);
}

bool Decoder::decodeDecimal(const Instruction& f, Pmap& pmap, Reader& in, Value& out)
{
    auto checkExponent = [](std::int64_t e) {
        if (e < -63 || e > 63) fail(Status::BadValue);
    };
    if (f.splitDecimal) {
        std::uint64_t e, m;
        if (!decodeInteger(f.exponent, FieldType::Int32, f.optional, pmap, in, e)) return false;
        decodeInteger(f.mantissa, FieldType::Int64, false, pmap, in, m);
        checkExponent(static_cast<std::int64_t>(e));
        out.exponent = static_cast<std::int32_t>(static_cast<std::int64_t>(e));
        out.mantissa = static_cast<std::int64_t>(m);
        return true;
    }
    const FieldOperator& fieldOp = f.op;
    auto readValue = [&]() -> bool {
        std::int64_t e;
        if (f.optional) {
            if (!in.nullableSint(e)) return false;
        } else {
            e = in.sint();
        }
        checkExponent(e);
        out.exponent = static_cast<std::int32_t>(e);
        out.mantissa = in.sint();
        return true;
    };
    switch (fieldOp.op) {
    case Operator::None:
        return readValue();
    case Operator::Constant:
        if (f.optional && !pmap.next()) return false;
        out.exponent = fieldOp.initial.exponent;
        out.mantissa = fieldOp.initial.mantissa;
        return true;
    case Operator::Default:
        if (pmap.next()) return readValue();
        if (fieldOp.initial.set) {
            out.exponent = fieldOp.initial.exponent;
            out.mantissa = fieldOp.initial.mantissa;
            return true;
        }
        if (!f.optional) fail(Status::MissingValue);
        return false;
    case Operator::Copy: {
        Entry& e = m_dictionary[static_cast<std::size_t>(fieldOp.slot)];
        if (pmap.next()) {
            if (!readValue()) {
                e.state = Entry::Empty;
                return false;
            }
            e.state = Entry::Assigned;
            e.exponent = out.exponent;
            e.mantissa = out.mantissa;
            return true;
        }
        if (e.state == Entry::Undefined) {
            if (fieldOp.initial.set) {
                e.state = Entry::Assigned;
                e.exponent = fieldOp.initial.exponent;
                e.mantissa = fieldOp.initial.mantissa;
            } else {
                if (!f.optional) fail(Status::MissingValue);
                e.state = Entry::Empty;
                return false;
            }
        }
        if (e.state == Entry::Empty) {
            if (!f.optional) fail(Status::MissingValue);
            return false;
        }
        out.exponent = e.exponent;
        out.mantissa = e.mantissa;
        return true;
    }
    case Operator::Delta: {
        Entry& e = m_dictionary[static_cast<std::size_t>(fieldOp.slot)];
        std::int64_t de;
        if (f.optional) {
            if (!in.nullableSint(de)) return false;
        } else {
            de = in.sint();
        }
        std::int64_t dm = in.sint();
        std::int64_t be = 0, bm = 0;
        if (e.state == Entry::Assigned) {
            be = e.exponent;
            bm = e.mantissa;
        } else if (e.state == Entry::Empty) {
            fail(Status::MissingValue);
        } else if (fieldOp.initial.set) {
            be = fieldOp.initial.exponent;
            bm = fieldOp.initial.mantissa;
        }
        if (de < -126 || de > 126) fail(Status::BadValue);
        checkExponent(be + de);
        e.state = Entry::Assigned;
        e.exponent = static_cast<std::int32_t>(be + de);
        e.mantissa = static_cast<std::int64_t>(static_cast<std::uint64_t>(bm) + static_cast<std::uint64_t>(dm));
        out.exponent = e.exponent;
        out.mantissa = e.mantissa;
        return true;
    }
    default:
        break;
    }
    fail(Status::BadValue);
}

void Decoder::decodeFields(const std::vector<Instruction>& fields, Pmap& pmap, Reader& in, Visitor& visitor)
{
    for (const Instruction& f : fields) {
        Value v;
        switch (f.type) {
        case FieldType::UInt32:
        case FieldType::UInt64:
            // The common case, an unsigned field without an operator, read in line.
            if (f.op.op == Operator::None) {
                std::uint64_t x = in.uint();
                if (f.optional) {
                    if (x == 0) break; // null
                    --x;
                }
                if (f.type == FieldType::UInt32 && x > 0xffffffffULL) fail(Status::Overflow);
                v.integer = x;
                visitor.onField(f, v);
                break;
            }
            if (decodeInteger(f.op, f.type, f.optional, pmap, in, v.integer)) visitor.onField(f, v);
            break;
        case FieldType::Int32:
        case FieldType::Int64:
            if (decodeInteger(f.op, f.type, f.optional, pmap, in, v.integer)) visitor.onField(f, v);
            break;
        case FieldType::Decimal:
            if (decodeDecimal(f, pmap, in, v)) visitor.onField(f, v);
            break;
        case FieldType::Ascii:
        case FieldType::Unicode:
        case FieldType::ByteVector:
            if (decodeText(f, pmap, in, v)) visitor.onField(f, v);
            break;
        case FieldType::Group: {
            if (f.optional && !pmap.next()) break;
            visitor.onGroupBegin(f);
            Pmap inner;
            if (f.childrenNeedPmap) readPmap(in, inner);
            decodeFields(f.children, inner, in, visitor);
            visitor.onGroupEnd(f);
            break;
        }
        case FieldType::Sequence: {
            std::uint64_t n;
            if (!decodeInteger(f.length->op, FieldType::UInt32, f.length->optional, pmap, in, n)) break;
            if (n > kMaxSequenceLength) fail(Status::TooLarge);
            // Every element of a sequence that opens a map costs at least a byte.
            if (f.childrenNeedPmap && n > static_cast<std::uint64_t>(in.end - in.p)) fail(Status::Truncated);
            std::uint32_t count = static_cast<std::uint32_t>(n);
            visitor.onSequenceBegin(f, count);
            for (std::uint32_t i = 0; i < count; ++i) {
                Pmap inner;
                if (f.childrenNeedPmap) readPmap(in, inner);
                visitor.onElementBegin(f, i);
                decodeFields(f.children, inner, in, visitor);
                visitor.onElementEnd(f, i);
            }
            visitor.onSequenceEnd(f);
            break;
        }
        }
    }
}

} // namespace fast
