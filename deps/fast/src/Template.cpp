#include <fast/Template.h>

#include <pugixml.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace fast {

namespace {

int operatorBits(Operator op, bool optional)
{
    switch (op) {
    case Operator::None:
    case Operator::Delta:
        return 0;
    case Operator::Constant:
        return optional ? 1 : 0;
    default:
        return 1;
    }
}

bool isInteger(FieldType t)
{
    return t == FieldType::UInt32 || t == FieldType::Int32 || t == FieldType::UInt64 || t == FieldType::Int64;
}

bool isText(FieldType t)
{
    return t == FieldType::Ascii || t == FieldType::Unicode || t == FieldType::ByteVector;
}

bool parseInteger(const char* text, FieldType type, std::uint64_t& out)
{
    errno = 0;
    char* end = nullptr;
    if (type == FieldType::UInt32 || type == FieldType::UInt64) {
        if (std::strchr(text, '-')) return false;
        unsigned long long v = std::strtoull(text, &end, 10);
        if (errno || end == text || *end) return false;
        if (type == FieldType::UInt32 && v > 0xffffffffULL) return false;
        out = v;
        return true;
    }
    long long v = std::strtoll(text, &end, 10);
    if (errno || end == text || *end) return false;
    if (type == FieldType::Int32 && (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()))
        return false;
    out = static_cast<std::uint64_t>(v);
    return true;
}

// "-12.340" → mantissa -1234, exponent -2; trailing zeros move into the exponent.
bool parseDecimal(const char* text, std::int64_t& mantissa, std::int32_t& exponent)
{
    const char* p = text;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    std::uint64_t m = 0;
    std::int32_t e = 0;
    bool digits = false, point = false;
    for (; *p; ++p) {
        if (*p == '.') {
            if (point) return false;
            point = true;
            continue;
        }
        if (*p == 'e' || *p == 'E') break;
        if (*p < '0' || *p > '9') return false;
        digits = true;
        if (m > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) return false;
        m = m * 10 + static_cast<unsigned>(*p - '0');
        if (point) --e;
    }
    if (!digits) return false;
    if (*p == 'e' || *p == 'E') {
        char* end = nullptr;
        long x = std::strtol(p + 1, &end, 10);
        if (end == p + 1 || *end || x < -63 || x > 63) return false;
        e += static_cast<std::int32_t>(x);
    }
    if (m > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
    while (m != 0 && m % 10 == 0) {
        m /= 10;
        ++e;
    }
    if (m == 0) e = 0;
    mantissa = negative ? -static_cast<std::int64_t>(m) : static_cast<std::int64_t>(m);
    exponent = e;
    return e >= -63 && e <= 63;
}

class Builder {
public:
    Builder(std::map<std::string, int>& slots, std::map<std::string, pugi::xml_node>& byName)
        : m_slots(slots), m_byName(byName)
    {
    }

    std::string error;

    bool buildFields(pugi::xml_node parent, std::vector<Instruction>& out, const std::string& scope, int depth)
    {
        if (depth > 16) return fail("template references nest too deep");
        for (pugi::xml_node n : parent.children()) {
            if (n.type() != pugi::node_element) continue;
            std::string tag = n.name();
            if (tag == "typeRef" || tag == "length") continue;
            if (tag == "templateRef") {
                const char* ref = n.attribute("name").value();
                if (!*ref) continue; // dynamic reference: nothing to inline
                auto it = m_byName.find(ref);
                if (it == m_byName.end()) return fail(std::string("templateRef to unknown template ") + ref);
                if (!buildFields(it->second, out, scope, depth + 1)) return false;
                continue;
            }
            Instruction ins;
            if (!buildField(n, tag, ins, scope, depth)) return false;
            out.push_back(std::move(ins));
        }
        return true;
    }

private:
    std::map<std::string, int>& m_slots;
    std::map<std::string, pugi::xml_node>& m_byName;

    bool fail(const std::string& why)
    {
        error = why;
        return false;
    }

    int slotFor(pugi::xml_node opNode, const std::string& fieldName, const std::string& scope, const char* suffix)
    {
        std::string dict = opNode.attribute("dictionary").value();
        for (pugi::xml_node a = opNode.parent(); dict.empty() && a; a = a.parent())
            dict = a.attribute("dictionary").value();
        std::string key = opNode.attribute("key").value();
        if (key.empty()) key = fieldName + suffix;
        std::string full;
        if (dict.empty() || dict == "global") full = "g:" + key;
        else if (dict == "template") full = scope + ":" + key;
        else full = "n:" + dict + ":" + key;
        auto it = m_slots.find(full);
        if (it != m_slots.end()) return it->second;
        int slot = static_cast<int>(m_slots.size());
        m_slots.emplace(full, slot);
        return slot;
    }

    // Reads the operator child of node (if any) into fieldOp, for a scalar of type `type`.
    bool readOperator(pugi::xml_node node, FieldType type, bool wholeDecimal, FieldOperator& fieldOp,
                      const std::string& fieldName, const std::string& scope, const char* suffix)
    {
        for (pugi::xml_node o : node.children()) {
            if (o.type() != pugi::node_element) continue;
            std::string t = o.name();
            Operator op;
            if (t == "constant") op = Operator::Constant;
            else if (t == "default") op = Operator::Default;
            else if (t == "copy") op = Operator::Copy;
            else if (t == "increment") op = Operator::Increment;
            else if (t == "delta") op = Operator::Delta;
            else if (t == "tail") op = Operator::Tail;
            else continue;
            if (op == Operator::Increment && !isInteger(type)) return fail("increment on a non-integer field " + fieldName);
            if (op == Operator::Tail && !isText(type)) return fail("tail on a non-string field " + fieldName);
            fieldOp.op = op;
            pugi::xml_attribute v = o.attribute("value");
            if (v) {
                fieldOp.initial.set = true;
                if (isInteger(type)) {
                    if (!parseInteger(v.value(), type, fieldOp.initial.integer))
                        return fail("bad initial value of " + fieldName);
                } else if (type == FieldType::Decimal && wholeDecimal) {
                    if (!parseDecimal(v.value(), fieldOp.initial.mantissa, fieldOp.initial.exponent))
                        return fail("bad initial value of " + fieldName);
                } else {
                    fieldOp.initial.text = v.value();
                }
            }
            if (op == Operator::Constant && !fieldOp.initial.set) return fail("constant without value: " + fieldName);
            if (op == Operator::Copy || op == Operator::Increment || op == Operator::Delta || op == Operator::Tail)
                fieldOp.slot = slotFor(o, fieldName, scope, suffix);
            break;
        }
        return true;
    }

    bool buildField(pugi::xml_node n, const std::string& tag, Instruction& ins, const std::string& scope, int depth)
    {
        ins.name = n.attribute("name").value();
        ins.id = static_cast<std::uint32_t>(std::strtoul(n.attribute("id").value(), nullptr, 10));
        ins.optional = std::strcmp(n.attribute("presence").value(), "optional") == 0;
        if (tag == "uInt32") ins.type = FieldType::UInt32;
        else if (tag == "int32") ins.type = FieldType::Int32;
        else if (tag == "uInt64") ins.type = FieldType::UInt64;
        else if (tag == "int64") ins.type = FieldType::Int64;
        else if (tag == "decimal") ins.type = FieldType::Decimal;
        else if (tag == "string")
            ins.type = std::strcmp(n.attribute("charset").value(), "unicode") == 0 ? FieldType::Unicode : FieldType::Ascii;
        else if (tag == "byteVector") ins.type = FieldType::ByteVector;
        else if (tag == "group") ins.type = FieldType::Group;
        else if (tag == "sequence") ins.type = FieldType::Sequence;
        else return fail("unknown field type " + tag);

        if (ins.type == FieldType::Decimal) {
            pugi::xml_node e = n.child("exponent"), m = n.child("mantissa");
            if (e || m) {
                ins.splitDecimal = true;
                if (e && !readOperator(e, FieldType::Int32, false, ins.exponent, ins.name, scope, "\x01" "e")) return false;
                if (m && !readOperator(m, FieldType::Int64, false, ins.mantissa, ins.name, scope, "\x01" "m")) return false;
                return true;
            }
            return readOperator(n, ins.type, true, ins.op, ins.name, scope, "");
        }
        if (ins.type == FieldType::Group || ins.type == FieldType::Sequence) {
            if (!buildFields(n, ins.children, scope, depth + 1)) return false;
            for (const Instruction& c : ins.children)
                if (c.pmapBits() > 0) ins.childrenNeedPmap = true;
            if (ins.type == FieldType::Sequence) {
                ins.length.reset(new Instruction);
                ins.length->type = FieldType::UInt32;
                ins.length->optional = ins.optional;
                pugi::xml_node l = n.child("length");
                ins.length->name = l && *l.attribute("name").value() ? l.attribute("name").value() : ins.name + "\x01" "len";
                ins.length->id = l ? static_cast<std::uint32_t>(std::strtoul(l.attribute("id").value(), nullptr, 10)) : 0;
                if (l && !readOperator(l, FieldType::UInt32, false, ins.length->op, ins.length->name, scope, "")) return false;
            }
            return true;
        }
        return readOperator(n, ins.type, false, ins.op, ins.name, scope, "");
    }
};

} // namespace

int Instruction::pmapBits() const
{
    switch (type) {
    case FieldType::Group:
        return optional ? 1 : 0;
    case FieldType::Sequence:
        return length ? length->pmapBits() : 0;
    case FieldType::Decimal:
        if (splitDecimal) return operatorBits(exponent.op, optional) + operatorBits(mantissa.op, false);
        return operatorBits(op.op, optional);
    default:
        return operatorBits(op.op, optional);
    }
}

Instruction::Instruction(const Instruction& o)
    : type(o.type), name(o.name), id(o.id), optional(o.optional), op(o.op), splitDecimal(o.splitDecimal),
      exponent(o.exponent), mantissa(o.mantissa), children(o.children),
      length(o.length ? new Instruction(*o.length) : nullptr), childrenNeedPmap(o.childrenNeedPmap)
{
}

Instruction& Instruction::operator=(const Instruction& o)
{
    if (this != &o) {
        Instruction copy(o);
        *this = std::move(copy);
    }
    return *this;
}

bool Templates::load(const std::string& xmlText, std::string* error)
{
    auto failWith = [&](const std::string& why) {
        if (error) *error = why;
        m_templates.clear();
        m_byId.clear();
        m_slotCount = 0;
        return false;
    };
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xmlText.data(), xmlText.size());
    if (!parsed) return failWith(std::string("template XML: ") + parsed.description());

