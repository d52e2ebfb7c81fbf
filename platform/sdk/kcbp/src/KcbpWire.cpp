#include "KcbpWire.h"

#include <QvSdkStandIn/WireReader.h>

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace kcbp_standin {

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
    putU32(out, static_cast<uint32_t>(body.size()));
    out += body;
    return out;
}

int Answer::column(const ResultSet& set, const char* name, int hint)
{
    const int n = static_cast<int>(set.names.size());
    // Names are a few letters: compared in place (a name holding a NUL matches none asked for).
    auto is = [&set, name](int i) {
        const std::string& s = set.names[static_cast<std::size_t>(i)];
        for (std::size_t k = 0; k < s.size(); ++k)
            if (name[k] == '\0' || name[k] != s[k]) return false;
        return name[s.size()] == '\0';
    };
    if (hint >= 0 && hint < n && is(hint)) return hint;
    for (int i = 0; i < n; ++i)
        if (is(i)) return i;
    return -1;
}

namespace {

using Reader = qv_sdk_standin::WireReader;

bool isAscii(const char* text, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return true;
}

bool fail(std::string& error, const char* why)
{
    error = why;
    return false;
}

} // namespace

bool decodeAnswer(const uint8_t* data, std::size_t size, Answer& answer, std::string& error)
{
    answer.errorCode = answer.openCode = 0;
    answer.text.clear();
    Reader r{data, size};
    if (r.left < 1 || r.p[0] != 'x') {
        answer.sets.clear();
        return fail(error, "not an answer");
    }
    ++r.p;
    --r.left;
    uint32_t code = 0, open = 0, sets = 0;
    if (!r.u32(code) || !r.u32(open) || !r.u32(sets)) {
        answer.sets.clear();
        return fail(error, "answer head cut");
    }
    answer.errorCode = static_cast<int32_t>(code);
    answer.openCode = static_cast<int32_t>(open);
    // Every set costs at least 8 bytes and every name or cell 4: a count beyond that is a lie.
    if (sets > r.left / 8) {
        answer.sets.clear();
        return fail(error, "set count beyond the answer");
    }
    answer.sets.resize(sets);
    // UTF-8 takes at most 3 bytes for the 2 of a GBK character: the text never moves while
    // it is written (a repeated column is copied from the text itself).
    answer.text.reserve(size + size / 2 + 16);
    for (auto& set : answer.sets) {
        set.names.clear();
        set.cells.clear();
        set.rows = 0;
    }
    for (auto& set : answer.sets) {
        uint32_t columns = 0;
        if (!r.u32(columns) || columns > r.left / 4) return fail(error, "column count beyond the answer");
        set.names.resize(columns);
        for (auto& name : set.names)
            if (!r.text(name)) return fail(error, "column name cut");
        uint32_t rows = 0;
        const std::size_t perRow = 4u * (columns ? columns : 1u);
        if (!r.u32(rows) || rows > r.left / perRow) return fail(error, "row count beyond the answer");
        set.rows = rows;
        set.cells.resize(static_cast<std::size_t>(rows) * columns);
        // A column's GBK text often repeats from row to row (a name): a repeat takes the
        // conversion made for the row before instead of converting again.
        std::vector<std::string> lastGbk(columns);
        std::vector<Cell> lastUtf8(columns);
        std::size_t c = 0;
        for (auto& cell : set.cells) {
            const std::size_t column = c++ % columns;
            uint32_t n = 0;
            if (!r.u32(n)) return fail(error, "column cut");
            if (n == kAbsent) {
                cell = Cell{};
                continue;
            }
            if (n > r.left) return fail(error, "column cut");
            const char* in = reinterpret_cast<const char*>(r.p);
            cell.offset = static_cast<uint32_t>(answer.text.size());
            if (isAscii(in, n)) {
                answer.text.append(in, n);
            } else if (lastUtf8[column].size != kAbsent && lastGbk[column].size() == n &&
                       std::memcmp(lastGbk[column].data(), in, n) == 0) {
                answer.text.append(answer.text, lastUtf8[column].offset, lastUtf8[column].size);
            } else {
                appendGbkAsUtf8(in, n, answer.text);
                lastGbk[column].assign(in, n);
                lastUtf8[column] = Cell{cell.offset, static_cast<uint32_t>(answer.text.size() - cell.offset)};
            }
            cell.size = static_cast<uint32_t>(answer.text.size() - cell.offset);
            r.p += n;
            r.left -= n;
        }
    }
    if (r.left != 0) return fail(error, "bytes after the answer");
    return true;
}

void appendGbkAsUtf8(const char* text, std::size_t n, std::string& out)
{
    if (isAscii(text, n)) {
        out.append(text, n);
        return;
    }
    // One converter per thread: opening one costs far more than converting a column.
    struct Converter {
        iconv_t cd = iconv_open("UTF-8", "GBK");
        ~Converter()
        {
            if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
        }
    };
    thread_local Converter converter;
    iconv_t cd = converter.cd;
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        out.append(n, '?');
        return;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state
    const std::size_t start = out.size();
    out.resize(start + n * 2 + 4); // GBK never more than doubles in UTF-8
    char* in = const_cast<char*>(text);
    std::size_t inLeft = n;
    char* o = &out[start];
    std::size_t outLeft = n * 2 + 4;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) break; // cannot happen, see above
        // EILSEQ or a character cut at the end: one '?' for the byte, go on after it.
        if (outLeft == 0) break;
        *o++ = '?';
        --outLeft;
        ++in;
        --inLeft;
    }
    out.resize(out.size() - outLeft);
}

std::string gbkToUtf8(const std::string& text)
{
    std::string out;
    appendGbkAsUtf8(text.data(), text.size(), out);
    return out;
}

std::size_t utf8Cut(const char* text, std::size_t size, std::size_t limit)
{
    if (size <= limit) return size;
    std::size_t n = limit;
    // Step back over continuation bytes to the start of the cut character.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

std::size_t utf8Cut(const std::string& text, std::size_t limit) { return utf8Cut(text.data(), text.size(), limit); }

} // namespace kcbp_standin
