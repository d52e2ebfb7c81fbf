#pragma once

// FAST 1.1 message decoder. A decoder owns the dictionary of one stream: messages of one
// stream go through one decoder in order, so copy, increment, delta and tail operators
// see the previous values. Decoding reports each present field to a visitor while it
// reads, so nothing is built per message and, once the dictionary's texts have grown to
// the stream's widths, nothing is allocated per field.
//
// One thread at a time per decoder.

#include <fast/Template.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fast {

enum class Status {
    Ok = 0,
    Truncated,       // the message runs past the bytes given
    Overflow,        // an integer does not fit its type, or a stop bit never comes
    NoTemplateId,    // the first message carries no template id
    UnknownTemplate, // the template id is not in the description
    MissingValue,    // a mandatory field has neither a value in the stream nor a previous or initial one
    BadValue,        // a string subtraction longer than its base, a bad exponent, an overlong string
    TooLarge,        // a declared length (string, byte vector, sequence, presence map) above the caps
};

const char* toText(Status status);

// One field value. Only the members of the field's type are meaningful; `data` points into
// the decoder or the input and lives until the visitor returns.
struct Value {
    std::uint64_t integer = 0; // integers (two's complement for the signed types), sequence lengths
    std::int64_t mantissa = 0; // decimals
    std::int32_t exponent = 0;
    const char* data = nullptr; // strings and byte vectors
    std::uint32_t size = 0;

    std::int64_t asInt64() const { return static_cast<std::int64_t>(integer); }
    double asDouble() const; // integers as they are, decimals scaled
};

class Visitor {
public:
    virtual ~Visitor() = default;
    virtual void onMessageBegin(std::uint32_t /*templateId*/) {}
    // Every present scalar field, in template order; absent optional fields are not reported.
    virtual void onField(const Instruction& field, const Value& value) = 0;
    virtual void onGroupBegin(const Instruction& /*group*/) {}
    virtual void onGroupEnd(const Instruction& /*group*/) {}
    virtual void onSequenceBegin(const Instruction& /*sequence*/, std::uint32_t /*length*/) {}
    virtual void onElementBegin(const Instruction& /*sequence*/, std::uint32_t /*index*/) {}
    virtual void onElementEnd(const Instruction& /*sequence*/, std::uint32_t /*index*/) {}
    virtual void onSequenceEnd(const Instruction& /*sequence*/) {}
};

class Decoder {
public:
    // Caps on what a stream may declare.
    static constexpr std::uint32_t kMaxTextLength = 65536;
    static constexpr std::uint32_t kMaxSequenceLength = 65536;
    static constexpr std::size_t kMaxPmapBytes = 32;

    explicit Decoder(const Templates& templates);

    // Decodes one message from data[0, size). On Ok, `used` is the message's length and
    // `templateId` its template. On an error the stream position is lost: the caller drops
    // the rest of its buffer. The dictionary keeps what the message assigned before the error.
    Status decode(const std::uint8_t* data, std::size_t size, std::size_t& used, std::uint32_t& templateId,
                  Visitor& visitor);

    // Forgets every previous value (a stream reset).
    void reset();

    struct Entry {
        enum State : std::uint8_t { Undefined, Assigned, Empty };
        State state = Undefined;
        std::uint64_t integer = 0;
        std::int64_t mantissa = 0;
        std::int32_t exponent = 0;
        std::string text;
    };

private:
    struct Reader;
    struct Pmap;

    void decodeFields(const std::vector<Instruction>& fields, Pmap& pmap, Reader& in, Visitor& visitor);
    bool decodeInteger(const FieldOperator& fieldOp, FieldType type, bool optional, Pmap& pmap, Reader& in,
                       std::uint64_t& out);
    bool decodeText(const Instruction& field, Pmap& pmap, Reader& in, Value& out);
    bool decodeDecimal(const Instruction& field, Pmap& pmap, Reader& in, Value& out);
    void readPmap(Reader& in, Pmap& pmap);

    const Templates& m_templates;
    std::vector<Entry> m_dictionary;
    std::string m_scratch;
    std::uint32_t m_lastTemplate = 0;
    bool m_haveTemplate = false;
};

} // namespace fast
