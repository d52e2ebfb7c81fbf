#include <QV/Testing/MarketFiles.h>

#include <openssl/evp.h>
#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace QV {
namespace Testing {

namespace {

void put32(std::string& s, std::size_t at, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xff);
}

void putText(std::string& s, std::size_t at, std::size_t room, const std::string& text)
{
    std::memcpy(&s[at], text.data(), std::min(text.size(), room - 1));
}

void putDouble(std::string& s, std::size_t at, double v)
{
    std::memcpy(&s[at], &v, sizeof v);
}

std::string file(const char* format, int kind)
{
    char name[32];
    std::snprintf(name, sizeof name, format, kind);
    return name;
}

std::string stamp(int day, int hour, int minute)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%08d %02d:%02d", day, hour, minute);
    return buf;
}

// The day after a yyyymmdd date, across the ends of months and years.
int dayAfter(int day)
{
    const int y = day / 10000, m = day / 100 % 100, d = day % 100;
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const int length = m == 2 && leap ? 29 : lengths[(m + 11) % 12];
    if (d < length) return day + 1;
    return m == 12 ? (y + 1) * 10000 + 101 : y * 10000 + (m + 1) * 100 + 1;
}

} // namespace

MarketFiles::MarketFiles(std::vector<Instrument> instruments, int tradingDay)
    : m_instruments(std::move(instruments))
    , m_day(tradingDay)
{
}

int MarketFiles::exchangeNumber(const std::string& word)
{
    if (word == "SESH" || word == "SSE") return 5;
    if (word == "SESZ" || word == "SZSE") return 6;
    if (word == "HKEX") return 7;
    if (word == "NASDAQ") return 9;
    if (word == "NYSE") return 10;
    if (word == "SGX") return 8;
    return 0;
}

int MarketFiles::kindOfExchange(int exchange)
{
    switch (exchange) {
    case 5: return 32;
    case 6: return 33;
    case 7: return 34;
    case 8: return 15;
    case 9: return 36;
    case 10: return 37;
    default: return 0;
    }
}

std::string MarketFiles::instrumentRecord(int exchange, const std::string& code, double preClose,
                                          const std::string& rule)
{
    std::string r(893, '\0');
    put32(r, 0, exchange);
    putText(r, 4, 32, code);
    putText(r, 72, 64, "N" + code);
    putText(r, 136, 32, rule);
    put32(r, 168, 1);
    put32(r, 204, exchange == 7 ? 500 : 100);
    putDouble(r, 208, exchange >= 9 ? 0.0001 : (exchange == 7 ? 0.001 : 0.01));
    putDouble(r, 330, preClose);
    // Hong Kong securities quote on spread table A (tick class 1), as the quote server steps them.
    if (exchange == 7) put32(r, 408, 1);
    put32(r, 412, exchange == 7 ? 3 : 2);
    putText(r, 417, 16, code);
    putText(r, 441, 320, "EN " + code);
    return r;
}

std::string MarketFiles::detailedRecord(const Universe::Instrument& i)
{
    const int exchange = exchangeNumber(i.exchange);
    std::string r(893, '\0');
    put32(r, 0, exchange);
    putText(r, 4, 32, i.code);
    putText(r, 40, 32, i.underlying);
    putText(r, 72, 64, i.name);
    put32(r, 168, i.type);
    put32(r, 204, i.lotSize);
    putDouble(r, 208, i.priceTick);
    put32(r, 268, i.currency);
    r[312] = i.connect ? 1 : 0;
    r[313] = i.derivatives ? 1 : 0;
    put32(r, 314, i.status);
    if (i.type & 0x10000) putDouble(r, 322, i.preClose);
    putDouble(r, 330, i.preClose);
    r[406] = i.margin ? 1 : 0;
    r[407] = i.shortSell ? 1 : 0;
    if (exchange == 7) put32(r, 408, 1);
    put32(r, 412, i.decimals);
    putText(r, 417, 16, i.searchLetters);
    putText(r, 441, 320, i.englishName);
    if (!i.underlying.empty()) {
        put32(r, 180, i.listingDate);
        put32(r, 184, i.maturity);
        putDouble(r, 220, i.strike);
        putDouble(r, 280, i.callPrice);
        put32(r, 288, i.ratio);
        // The break-even at the previous close (the terminal works it out again from each
        // quote), the issue size and the share of it outstanding, in per cent.
        const bool call = i.kind == Universe::Kind::CallWarrant || i.kind == Universe::Kind::Bull;
        putDouble(r, 292, i.strike + (call ? 1 : -1) * i.preClose * i.ratio);
        std::memcpy(&r[300], &i.issueSize, sizeof i.issueSize);
        put32(r, 308, i.lastTradingDay);
        putDouble(r, 386, i.issueSize > 0 ? 100.0 * double(i.outstanding) / double(i.issueSize) : 0.0);
        put32(r, 761, i.issuerNumber);
        putText(r, 765, 128, i.issuer);
    }
    return r;
}