    m_templates.clear();
    m_byId.clear();
    std::vector<pugi::xml_node> nodes;
    std::map<std::string, pugi::xml_node> byName;
    // Templates may sit under <templates> or be the document element themselves.
    for (pugi::xpath_node x : doc.select_nodes("//*[local-name()='template']")) {
        pugi::xml_node n = x.node();
        nodes.push_back(n);
        if (*n.attribute("name").value()) byName[n.attribute("name").value()] = n;
    }
    if (nodes.empty()) return failWith("template XML holds no template");

    std::map<std::string, int> slots;
    Builder builder(slots, byName);
    for (pugi::xml_node n : nodes) {
        std::unique_ptr<Template> t(new Template);
        t->name = n.attribute("name").value();
        const char* id = n.attribute("id").value();
        char* end = nullptr;
        unsigned long v = std::strtoul(id, &end, 10);
        if (!*id || *end || v > 0xffffffffUL) return failWith("template without a valid id: " + t->name);
        t->id = static_cast<std::uint32_t>(v);
        if (!builder.buildFields(n, t->fields, "t" + std::to_string(t->id), 0)) return failWith(builder.error);
        if (m_byId.count(t->id)) return failWith("two templates with id " + std::to_string(t->id));
        m_byId[t->id] = t.get();
        m_templates.push_back(std::move(t));
    }
    m_slotCount = static_cast<int>(slots.size());
    return true;
}

const Template* Templates::find(std::uint32_t id) const
{
    auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second;
}

} // namespace fast
