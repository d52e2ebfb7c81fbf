#pragma once

// FAST 1.1 encoder for tests and benchmarks: it makes the input that the decoder reads,
// applying the same operators with a dictionary of its own. Not tuned for speed.

#include <fast/Template.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fast {

// Field values of one message (or group, or sequence element), by field name. A field
// left out is absent.
class Message {
public:
    struct Item {
        enum Kind { Integer, Decimal, Text, Group, Sequence } kind = Integer;
        std::uint64_t integer = 0;
        std::int64_t mantissa = 0;
        std::int32_t exponent = 0;
        std::string text;
        std::vector<Message> elements; // one for a group
    };

    Message& setInt(const std::string& name, std::int64_t value);
    Message& setUInt(const std::string& name, std::uint64_t value);
    Message& setDecimal(const std::string& name, std::int64_t mantissa, std::int32_t exponent);
    Message& setText(const std::string& name, const std::string& value);
    Message& setGroup(const std::string& name, const Message& group);
    Message& setSequence(const std::string& name, const std::vector<Message>& elements);

    const Item* find(const std::string& name) const;

private:
    std::map<std::string, Item> m_items;
};

class Encoder {
public:
    explicit Encoder(const Templates& templates);

    // Appends the encoded message to `out`; false (and nothing appended) when the template
    // is unknown or a mandatory field is missing or cannot be expressed by its operator.
    bool encode(std::uint32_t templateId, const Message& message, std::vector<std::uint8_t>& out,
                std::string* error = nullptr);
    void reset();

    // Stop-bit primitives, for tests that build damaged input by hand.
    static void writeUInt(std::vector<std::uint8_t>& out, std::uint64_t value);
    static void writeInt(std::vector<std::uint8_t>& out, std::int64_t value);

private:
    struct Entry {
        int state = 0; // 0 undefined, 1 assigned, 2 empty
        std::uint64_t integer = 0;
        std::int64_t mantissa = 0;
        std::int32_t exponent = 0;
        std::string text;
    };
    struct Failure {
        std::string why;
    };

    void encodeFields(const std::vector<Instruction>& fields, const Message& m, std::vector<bool>& bits,
                      std::vector<std::uint8_t>& body);
    void encodeInteger(const FieldOperator& fieldOp, FieldType type, bool optional, const std::string& name,
                       bool present, std::uint64_t value, std::vector<bool>& bits, std::vector<std::uint8_t>& body);
    void encodeText(const Instruction& f, const Message::Item* item, std::vector<bool>& bits,
                    std::vector<std::uint8_t>& body);
    void encodeDecimal(const Instruction& f, const Message::Item* item, std::vector<bool>& bits,
                       std::vector<std::uint8_t>& body);
    static void writePmap(const std::vector<bool>& bits, std::vector<std::uint8_t>& out);

    const Templates& m_templates;
    std::vector<Entry> m_dictionary;
    std::uint32_t m_lastTemplate = 0;
    bool m_haveTemplate = false;
};

} // namespace fast
