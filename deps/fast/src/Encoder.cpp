#include <fast/Encoder.h>

namespace fast {

namespace {

bool isSigned(FieldType t)
{
    return t == FieldType::Int32 || t == FieldType::Int64;
}

} // namespace

Message& Message::setInt(const std::string& name, std::int64_t value)
{
    Item& i = m_items[name];
    i.kind = Item::Integer;
    i.integer = static_cast<std::uint64_t>(value);
    return *this;
}

Message& Message::setUInt(const std::string& name, std::uint64_t value)
{
    Item& i = m_items[name];
    i.kind = Item::Integer;
    i.integer = value;
    return *this;
}

Message& Message::setDecimal(const std::string& name, std::int64_t mantissa, std::int32_t exponent)
{
    Item& i = m_items[name];
    i.kind = Item::Decimal;
    i.mantissa = mantissa;
    i.exponent = exponent;
    return *this;
}

Message& Message::setText(const std::string& name, const std::string& value)
{
    Item& i = m_items[name];
    i.kind = Item::Text;
    i.text = value;
    return *this;
}

Message& Message::setGroup(const std::string& name, const Message& group)
{
    Item& i = m_items[name];
    i.kind = Item::Group;
    i.elements.assign(1, group);
    return *this;
}

Message& Message::setSequence(const std::string& name, const std::vector<Message>& elements)
{
    Item& i = m_items[name];
    i.kind = Item::Sequence;
    i.elements = elements;
    return *this;
}

const Message::Item* Message::find(const std::string& name) const
{
    auto it = m_items.find(name);
    return it == m_items.end() ? nullptr : &it->second;
}

Encoder::Encoder(const Templates& templates) : m_templates(templates)
{
    m_dictionary.resize(static_cast<std::size_t>(templates.slotCount()));
}

void Encoder::reset()
{
    for (Entry& e : m_dictionary) e = Entry();
    m_haveTemplate = false;
}

void Encoder::writeUInt(std::vector<std::uint8_t>& out, std::uint64_t v)
{
    std::uint8_t groups[10];
    int n = 0;
    do {
        groups[n++] = static_cast<std::uint8_t>(v & 0x7f);
        v >>= 7;
    } while (v);
    while (n > 1) out.push_back(groups[--n]);
    out.push_back(static_cast<std::uint8_t>(groups[0] | 0x80));
}

void Encoder::writeInt(std::vector<std::uint8_t>& out, std::int64_t value)
{
    // Fewest 7-bit groups whose top data bit repeats the sign.
    int n = 1;
    while (n < 10) {
        int bits = 7 * n;
        std::int64_t lo = -(std::int64_t(1) << (bits - 1));
        std::int64_t hi = (std::int64_t(1) << (bits - 1)) - 1;
        if (bits >= 64 || (value >= lo && value <= hi)) break;
        ++n;
    }
    std::uint64_t v = static_cast<std::uint64_t>(value);
    for (int i = n - 1; i >= 0; --i) {
        std::uint8_t b = static_cast<std::uint8_t>((i * 7 < 64 ? v >> (i * 7) : (value < 0 ? ~0ULL : 0)) & 0x7f);
        if (i == 0) b |= 0x80;
        out.push_back(b);
    }
}

void Encoder::writePmap(const std::vector<bool>& bits, std::vector<std::uint8_t>& out)
{
    std::size_t used = bits.size();
    while (used > 0 && !bits[used - 1]) --used; // trailing zero bits need not travel
    std::size_t bytes = used == 0 ? 1 : (used + 6) / 7;
    for (std::size_t i = 0; i < bytes; ++i) {
        std::uint8_t b = 0;
        for (std::size_t k = 0; k < 7; ++k) {
            std::size_t idx = i * 7 + k;
            if (idx < used && bits[idx]) b |= static_cast<std::uint8_t>(0x40 >> k);
        }
        if (i + 1 == bytes) b |= 0x80;
        out.push_back(b);
    }
}

bool Encoder::encode(std::uint32_t templateId, const Message& message, std::vector<std::uint8_t>& out,
                     std::string* error)
{
    const Template* t = m_templates.find(templateId);
    if (!t) {
        if (error) *error = "unknown template";
        return false;
    }
    std::vector<bool> bits;
    std::vector<std::uint8_t> body;
    std::vector<Entry> saved = m_dictionary;
    try {
        if (!m_haveTemplate || m_lastTemplate != templateId) {
            bits.push_back(true);
            writeUInt(body, templateId);
        } else {
            bits.push_back(false);
        }
        encodeFields(t->fields, message, bits, body);
    } catch (const Failure& f) {
        m_dictionary = saved;
        if (error) *error = f.why;
        return false;
    }
    m_lastTemplate = templateId;
    m_haveTemplate = true;
    writePmap(bits, out);
    out.insert(out.end(), body.begin(), body.end());
    return true;
}

void Encoder::encodeInteger(const FieldOperator& fieldOp, FieldType type, bool optional, const std::string& name,
                            bool present, std::uint64_t v, std::vector<bool>& bits, std::vector<std::uint8_t>& body)
{
    auto write = [&](bool isPresent, std::uint64_t value) {
        if (!isPresent) {
            if (!optional) throw Failure{"mandatory field missing: " + name};
            body.push_back(0x80);
            return;
        }
        if (isSigned(type)) {
            std::int64_t s = static_cast<std::int64_t>(value);
            if (optional && s >= 0) ++s;
            writeInt(body, s);
        } else {
            writeUInt(body, optional ? value + 1 : value);
        }
    };
    if (!present && !optional) throw Failure{"mandatory field missing: " + name};
    switch (fieldOp.op) {
    case Operator::None:
        write(present, v);
        return;
    case Operator::Constant:
        if (optional) bits.push_back(present);
        return;
    case Operator::Default:
        if (present ? (fieldOp.initial.set && fieldOp.initial.integer == v) : !fieldOp.initial.set) {
            bits.push_back(false);
        } else {
            bits.push_back(true);
            write(present, v);
        }
        return;
    case Operator::Copy:
    case Operator::Increment: {
        Entry& e = m_dictionary[static_cast<std::size_t>(fieldOp.slot)];
        std::uint64_t step = fieldOp.op == Operator::Increment ? 1 : 0;
        if (present) {
            bool implied = (e.state == 1 && e.integer + step == v) ||
                           (e.state == 0 && fieldOp.initial.set && fieldOp.initial.integer == v);
            bits.push_back(!implied);
            if (!implied) write(true, v);
        } else {
            bool implied = e.state == 2 || (e.state == 0 && !fieldOp.initial.set);
            bits.push_back(!implied);
            if (!implied) write(false, 0);
        }
        e.state = present ? 1 : 2;
        e.integer = v;
        return;
    }
    case Operator::Delta: {
        Entry& e = m_dictionary[static_cast<std::size_t>(fieldOp.slot)];
        if (!present) {
            body.push_back(0x80);
            return;
        }
        std::uint64_t base = e.state == 1 ? e.integer : (fieldOp.initial.set ? fieldOp.initial.integer : 0);
        std::int64_t d = static_cast<std::int64_t>(v - base);
        if (optional && d >= 0) ++d;
        writeInt(body, d);
        e.state = 1;
        e.integer = v;
        return;
    }
    case Operator::Tail:
        break;
    }
    throw Failure{"operator not allowed on " + name};
}

void Encoder::encodeText(const Instruction& f, const Message::Item* item, std::vector<bool>& bits,
                         std::vector<std::uint8_t>& body)
{
    const bool present = item != nullptr;
    const std::string value = present ? item->text : std::string();
    const FieldOperator& fieldOp = f.op;
    if (!present && !f.optional) throw Failure{"mandatory field missing: " + f.name};
    auto write = [&](bool isPresent, const std::string& s, bool nullable) {
        if (f.type != FieldType::Ascii) {
            if (!isPresent) {
                body.push_back(0x80);
                return;
            }
            writeUInt(body, nullable ? s.size() + 1 : s.size());
            body.insert(body.end(), s.begin(), s.end());
            return;
        }
        if (!isPresent) {
            body.push_back(0x80);
            return;
        }
        if (s.empty() || (s.size() == 1 && s[0] == 0)) {
            if (nullable) body.push_back(0x00);
            if (!s.empty()) body.push_back(0x00);
            body.push_back(0x80);
            return;
        }
        for (std::size_t i = 0; i < s.size(); ++i) {
            std::uint8_t b = static_cast<std::uint8_t>(s[i]) & 0x7f;
            if (i + 1 == s.size()) b |= 0x80;
            body.push_back(b);
        }
    };
    switch (fieldOp.op) {
    case Operator::None:
        write(present, value, f.optional);
        return;
    case Operator::Constant:
        if (f.optional) bits.push_back(present);
        return;
    case Operator::Default:
        if (present ? (fieldOp.initial.set && fieldOp.initial.text == value) : !fieldOp.initial.set) {
            bits.push_back(false);
        } else {
            bits.push_back(true);
            write(present, value, f.optional);
        }
        return;
    case Operator::Copy:
    case Operator::Tail: {
        Entry& e = m_dictionary[static_cast<std::size_t>(fieldOp.slot)];
        bool implied = present ? ((e.state == 1 && e.text == value) ||
                                  (e.state == 0 && fieldOp.initial.set && fieldOp.initial.text == value))
                               : (e.state == 2 || (e.state == 0 && !fieldOp.initial.set));
        if (fieldOp.op == Operator::Tail && present && !implied) {
            std::string base = e.state == 1 ? e.text : (fieldOp.initial.set ? fieldOp.initial.text : std::string());
            if (value.size() < base.size()) throw Failure{"tail cannot shorten " + f.name};
        }
        bits.push_back(!implied);
        if (!implied) write(present, value, f.optional);
        e.state = present ? 1 : 2;
        e.text = value;
        return;
    }
    case Operator::Delta: {
        Entry& e = m_dictionary[static_cast<std::size_t>(fieldOp.slot)];
        if (!present) {
            body.push_back(0x80);
            return;
        }
        std::string base = e.state == 1 ? e.text : (fieldOp.initial.set ? fieldOp.initial.text : std::string());
        std::size_t common = 0;
        while (common < base.size() && common < value.size() && base[common] == value[common]) ++common;
        std::int64_t cut = static_cast<std::int64_t>(base.size() - common);
        if (f.optional) ++cut;
        writeInt(body, cut);
        write(true, value.substr(common), false);
        e.state = 1;
        e.text = value;
        return;
    }
    case Operator::Increment:
        break;
    }
    throw Failure{"operator not allowed on " + f.name};
}

void Encoder::encodeDecimal(const Instruction& f, const Message::Item* item, std::vector<bool>& bits,
                            std::vector<std::uint8_t>& body)
{
    const bool present = item != nullptr;
    if (!present && !f.optional) throw Failure{"mandatory field missing: " + f.name};
    std::int64_t m = present ? item->mantissa : 0;
    std::int32_t x = present ? item->exponent : 0;
    if (f.splitDecimal) {
        encodeInteger(f.exponent, FieldType::Int32, f.optional, f.name, present,
                      static_cast<std::uint64_t>(static_cast<std::int64_t>(x)), bits, body);
        if (present)
            encodeInteger(f.mantissa, FieldType::Int64, false, f.name, true, static_cast<std::uint64_t>(m), bits, body);
        return;
    }
    const FieldOperator& fieldOp = f.op;
    auto write = [&](bool isPresent) {
        if (!isPresent) {
            body.push_back(0x80);
            return;
        }
        writeInt(body, f.optional && x >= 0 ? x + 1 : x);
        writeInt(body, m);
    };
    switch (fieldOp.op) {
    case Operator::None:
        write(present);
        return;
    case Operator::Constant:
        if (f.optional) bits.push_back(present);
        return;
    case Operator::Default:
        if (present ? (fieldOp.initial.set && fieldOp.initial.mantissa == m && fieldOp.initial.exponent == x) : !fieldOp.initial.set) {
            bits.push_back(false);
        } else {
            bits.push_back(true);
            write(present);
        }
        return;
    case Operator::Copy: {
        Entry& e = m_dictionary[static_cast<std::size_t>(fieldOp.slot)];
        bool implied = present ? ((e.state == 1 && e.mantissa == m && e.exponent == x) ||
                                  (e.state == 0 && fieldOp.initial.set && fieldOp.initial.mantissa == m &&
                                   fieldOp.initial.exponent == x))
                               : (e.state == 2 || (e.state == 0 && !fieldOp.initial.set));
        bits.push_back(!implied);
        if (!implied) write(present);
        e.state = present ? 1 : 2;
        e.mantissa = m;
        e.exponent = x;
        return;
    }
    case Operator::Delta: {
        Entry& e = m_dictionary[static_cast<std::size_t>(fieldOp.slot)];
        if (!present) {
            body.push_back(0x80);
            return;
        }
        std::int64_t be = e.state == 1 ? e.exponent : (fieldOp.initial.set ? fieldOp.initial.exponent : 0);
        std::int64_t bm = e.state == 1 ? e.mantissa : (fieldOp.initial.set ? fieldOp.initial.mantissa : 0);
        std::int64_t de = x - be;
        writeInt(body, f.optional && de >= 0 ? de + 1 : de);
        writeInt(body, m - bm);
        e.state = 1;
        e.mantissa = m;
        e.exponent = x;
        return;
    }
    default:
        break;
    }
    throw Failure{"operator not allowed on " + f.name};
}

void Encoder::encodeFields(const std::vector<Instruction>& fields, const Message& msg, std::vector<bool>& bits,
                           std::vector<std::uint8_t>& body)
{
    for (const Instruction& f : fields) {
        const Message::Item* item = msg.find(f.name);
        switch (f.type) {
        case FieldType::UInt32:
        case FieldType::Int32:
        case FieldType::UInt64:
        case FieldType::Int64:
            encodeInteger(f.op, f.type, f.optional, f.name, item != nullptr, item ? item->integer : 0, bits, body);
            break;
        case FieldType::Decimal:
            encodeDecimal(f, item, bits, body);
            break;
        case FieldType::Ascii:
        case FieldType::Unicode:
        case FieldType::ByteVector:
            encodeText(f, item, bits, body);
            break;
        case FieldType::Group: {
            bool present = item && !item->elements.empty();
            if (!present && !f.optional) throw Failure{"mandatory group missing: " + f.name};
            if (f.optional) bits.push_back(present);
            if (!present) break;
            std::vector<bool> innerBits;
            std::vector<std::uint8_t> innerBody;
            encodeFields(f.children, item->elements[0], innerBits, innerBody);
            if (f.childrenNeedPmap) writePmap(innerBits, body);
            body.insert(body.end(), innerBody.begin(), innerBody.end());
            break;
        }
        case FieldType::Sequence: {
            bool present = item != nullptr;
            std::uint64_t n = present ? item->elements.size() : 0;
            encodeInteger(f.length->op, FieldType::UInt32, f.length->optional, f.length->name, present, n, bits, body);
            if (!present) break;
            for (const Message& element : item->elements) {
                std::vector<bool> innerBits;
                std::vector<std::uint8_t> innerBody;
                encodeFields(f.children, element, innerBits, innerBody);
                if (f.childrenNeedPmap) writePmap(innerBits, body);
                body.insert(body.end(), innerBody.begin(), innerBody.end());
            }
            break;
        }
        }
    }
}

} // namespace fast
