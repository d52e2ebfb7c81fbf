#pragma once

// Templates compiled once into flat decoding plans. Each template becomes a run of steps in
// template order, its groups and sequences as ranges of that run; every step carries what
// its field needs at decode time (operator, presence, initial value, dictionary slot) and
// the target the caller bound it to at compile time, so a decoder walks the steps without
// lookups and hands each value straight to the caller's code (see ProgramDecoder).
//
// A Program is built once (compile) and then only read, so any number of decoders on any
// threads may share it. It keeps no reference to the Templates it was compiled from.

#include <fast/Template.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fast {

// Where a field sits, for the binder: its template, the field, and the groups and
// sequences around it, outermost first.
struct FieldPlace {
    std::uint32_t templateId;
    const Instruction& field;
    const std::vector<const Instruction*>& parents;
};

class Program {
public:
    // Returns the caller's target for a field, group or sequence (0 or more), or -1 for one
    // the caller does not want: it is still decoded (the dictionary must follow the stream)
    // but not reported.
    using Binder = std::function<int(const FieldPlace&)>;

    // How a step reads its value.
    enum class Code : std::uint8_t {
        UIntPlain, // unsigned integer without an operator, the common case
        Integer,   // any integer with an operator, or a signed one
        Decimal,   // a decimal with one operator
        SplitDecimal,
        Text, // ASCII and unicode strings, byte vectors
        Group,
        Sequence,
    };

    struct Op {
        Operator op = Operator::None;
        bool initialSet = false;
        std::int32_t slot = -1;
        std::uint64_t integer = 0; // initial value, two's complement for signed types
        std::int64_t mantissa = 0;
        std::int32_t exponent = 0;
        std::int32_t text = -1; // index of the initial text in texts()
    };

    struct Step {
        Code code = Code::UIntPlain;
        FieldType type = FieldType::UInt32;
        bool optional = false;
        bool childrenNeedPmap = false; // groups and sequences
        std::int32_t target = -1;
        std::uint32_t end = 0; // groups and sequences: the step after their last child
        Op op;                 // integers, texts, whole decimals, exponents, sequence lengths
        Op mantissa;           // split decimals
        bool lengthOptional = false;
    };

    struct Plan {
        std::uint32_t id = 0;
        std::uint32_t first = 0; // steps [first, end)
        std::uint32_t end = 0;
    };

    // Compiles every template of `templates`, asking `binder` for the target of each field,
    // group and sequence.
    void compile(const Templates& templates, const Binder& binder);

    const Plan* find(std::uint32_t id) const;
    const std::vector<Step>& steps() const { return m_steps; }
    const std::vector<std::string>& texts() const { return m_texts; }
    int slotCount() const { return m_slotCount; }

private:
    void compileFields(std::uint32_t templateId, const std::vector<Instruction>& fields,
                       std::vector<const Instruction*>& parents, const Binder& binder);
    Op compileOp(const FieldOperator& fieldOp);

    std::vector<Step> m_steps;
    std::vector<Plan> m_plans; // sorted by id
    std::vector<std::string> m_texts;
    int m_slotCount = 0;
};

} // namespace fast