MarketFiles::Instrument MarketFiles::known(const std::string& exchange, const std::string& code, double preClose)
{
    Instrument out(exchange, code, preClose);
    if (const Universe::Instrument* u = Universe::instance().find(exchange, code)) {
        out.type = u->type;
        out.underlying = u->underlying;
        out.detail = u;
    }
    return out;
}

std::vector<MarketFiles::Instrument> MarketFiles::fromUniverse()
{
    std::vector<Instrument> out;
    for (const Universe::Instrument& u : Universe::instance().instruments()) {
        if (!u.inFiles) continue;
        out.push_back(Instrument(u.exchange, u.code, u.preClose, u.type, u.underlying));
        out.back().detail = &u;
    }
    return out;
}

bool MarketFiles::detailed() const
{
    for (const Instrument& i : m_instruments)
        if (i.detail) return true;
    return false;
}

std::string MarketFiles::instrumentRecord(const Instrument& instrument)
{
    if (instrument.detail) {
        // The list's own price wins, so a test can move one.
        std::string r = detailedRecord(*instrument.detail);
        putDouble(r, 330, instrument.preClose);
        if (instrument.detail->type & 0x10000) putDouble(r, 322, instrument.preClose);
        return r;
    }
    const int exchange = exchangeNumber(instrument.exchange);
    std::string r = instrumentRecord(exchange, instrument.code, instrument.preClose);
    put32(r, 168, instrument.type);
    if (instrument.underlying.empty()) return r;
    putText(r, 40, 32, instrument.underlying);
    const int n = std::atoi(instrument.code.c_str());
    put32(r, 180, 20240102);
    put32(r, 184, 20261231);
    putDouble(r, 220, 100.25 + n % 50);
    putDouble(r, 280, 90.0 + n % 7);
    put32(r, 288, 10);
    putDouble(r, 292, 0.375);
    const std::int64_t outstanding = 123456789;
    std::memcpy(&r[300], &outstanding, sizeof outstanding);
    put32(r, 308, 20261230);
    putDouble(r, 386, 0.5);
    put32(r, 761, n % 100);
    putText(r, 765, 128, "Issuer " + instrument.code + " Securities (Asia) Limited");
    return r;
}

std::vector<MarketFiles::Instrument> MarketFiles::derivativesOf(const std::string& underlying, int firstCode)
{
    static const int types[] = {0xF0000, 0xF0001, 0x100000, 0x100001, 0x40001, 0x80000, 0x40002};
    std::vector<Instrument> out;
    int code = firstCode;
    for (int type : types) {
        char text[16];
        std::snprintf(text, sizeof text, "%05d", code++);
        out.push_back({"HKEX", text, 0.05 * (1 + code % 9), type, underlying});
    }
    return out;
}

std::vector<std::string> MarketFiles::instrumentRecords(int kind) const
{
    std::vector<std::string> out;
    for (const Instrument& i : m_instruments) {
        if (kindOfExchange(exchangeNumber(i.exchange)) == kind) out.push_back(instrumentRecord(i));
    }
    return out;
}

std::string MarketFiles::deflate(const std::string& plain)
{
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(plain.data()),
              static_cast<uLong>(plain.size()), Z_BEST_SPEED);
    out.resize(size);
    return out;
}

std::string MarketFiles::withHeader(const std::string& plain, int count, int recordSize)
{
    const std::string body = deflate(plain);
    std::string out(16, '\0');
    put32(out, 0, static_cast<std::int32_t>(body.size()));
    put32(out, 4, static_cast<std::int32_t>(plain.size()));
    put32(out, 8, count);
    put32(out, 12, recordSize);
    return out + body;
}

std::string MarketFiles::instrumentFile(int kind, int recordSize) const
{
    std::string plain;
    int n = 0;
    for (const std::string& r : instrumentRecords(kind)) {
        std::string padded = r;
        padded.resize(static_cast<std::size_t>(recordSize), '\0');
        plain += padded;
        ++n;
    }
    return withHeader(plain, n, recordSize);
}

