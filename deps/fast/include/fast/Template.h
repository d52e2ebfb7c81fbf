#pragma once

// FAST 1.1 template descriptions: the subset of the template language that the level-2
// feeds use. Integers (uInt32, int32, uInt64, int64), ASCII and unicode strings, byte
// vectors, decimals (whole or with separate exponent and mantissa operators), groups,
// sequences and static template references (inlined at load); operators constant,
// default, copy, increment, delta and tail.
//
// A Templates object is built once (load) and then only read, so any number of decoders
// on any threads may share it.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fast {

enum class FieldType : std::uint8_t {
    UInt32,
    Int32,
    UInt64,
    Int64,
    Decimal,
    Ascii,
    Unicode,
    ByteVector,
    Group,
    Sequence,
};

enum class Operator : std::uint8_t { None, Constant, Default, Copy, Increment, Delta, Tail };

// Initial value of an operator ("value" attribute), kept in every form a field may need.
struct InitialValue {
    bool set = false;
    std::uint64_t integer = 0; // two's complement for the signed types
    std::int64_t mantissa = 0;
    std::int32_t exponent = 0;
    std::string text;
};

// One operator applied to one scalar (an integer, a string, a whole decimal, or the
// exponent or mantissa of a decimal), with its dictionary slot.
struct FieldOperator {
    Operator op = Operator::None;
    InitialValue initial;
    int slot = -1; // dictionary entry, -1 when the operator keeps no state
};

struct Instruction {
    FieldType type = FieldType::UInt32;
    std::string name;
    std::uint32_t id = 0; // the "id" attribute; 0 when absent
    bool optional = false;

    FieldOperator op; // integers, strings, whole decimals
    // Decimals with separate operators: exponent (carries the decimal's presence) and mantissa.
    bool splitDecimal = false;
    FieldOperator exponent;
    FieldOperator mantissa;

    // Groups and sequences: their fields; a sequence's length is an integer instruction.
    std::vector<Instruction> children;
    std::unique_ptr<Instruction> length;
    bool childrenNeedPmap = false; // the group or each sequence element opens its own map

    // Bits this instruction takes in the presence map of its container.
    int pmapBits() const;

    Instruction() = default;
    Instruction(const Instruction& other);
    Instruction& operator=(const Instruction& other);
    Instruction(Instruction&&) noexcept = default;
    Instruction& operator=(Instruction&&) noexcept = default;
};

struct Template {
    std::uint32_t id = 0;
    std::string name;
    std::vector<Instruction> fields;
};

class Templates {
public:
    // Parses the template XML text. False with a reason in `error` when the text is not
    // XML, a template lacks an id, a field type or operator is unknown or not allowed for
    // its type, an initial value does not read, or a static reference names no template.
    bool load(const std::string& xmlText, std::string* error = nullptr);

    const Template* find(std::uint32_t id) const;
    const std::vector<std::unique_ptr<Template>>& all() const { return m_templates; }
    // Dictionary entries the templates use; a decoder or encoder sizes its dictionary by it.
    int slotCount() const { return m_slotCount; }

private:
    std::vector<std::unique_ptr<Template>> m_templates;
    std::map<std::uint32_t, const Template*> m_byId;
    int m_slotCount = 0;
};

} // namespace fast
