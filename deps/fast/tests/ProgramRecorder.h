#pragma once

// Writes the events of a ProgramDecoder as text in the form the visitor-based recorders of
// the tests use, so that the two decoders can be compared on the same input: every field,
// group and sequence is bound to a target that names it.

#include <fast/Decoder.h>
#include <fast/Program.h>

#include <string>
#include <vector>

namespace fasttest {

struct ProgramRecorder {
    std::vector<const fast::Instruction*> bound;
    std::string out;

    fast::Program::Binder binder()
    {
        return [this](const fast::FieldPlace& place) {
            bound.push_back(&place.field);
            return static_cast<int>(bound.size() - 1);
        };
    }

    void onMessageBegin(std::uint32_t id) { out += "#" + std::to_string(id); }
    void onField(int target, fast::FieldType type, const fast::Value& v)
    {
        const fast::Instruction& f = *bound[static_cast<std::size_t>(target)];
        out += " " + f.name + "=";
        switch (type) {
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
    void onSequenceBegin(int target, std::uint32_t n)
    {
        out += " " + bound[static_cast<std::size_t>(target)]->name + "[" + std::to_string(n) + "]";
    }
    void onElementBegin(int, std::uint32_t) { out += " {"; }
    void onElementEnd(int, std::uint32_t) { out += " }"; }
    void onSequenceEnd(int) {}
    void onGroupBegin(int target) { out += " " + bound[static_cast<std::size_t>(target)]->name + "("; }
    void onGroupEnd(int) { out += " )"; }
};

} // namespace fasttest