std::string MarketFiles::indexMemberFile(int kind, int recordSize) const
{
    if (detailed()) {
        // The Universe's indices and sector, each member under its own exchange with its weight
        // in per cent, which the terminal shows beside it: every stock has the same capital, so
        // a member weighs its share of the members' previous closes.
        const Universe& u = Universe::instance();
        std::string plain;
        int n = 0;
        for (const Universe::Members& m : u.members()) {
            if (m.fileKind != kind) continue;
            double total = 0.0;
            for (std::size_t at : m.members) total += u.instruments()[at].preClose;
            for (std::size_t at : m.members) {
                const Universe::Instrument& member = u.instruments()[at];
                std::string r(static_cast<std::size_t>(recordSize), '\0');
                putText(r, 0, 32, m.code);
                put32(r, 32, exchangeNumber(member.exchange));
                putText(r, 36, 32, member.code);
                char weight[32];
                std::snprintf(weight, sizeof weight, "%.4f", total > 0.0 ? member.preClose * 100.0 / total : 0.0);
                putText(r, 68, 64, weight);
                plain += r;
                ++n;
            }
        }
        return withHeader(plain, n, recordSize);
    }
    // 38 mainland index "000300", 39 Hong Kong "HSI", 40 US "NDX": every instrument of the
    // markets in file order.
    std::string plain;
    int n = 0;
    for (const Instrument& i : m_instruments) {
        const int exchange = exchangeNumber(i.exchange);
        const char* index = nullptr;
        if (kind == 38 && (exchange == 5 || exchange == 6)) index = "000300";
        if (kind == 39 && exchange == 7) index = "HSI";
        if (kind == 40 && (exchange == 9 || exchange == 10)) index = "NDX";
        if (!index) continue;
        std::string r(static_cast<std::size_t>(recordSize), '\0');
        putText(r, 0, 32, index);
        put32(r, 32, exchange);
        putText(r, 36, 32, i.code);
        putText(r, 68, 64, "M" + i.code);
        plain += r;
        ++n;
    }
    return withHeader(plain, n, recordSize);
}

namespace {

std::string jsonText(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            continue;
        }
        out += c;
    }
    return out + "\"";
}

void blockJson(const Universe& u, const Universe::Block& b, std::string& out)
{
    out += "{\"m_BlockName\":" + jsonText(b.name) + ",\"m_BlockName_En\":" + jsonText(b.englishName);
    if (!b.children.empty()) {
        out += ",\"m_Childs\":[";
        for (std::size_t i = 0; i < b.children.size(); ++i) {
            if (i) out += ",";
            blockJson(u, b.children[i], out);
        }
        out += "]";
    }
    if (b.children.empty()) {
        // A leaf lists its instruments, an empty leaf an empty list.
        out += ",\"m_Contracts\":[";
        for (std::size_t i = 0; i < b.contracts.size(); ++i) {
            const Universe::Instrument& c = u.instruments()[b.contracts[i]];
            if (i) out += ",";
            out += "{\"m_exchangeID\":" + std::to_string(Universe::exchangeNumber(c.exchange)) +
                   ",\"m_instrumentID\":" + jsonText(c.code) + "}";
        }
        out += "]";
    }
    out += "}";
}

} // namespace

std::string MarketFiles::universeBlockFile() const
{
    std::string json;
    blockJson(Universe::instance(), Universe::instance().blockTree(m_blockVersion), json);
    const std::string body = deflate(json);
    std::string out(8, '\0');
    put32(out, 0, static_cast<std::int32_t>(body.size()));
    put32(out, 4, static_cast<std::int32_t>(json.size()));
    return out + body;
}

std::string MarketFiles::blockFile() const
{
    if (detailed()) return universeBlockFile();
    // Root -> "沪深" (a leaf with every mainland instrument and one unknown), "港股" (a leaf),
    // and "美股" with a child leaf of the US instruments.
    auto contracts = [this](std::initializer_list<int> exchanges, bool unknown) {
        std::string out = "[";
        bool first = true;
        for (const Instrument& i : m_instruments) {
            const int e = exchangeNumber(i.exchange);
            bool take = false;
            for (int x : exchanges) take = take || x == e;
            if (!take) continue;
            out += first ? "" : ",";
            first = false;
            out += "{\"m_exchangeID\":" + std::to_string(e) + ",\"m_instrumentID\":\"" + i.code + "\"}";
        }
        if (unknown) out += std::string(first ? "" : ",") + "{\"m_exchangeID\":5,\"m_instrumentID\":\"999999\"}";
        return out + "]";
    };
    const std::string json =
        "{\"m_BlockName\":\"\xe5\x85\xa8\xe9\x83\xa8\",\"m_BlockName_En\":\"All\",\"m_Childs\":["
        "{\"m_BlockName\":\"\xe6\xb2\xaa\xe6\xb7\xb1\",\"m_BlockName_En\":\"CN\",\"m_Contracts\":" +
        contracts({5, 6}, true) +
        "},"
        "{\"m_BlockName\":\"\xe6\xb8\xaf\xe8\x82\xa1\",\"m_BlockName_En\":\"HK\",\"m_Contracts\":" +
        contracts({7}, false) +
        "},"
        "{\"m_BlockName\":\"\xe7\xbe\x8e\xe8\x82\xa1\",\"m_BlockName_En\":\"US\",\"m_Childs\":["
        "{\"m_BlockName\":\"\xe7\xa7\x91\xe6\x8a\x80\",\"m_BlockName_En\":\"Tech\",\"m_Contracts\":" +
        contracts({9, 10}, false) + "}]}]}";
    const std::string body = deflate(json);
    std::string out(8, '\0');
    put32(out, 0, static_cast<std::int32_t>(body.size()));
    put32(out, 4, static_cast<std::int32_t>(json.size()));
    return out + body;
}

