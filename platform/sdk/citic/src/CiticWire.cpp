#include <QV/sdk/citic/CiticWire.h>
#include <QvSdkStandIn/WireReader.h>

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace citic_wire {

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

uint32_t getU32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

std::string frame(const std::string& body)
{
    std::string out;
    putU32(out, static_cast<uint32_t>(body.size()));
    out += body;
    return out;
}

int Table::column(const char* name) const
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

std::string encodeRequest(uint32_t reqNo, int32_t funcId, int32_t callType, const std::string& text)
{
    std::string body = "Q";
    putU32(body, reqNo);
    putU32(body, static_cast<uint32_t>(funcId));
    putU32(body, static_cast<uint32_t>(callType));
    putText(body, text);
    return frame(body);
}

void encodeTable(std::string& out, const std::vector<OutRow>& rows)
{
    std::vector<std::string> names;
    for (const auto& r : rows)
        for (const auto& c : r.cells) {
            bool known = false;
            for (const auto& n : names)
                if (n == c.first) known = true;
            if (!known) names.push_back(c.first);
        }
    putU32(out, static_cast<uint32_t>(names.size()));
    for (const auto& n : names) putText(out, n);
    putU32(out, static_cast<uint32_t>(rows.size()));
    for (const auto& r : rows) {
        out += char(r.reachable ? 1 : 0);
        for (const auto& n : names) {
            const std::string* value = nullptr;
            for (const auto& c : r.cells)
                if (c.first == n) value = &c.second;
            if (value)
                putText(out, *value);
            else
                putU32(out, kAbsent);
        }
    }
}

std::string encodeAnswer(uint32_t reqNo, int32_t code, const std::string& error, const std::vector<OutRow>& rows)
{
    std::string body = "A";
    putU32(body, reqNo);
    putU32(body, static_cast<uint32_t>(code));
    putText(body, error);
    encodeTable(body, rows);
    return frame(body);
}

std::string encodePush(int32_t flags, int32_t funcId, int32_t reqNo, int32_t issueType, int32_t errorNo,
                       const std::string& error, bool hasData, const std::vector<OutRow>& rows)
{
    std::string body = "P";
    for (int32_t v : {flags, funcId, reqNo, issueType, errorNo}) putU32(body, static_cast<uint32_t>(v));
    putText(body, error);
    body += char(hasData ? 1 : 0);
    if (hasData) encodeTable(body, rows);
    return frame(body);
}

namespace {

struct Reader : qv_sdk_standin::WireReader {
    bool u8(uint8_t& v)
    {
        if (left < 1) return false;
        v = *p++;
        --left;
        return true;
    }
    bool i32(int32_t& v)
    {
        uint32_t u = 0;
        if (!u32(u)) return false;
        v = static_cast<int32_t>(u);
        return true;
    }
    bool raw(std::string& t) { return text(t); }
};

bool fail(std::string& error, const char* why)
{
    error = why;
    return false;
}

bool decodeTable(Reader& r, Table& table, std::string& error)
{
    table = Table{};
    uint32_t columns = 0;
    if (!r.u32(columns) || columns > r.left / 4) return fail(error, "column count beyond the frame");
    table.names.resize(columns);
    for (auto& name : table.names) {
        std::string gbk;
        if (!r.raw(gbk)) return fail(error, "column name cut");
        name = gbkToUtf8(gbk);
    }
    uint32_t rows = 0;
    const std::size_t perRow = 1u + 4u * columns;
    if (!r.u32(rows) || rows > r.left / perRow) return fail(error, "row count beyond the frame");
    table.rows = rows;
    table.reachable.resize(rows);
    table.cells.resize(static_cast<std::size_t>(rows) * columns);
    std::string gbk;
    for (std::size_t row = 0; row < rows; ++row) {
        if (!r.u8(table.reachable[row])) return fail(error, "row cut");
        for (std::size_t c = 0; c < columns; ++c) {
            Cell& cell = table.cells[row * columns + c];
            uint32_t n = 0;
            if (!r.u32(n)) return fail(error, "cell cut");
            if (n == kAbsent) continue;
            if (n > r.left) return fail(error, "cell cut");
            gbk.assign(reinterpret_cast<const char*>(r.p), n);
            r.p += n;
            r.left -= n;
            const std::string utf8 = gbkToUtf8(gbk);
            if (table.text.size() + utf8.size() > kMaxFrame * 2u) return fail(error, "text beyond the frame");
            cell.offset = static_cast<uint32_t>(table.text.size());
            cell.size = static_cast<uint32_t>(utf8.size());
            table.text += utf8;
        }
    }
    return true;
}

} // namespace

bool decodeRequest(const unsigned char* data, std::size_t size, uint32_t& reqNo, int32_t& funcId,
                   int32_t& callType, std::string& text, std::string& error)
{
    Reader r{{data, size}};
    uint8_t kind = 0;
    if (!r.u8(kind) || kind != 'Q') return fail(error, "not a request");
    if (!r.u32(reqNo) || !r.i32(funcId) || !r.i32(callType) || !r.raw(text)) return fail(error, "request cut");
    if (r.left != 0) return fail(error, "bytes after the request");
    return true;
}

bool decodeAnswer(const unsigned char* data, std::size_t size, Answer& answer, std::string& error)
{
    Reader r{{data, size}};
    uint8_t kind = 0;
    if (!r.u8(kind) || kind != 'A') return fail(error, "not an answer");
    std::string gbk;
    if (!r.u32(answer.reqNo) || !r.i32(answer.code) || !r.raw(gbk)) return fail(error, "answer head cut");
    answer.error = gbkToUtf8(gbk);
    if (!decodeTable(r, answer.table, error)) return false;
    if (r.left != 0) return fail(error, "bytes after the answer");
    return true;
}

bool decodePush(const unsigned char* data, std::size_t size, Push& push, std::string& error)
{
    Reader r{{data, size}};
    uint8_t kind = 0;
    if (!r.u8(kind) || kind != 'P') return fail(error, "not a push");
    std::string gbk;
    uint8_t hasData = 0;
    if (!r.i32(push.flags) || !r.i32(push.funcId) || !r.i32(push.reqNo) || !r.i32(push.issueType) ||
        !r.i32(push.errorNo) || !r.raw(gbk) || !r.u8(hasData))
        return fail(error, "push head cut");
    push.error = gbkToUtf8(gbk);
    push.hasData = hasData != 0;
    push.table = Table{};
    if (push.hasData && !decodeTable(r, push.table, error)) return false;
    if (r.left != 0) return fail(error, "bytes after the push");
    return true;
}

bool parseText(const std::string& text, std::vector<std::pair<std::string, std::string>>& fields)
{
    fields.clear();
    if (text.empty()) return true;
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = text.find(',', at);
        const std::string piece = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        const std::size_t colon = piece.find(':');
        if (colon == std::string::npos || colon == 0) return false;
        fields.emplace_back(piece.substr(0, colon), piece.substr(colon + 1));
        if (comma == std::string::npos) return true;
        at = comma + 1;
    }
}

namespace {

bool isAscii(const std::string& text)
{
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

std::string convert(const char* to, const char* from, const std::string& text)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text.size(), '?');
    std::string out(text.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* o = &out[0];
    std::size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG || outLeft == 0) break;
        // A byte that starts no character, or a character cut at the end: '?' and go on.
        *o++ = '?';
        --outLeft;
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace

std::string gbkToUtf8(const std::string& text) { return isAscii(text) ? text : convert("UTF-8", "GBK", text); }
std::string utf8ToGbk(const std::string& text) { return isAscii(text) ? text : convert("GBK", "UTF-8", text); }

std::size_t utf8Cut(const char* text, std::size_t size, std::size_t limit)
{
    if (size <= limit) return size;
    std::size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

} // namespace citic_wire
