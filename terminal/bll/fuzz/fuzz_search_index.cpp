// The stock search index built from the texts of instrument records, and the typed-text search
// over it, checked against a plain rendering of the search's ranking rules. The input is lines:
// a line starting with "?" is a search text (run with and without the indexes); any other line
// is a record: its first byte picks the exchange (SSE, SZSE, HKEX, NASDAQ, NYSE, BATS by its
// value modulo 6) and, with bit 0x40, an index; the rest is the code, the name and the short
// name, separated by tabs. The records are sorted as the market data centre keeps them
// (exchange, then code bytes) before the index is built.
#include <SarvikBLL/QuoteInstrumentInfo.h>
#include <SarvikBLL/StockSearch.h>
#include <SarvikBLL/StockSearchCache.h>

#include <QList>
#include <QString>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Info = Market::QuoteDef::QuoteInstrumentInfo;

constexpr std::size_t kMaxRecords = 200;
constexpr int kMaxSearches = 16;

struct Candidate {
    QString code, name, shortName;
    int exchange = 0;
    bool index = false;
};

// The lists a search takes, in the order it takes them.
std::vector<Candidate> listOf(const std::vector<Candidate>& all, std::initializer_list<int> exchanges, int scope)
{
    std::vector<Candidate> out;
    for (int pass = 0; pass < (scope == 1 ? 2 : 1); ++pass) {
        for (int e : exchanges) {
            for (const Candidate& c : all)
                if (c.exchange == e && c.index == (pass == 1)) out.push_back(c);
        }
    }
    return out;
}

// Digits only, as a number of at most 32 bits (0 otherwise).
long long number(const QString& text)
{
    long long v = 0;
    for (QChar c : text) {
        if (c.unicode() < '0' || c.unicode() > '9') return 0;
        v = v * 10 + (c.unicode() - '0');
        if (v > INT_MAX) return 0;
    }
    return v;
}

// A multi-map read front to back: ascending keys, the later insertion first among equal keys.
template <typename Key>
struct Ranked {
    std::vector<std::tuple<Key, int, Candidate>> rows;
    int seq = 0;
    void insert(const Key& key, const Candidate& c) { rows.emplace_back(key, -(seq++), c); }
    void appendTo(std::vector<Candidate>& out)
    {
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            if (std::get<0>(a) < std::get<0>(b)) return true;
            if (std::get<0>(b) < std::get<0>(a)) return false;
            return std::get<1>(a) < std::get<1>(b);
        });
        for (const auto& r : rows) out.push_back(std::get<2>(r));
    }
};

std::vector<Candidate> digitSearch(const std::vector<Candidate>& all, const QString& text, int scope)
{
    Ranked<long long> suffix, prefixA, prefixHk;
    auto pass = [&](const std::vector<Candidate>& list, Ranked<long long>& prefix) {
        for (const Candidate& c : list) {
            if (c.code.indexOf(text) < 0) continue;
            if (c.code.endsWith(text)) {
                QString before = c.code.left(c.code.size() - text.size());
                std::reverse(before.begin(), before.end());
                long long key = number(before);
                if (c.exchange == 7) key *= 10;
                suffix.insert(key, c);
            } else if (c.code.startsWith(text)) {
                prefix.insert(number(c.code.mid(text.size())), c);
            }
        }
    };
    pass(listOf(all, {5, 6}, scope), prefixA);
    pass(listOf(all, {7}, scope), prefixHk);
    std::vector<Candidate> out;
    suffix.appendTo(out);
    prefixHk.appendTo(out);
    prefixA.appendTo(out);
    return out;
}

std::vector<Candidate> letterSearch(const std::vector<Candidate>& all, const QString& text, int scope)
{
    const QString upper = text.toUpper();
    Ranked<QString> exact;
    Ranked<std::pair<int, QString>> partial;
    auto test = [&](const QString& field, const Candidate& c) {
        const QString u = field.toUpper();
        if (u == upper) {
            exact.insert(field, c);
            return true;
        }
        const int at = u.indexOf(upper);
        if (at < 0) return false;
        partial.insert({at, field}, c);
        return true;
    };
    for (const auto& list : {listOf(all, {7}, scope), listOf(all, {9, 10, 11}, scope)}) {
        for (const Candidate& c : list) {
            if (!test(c.name, c) && !test(c.code, c)) test(c.shortName, c);
        }
    }
    for (const Candidate& c : listOf(all, {5, 6}, scope)) test(c.shortName, c);
    std::vector<Candidate> out;
    exact.appendTo(out);
    partial.appendTo(out);
    return out;
}