std::string MarketFiles::calendarText() const
{
    const int d = m_day;
    const int next = dayAfter(d);
    auto day = [](const std::string& market, const std::string& code, const std::string& periods, int d) {
        return market + ",," + code + ",," + std::to_string(d) + periods + "\r\n";
    };
    std::string text;
    if (m_openAllDay) {
        // Every market trades the whole trading day, so a demo at any hour sees live sessions.
        auto all = [](int on) { return "," + stamp(on, 0, 1) + "," + stamp(on, 23, 59) + ",1"; };
        for (const char* market : {"SSE", "SZSE", "HKEX"}) text += day(market, "", all(d), d);
        const int us = m_usDay ? m_usDay : d;
        for (const char* market : {"NASDAQ", "NYSE"}) text += day(market, "", all(us), us);
        return text;
    }
    const std::string cn = "," + stamp(d, 9, 30) + "," + stamp(d, 11, 30) + ",1," + stamp(d, 11, 30) + "," +
                           stamp(d, 13, 0) + ",0," + stamp(d, 13, 0) + "," + stamp(d, 15, 0) + ",1";
    text += day("SSE", "", cn, d);
    text += day("SZSE", "", cn, d);
    text += day("HKEX", "", "," + stamp(d, 9, 30) + "," + stamp(d, 12, 0) + ",1," + stamp(d, 13, 0) + "," +
                                 stamp(d, 16, 0) + ",1", d);
    // Grey-market trading of one Hong Kong code, in the evening.
    text += day("HKEX", "08888", "," + stamp(d, 16, 15) + "," + stamp(d, 18, 30) + ",1", d);
    const std::string us = "," + stamp(d, 21, 30) + "," + stamp(next, 4, 0) + ",1";
    text += day("NASDAQ", "", us, d);
    text += day("NYSE", "", us, d);
    return text;
}

std::string MarketFiles::fileOf(int kind) const
{
    if (kind == 6) return calendarText();
    if (kind == 7) return blockFile();
    if (kind >= 38 && kind <= 40) return indexMemberFile(kind);
    return instrumentFile(kind);
}

std::string MarketFiles::md5Hex(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_md5(), nullptr);
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned int i = 0; i < n; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

void MarketFiles::serveBytes(WebServer& server, const std::string& base, int kind, const std::string& bytes)
{
    server.serve(base + file("instf%d.dat", kind), bytes);
    server.serve(base + file("instf%d.md5", kind), md5Hex(bytes));
}

void MarketFiles::serve(WebServer& server, const std::string& base, int kind, Fault fault) const
{
    std::string bytes = fileOf(kind);
    std::string digest = md5Hex(bytes);
    const std::string data = base + file("instf%d.dat", kind);
    const std::string md5 = base + file("instf%d.md5", kind);
    switch (fault) {
    case Fault::None: break;
    case Fault::WrongDigest: digest = md5Hex(bytes + "x"); break;
    case Fault::ShortDigest: digest.resize(31); break;
    case Fault::LowerCaseDigest:
        for (char& c : digest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        break;
    case Fault::EmptyDigest: digest.clear(); break;
    case Fault::MissingDigest:
        server.handle(md5, [](const WebRequest&) { return WebResponse::html404(); });
        server.serve(data, bytes);
        return;
    case Fault::ShortBody:
        digest = md5Hex(bytes);
        bytes.resize(bytes.size() / 2);
        break;
    case Fault::CountMismatch:
        put32(bytes, 8, 1 + static_cast<std::int32_t>(bytes[8]));
        digest = md5Hex(bytes);
        break;
    case Fault::ErrorPage:
        server.handle(data, [](const WebRequest&) { return WebResponse::html404(); });
        server.serve(md5, digest);
        return;
    case Fault::BadJson: {
        const std::string junk = "{\"m_BlockName\": oops";
        const std::string body = deflate(junk);
        bytes.assign(8, '\0');
        put32(bytes, 0, static_cast<std::int32_t>(body.size()));
        put32(bytes, 4, static_cast<std::int32_t>(junk.size()));
        bytes += body;
        digest = md5Hex(bytes);
        break;
    }
    }
    server.serve(data, bytes);
    server.serve(md5, digest);
}

void MarketFiles::serveAll(WebServer& server, const std::string& base, const std::vector<int>& kinds) const
{
    for (int kind : kinds) serve(server, base, kind);
}

} // namespace Testing
} // namespace QV
