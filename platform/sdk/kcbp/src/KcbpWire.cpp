#include "KcbpWire.h"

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

namespace {

struct Reader {
    const uint8_t* p;
    std::size_t left;
    bool u32(uint32_t& v)
    {
        if (left < 4) return false;
        v = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
        p += 4;
        left -= 4;
        return true;
    }
    bool text(std::string& t)
    {
        uint32_t n = 0;
        if (!u32(n) || n > left) return false;
        t.assign(reinterpret_cast<const char*>(p), n);
        p += n;
        left -= n;
        return true;
    }
};

} // namespace

bool decodeAnswer(const uint8_t* data, std::size_t size, Answer& answer, std::string& error)
{
    answer = Answer();
    Reader r{data, size};
    if (r.left < 1 || r.p[0] != 'x') {
        error = "not an answer";
        return false;
    }
    ++r.p;
    --r.left;
    uint32_t code = 0, open = 0, sets = 0;
    if (!r.u32(code) || !r.u32(open) || !r.u32(sets)) {
        error = "answer head cut";
        return false;
    }
    answer.errorCode = static_cast<int32_t>(code);
    answer.openCode = static_cast<int32_t>(open);
    // Every set, row and pair costs at least 4 bytes: a count beyond that is a lie.
    if (sets > r.left / 4) {
        error = "set count beyond the answer";
        return false;
    }
    answer.sets.resize(sets);
    for (auto& set : answer.sets) {
        uint32_t rows = 0;
        if (!r.u32(rows) || rows > r.left / 4) {
            error = "row count beyond the answer";
            return false;
        }
        set.resize(rows);
        for (auto& row : set) {
            uint32_t pairs = 0;
            if (!r.u32(pairs) || pairs > r.left / 8) {
                error = "column count beyond the answer";
                return false;
            }
            row.resize(pairs);
            for (auto& pair : row) {
                std::string value;
                if (!r.text(pair.first) || !r.text(value)) {
                    error = "column cut";
                    return false;
                }
                pair.second = gbkToUtf8(value);
            }
        }
    }
    if (r.left != 0) {
        error = "bytes after the answer";
        return false;
    }
    return true;
}

std::string gbkToUtf8(const std::string& text)
{
    bool ascii = true;
    for (unsigned char c : text) {
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) return text;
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
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text.size(), '?');
    iconv(cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state
    std::string out;
    out.resize(text.size() * 2 + 4);
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* o = &out[0];
    std::size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) break; // cannot happen: GBK never more than doubles in UTF-8
        // EILSEQ or a character cut at the end: one '?' for the byte, go on after it.
        if (outLeft == 0) break;
        *o++ = '?';
        --outLeft;
        ++in;
        --inLeft;
    }
    out.resize(out.size() - outLeft);
    return out;
}

std::size_t utf8Cut(const std::string& text, std::size_t limit)
{
    if (text.size() <= limit) return text.size();
    std::size_t n = limit;
    // Step back over continuation bytes to the start of the cut character.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

} // namespace kcbp_standin