std::vector<Candidate> chineseSearch(const std::vector<Candidate>& all, const QString& text, int scope)
{
    Ranked<std::pair<int, QString>> groups[3]; // A-shares, US, Hong Kong
    const std::vector<Candidate> lists[3] = {listOf(all, {5, 6}, scope), listOf(all, {9, 10, 11}, scope),
                                             listOf(all, {7}, scope)};
    for (int g = 0; g < 3; ++g) {
        for (const Candidate& c : lists[g]) {
            const int at = c.name.indexOf(text);
            if (at >= 0) groups[g].insert({at, c.code}, c);
        }
    }
    std::vector<Candidate> out;
    groups[2].appendTo(out);
    groups[1].appendTo(out);
    groups[0].appendTo(out);
    return out;
}

std::vector<Candidate> expected(const std::vector<Candidate>& all, const QString& text, int scope)
{
    bool digits = !text.isEmpty(), latin = false, chinese = false;
    for (QChar c : text) {
        const ushort u = c.unicode();
        digits = digits && c.isDigit();
        latin = latin || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
        chinese = chinese || (u >= 0x4E00 && u <= 0x9FA5);
    }
    if (digits) return digitSearch(all, text, scope);
    if (latin) return letterSearch(all, text, scope);
    if (chinese) return chineseSearch(all, text, scope);
    return {};
}

void compare(const QString& text, int scope, const std::vector<Candidate>& want, const QList<StockSearch>& got)
{
    bool same = static_cast<int>(want.size()) == got.size();
    for (int i = 0; same && i < got.size(); ++i) {
        const Candidate& w = want[static_cast<std::size_t>(i)];
        same = w.code == got[i].code && w.exchange == got[i].exchange && w.name == got[i].name &&
               w.shortName == got[i].shortName && w.index == (got[i].instrumentType == 4);
    }
    if (same) return;
    std::fprintf(stderr, "search \"%s\" scope %d: %zu expected, %d found\n", text.toUtf8().constData(), scope,
                 want.size(), got.size());
    for (const Candidate& w : want)
        std::fprintf(stderr, "  want %d %s\n", w.exchange, w.code.toUtf8().constData());
    for (const StockSearch& g : got) std::fprintf(stderr, "  got  %d %s\n", g.exchange, g.code.toUtf8().constData());
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const int exchanges[] = {5, 6, 7, 9, 10, 11};
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<Info> records;
    std::vector<QString> searches;
    std::size_t at = 0;
    while (at < input.size()) {
        std::size_t end = input.find('\n', at);
        if (end == std::string::npos) end = input.size();
        const std::string line = input.substr(at, end - at);
        at = end + 1;
        if (line.empty()) continue;
        if (line[0] == '?') {
            if (static_cast<int>(searches.size()) < kMaxSearches) searches.push_back(QString::fromStdString(line.substr(1)));
            continue;
        }
        if (records.size() >= kMaxRecords) continue;
        const unsigned char head = static_cast<unsigned char>(line[0]);
        std::string fields[3];
        std::size_t f = 0;
        for (std::size_t i = 1; i < line.size(); ++i) {
            if (line[i] == '\t' && f < 2) ++f;
            else fields[f] += line[i];
        }
        Info info;
        info.setInt(Info::ExchangeAt, exchanges[head % 6]);
        info.setInt(Info::InstrumentTypeAt, (head & 0x40) ? 4 : 1);
        info.setText(Info::CodeAt, Info::codeRoom, fields[0]);
        info.setText(Info::NameAt, Info::nameRoom, fields[1]);
        info.setText(Info::ShortNameAt, Info::shortNameRoom, fields[2]);
        records.push_back(info);
    }
    std::stable_sort(records.begin(), records.end(), [](const Info& a, const Info& b) {
        if (a.exchange() != b.exchange()) return a.exchange() < b.exchange();
        return a.code() < b.code();
    });
    std::vector<Candidate> all;
    for (const Info& r : records) {
        all.push_back({QString::fromStdString(r.code()), QString::fromStdString(r.name()),
                       QString::fromStdString(r.shortName()), r.exchange(), r.instrumentType() == 4});
    }

    StockSearchCache* cache = StockSearchCache::getInstance();
    cache->Initialize(records);
    for (const QString& text : searches) {
        for (int scope : {0, 1}) {
            QList<StockSearch> got;
            cache->matchStockData(text, got, scope);
            compare(text, scope, expected(all, text, scope), got);
        }
    }
    return 0;
}
