#include "FixWire.h"

#include <QvSdkStandIn/WireReader.h>

namespace fixapi_standin {

namespace {

using Reader = qv_sdk_standin::WireReader;

bool fail(std::string& error, const char* why)
{
    error = why;
    return false;
}

bool decodeTable(Reader& r, ServerMessage& m, std::string& error)
{
    uint32_t columns = 0;
    if (!r.u32(columns) || columns > r.left / 4) return fail(error, "column count beyond the message");
    m.tags.resize(columns);
    for (uint32_t& t : m.tags) r.u32(t);
    if (!r.u32(m.rows)) return fail(error, "row count missing");
    // Every cell takes 4 bytes at least: the count is believed only that far.
    const uint64_t cells = uint64_t(m.rows) * columns;
    if (cells > r.left / 4) return fail(error, "row count beyond the message");
    if (columns == 0) m.rows = 0;
    m.cells.resize(static_cast<std::size_t>(cells));
    for (Cell& c : m.cells) {
        uint32_t n = 0;
        if (!r.u32(n)) return fail(error, "cell cut short");
        if (n == kAbsent) {
            c = Cell{};
            continue;
        }
        if (n > r.left) return fail(error, "cell beyond the message");
        c.offset = static_cast<uint32_t>(m.text.size());
        c.size = n;
        m.text.append(reinterpret_cast<const char*>(r.p), n);
        r.p += n;
        r.left -= n;
    }
    return true;
}

} // namespace

int ServerMessage::column(uint32_t tag) const
{
    for (std::size_t i = 0; i < tags.size(); ++i)
        if (tags[i] == tag) return static_cast<int>(i);
    return -1;
}

bool ServerMessage::cell(uint32_t row, uint32_t tag, const char*& data, std::size_t& size) const
{
    const int c = column(tag);
    if (c < 0 || row >= rows) return false;
    const Cell& x = cells[std::size_t(row) * tags.size() + std::size_t(c)];
    if (x.size == kAbsent) return false;
    data = text.data() + x.offset;
    size = x.size;
    return true;
}

void putU32(std::string& out, uint32_t value)
{
    char b[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(b, 4);
}

void putText(std::string& out, const std::string& text)
{
    putU32(out, static_cast<uint32_t>(text.size()));
    out += text;
}

std::string frame(const std::string& body)
{
    std::string out;
    out.reserve(body.size() + 4);
    putU32(out, static_cast<uint32_t>(body.size()));
    out += body;
    return out;
}

std::string encodeConnect(const std::string& user, const std::string& password, const std::string& appName,
                          const std::string& appVersion, const std::string (&info)[4])
{
    std::string b = "C";
    putText(b, user);
    putText(b, password);
    putText(b, appName);
    putText(b, appVersion);
    for (const std::string& i : info) putText(b, i);
    return b;
}

std::string encodeRequest(uint32_t requestId, uint32_t function, const std::string& node,
                          const std::vector<std::pair<uint32_t, std::string>>& fields)
{
    std::string b = "R";
    std::size_t size = 16 + node.size();
    for (const auto& f : fields) size += 8 + f.second.size();
    b.reserve(size);
    putU32(b, requestId);
    putU32(b, function);
    putText(b, node);
    putU32(b, static_cast<uint32_t>(fields.size()));
    for (const auto& f : fields) {
        putU32(b, f.first);
        putText(b, f.second);
    }
    return b;
}

std::string encodeSubscribe(uint32_t subscriptionId, uint32_t pushCode, const std::string& text,
                            const std::string& customer, const std::string& encodedPassword)
{
    std::string b = "S";
    putU32(b, subscriptionId);
    putU32(b, pushCode);
    putText(b, text);
    putText(b, customer);
    putText(b, encodedPassword);
    return b;
}

bool decodeServerMessage(const uint8_t* data, std::size_t size, ServerMessage& m, std::string& error)
{
    Reader r{data, size};
    m.tags.clear();
    m.cells.clear();
    m.text.clear();
    m.rows = 0;
    if (size < 1) return fail(error, "empty message");
    m.kind = static_cast<char>(*r.p);
    ++r.p;
    --r.left;
    if (m.kind != 'c' && m.kind != 'a' && m.kind != 's' && m.kind != 'p') return fail(error, "unknown message kind");
    uint32_t code = 0;
    if (!r.u32(m.id) || !r.u32(code) || !r.text(m.message)) return fail(error, "message head cut short");
    m.code = static_cast<int32_t>(code);
    if ((m.kind == 'a' || m.kind == 'p') && !decodeTable(r, m, error)) return false;
    if (r.left != 0) return fail(error, "bytes after the message");
    return true;
}

void encodePassword(char* text, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x21 || c > 0x7E) continue;
        const unsigned shift = (7 + 13 * i) % 94;
        text[i] = static_cast<char>(0x21 + (c - 0x21 + shift) % 94);
    }
}

std::size_t utf8Cut(const char* text, std::size_t size, std::size_t limit)
{
    if (size <= limit) return size;
    std::size_t n = limit;
    // Back over continuation bytes to the start of the character that would be split.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

} // namespace fixapi_standin
