// The search by typed text of StockSearchCache. Each search ranks its hits by sorting small
// (key, insertion) entries: among equal keys the later insertion comes first, and texts are
// compared through their precomputed ranks, which order them as QString does.

#include <SarvikBLL/StockSearchCache.h>

#include <QReadLocker>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// One hit and its place in the ranking, packed into one number so the sort compares integers:
// the primary key, then a text's rank, then the insertion reversed (later first). Positions
// and ranks below 2^20 and 2^24 keep their order (an index of a million texts).
struct Hit {
    uint64_t key;
    const StockSearch* record;
};

constexpr uint64_t seqBits = 20;
constexpr uint64_t seqMask = (uint64_t(1) << seqBits) - 1;

uint64_t packed(uint64_t primary, uint64_t rank, int seq)
{
    return (primary << (2 * seqBits)) | ((rank & seqMask) << seqBits) | (seqMask - (static_cast<uint64_t>(seq) & seqMask));
}

// Digit keys are up to 35 bits: no rank, the key takes the rank's room.
uint64_t packedNumber(long long number, int seq)
{
    return (static_cast<uint64_t>(number) << seqBits) | (seqMask - (static_cast<uint64_t>(seq) & seqMask));
}

void sortHits(std::vector<Hit>& hits)
{
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.key < b.key; });
}

void appendHits(const std::vector<Hit>& hits, QList<StockSearch>& result)
{
    result.reserve(result.size() + static_cast<int>(hits.size()));
    for (const Hit& h : hits) result.append(*h.record);
}

// Digits only, at most 32 bits; anything else reads as 0.
long long digitsValue(const QChar* p, int n)
{
    long long v = 0;
    for (int i = 0; i < n; ++i) {
        const ushort c = p[i].unicode();
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
        if (v > INT_MAX) return 0;
    }
    return v;
}

long long reversedDigitsValue(const QChar* p, int n)
{
    long long v = 0;
    for (int i = n - 1; i >= 0; --i) {
        const ushort c = p[i].unicode();
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
        if (v > INT_MAX) return 0;
    }
    return v;
}

bool allDigits(const QString& text)
{
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (!c.isDigit()) return false;
    return true;
}

bool hasLatinLetter(const QString& text)
{
    for (QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')) return true;
    }
    return false;
}

bool hasChinese(const QString& text)
{
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u >= 0x4E00 && u <= 0x9FA5) return true;
    }
    return false;
}

const std::vector<int> aShares = {Market::Quote::SSE, Market::Quote::SZSE};
const std::vector<int> hongKong = {Market::Quote::HKEX};
const std::vector<int> unitedStates = {Market::Quote::NASDAQ, Market::Quote::NYSE, Market::Quote::BATS};

} // namespace

std::vector<StockSearchCache::Listing> StockSearchCache::candidates(const std::vector<int>& exchanges, int scope) const
{
    // Copies of the lists share their data: the search sees one state of each list.
    std::vector<Listing> lists;
    QReadLocker lock(&indexLock);
    for (int exchange : exchanges) {
        auto it = stocksByExchange.constFind(exchange);
        if (it != stocksByExchange.constEnd()) lists.push_back(*it);
    }
    if (scope == 1) {
        for (int exchange : exchanges) {
            auto it = indexesByExchange.constFind(exchange);
            if (it != indexesByExchange.constEnd()) lists.push_back(*it);
        }
    }
    return lists;
}

void StockSearchCache::matchStockData(const QString& text, QList<StockSearch>& result, int scope)
{
    if (allDigits(text))
        matchNumber(text, result, scope);
    else if (hasLatinLetter(text))
        matchEnglish(text, result, scope);
    else if (hasChinese(text))
        matchChinese(text, result, scope);
}

void StockSearchCache::matchNumber(const QString& text, QList<StockSearch>& result, int scope)
{
    const std::vector<Listing> aList = candidates(aShares, scope);
    const std::vector<Listing> hkList = candidates(hongKong, scope);
    std::vector<Hit> suffix;
    std::vector<Hit> prefixA;
    std::vector<Hit> prefixHk;
    int seq = 0;
    const int n = text.size();

    auto pass = [&](const std::vector<Listing>& lists, std::vector<Hit>& prefix) {
        for (const Listing& listing : lists) {
            for (const StockSearch& s : listing.records) {
                const QString& code = s.code;
                const int at = code.indexOf(text);
                if (at < 0) continue;
                if (code.endsWith(text)) {
                    long long key = reversedDigitsValue(code.constData(), code.size() - n);
                    if (s.exchange == Market::Quote::HKEX) key *= 10;
                    suffix.push_back({packedNumber(key, seq++), &s});
                } else if (at == 0) {
                    prefix.push_back({packedNumber(digitsValue(code.constData() + n, code.size() - n), seq++), &s});
                }
            }
        }
    };
    pass(aList, prefixA);
    pass(hkList, prefixHk);
    sortHits(suffix);
    sortHits(prefixHk);
    sortHits(prefixA);
    appendHits(suffix, result);
    appendHits(prefixHk, result);
    appendHits(prefixA, result);
}

void StockSearchCache::matchEnglish(const QString& text, QList<StockSearch>& result, int scope)
{
    const QString upper = text.toUpper();
    std::vector<Hit> exact;
    std::vector<Hit> partial;
    int seq = 0;

    // The field test: an exact match is keyed by the field's text, a partial one by where the
    // text starts and then by the field's text.
    auto test = [&](const QString& upperField, int rank, const StockSearch* s) {
        if (upperField == upper) {
            exact.push_back({packed(0, static_cast<uint64_t>(rank), seq++), s});
            return true;
        }
        const int at = upperField.indexOf(upper);
        if (at < 0) return false;
        partial.push_back({packed(static_cast<uint64_t>(at), static_cast<uint64_t>(rank), seq++), s});
        return true;
    };
    auto allFields = [&](const std::vector<Listing>& lists) {
        for (const Listing& listing : lists) {
            const int count = listing.records.size();
            for (int i = 0; i < count; ++i) {
                const SearchKeys& k = listing.keys.at(i);
                const StockSearch* s = &listing.records.at(i);
                if (!test(k.upperName, k.nameRank, s) && !test(k.upperCode, k.codeRank, s))
                    test(k.upperShortName, k.shortNameRank, s);
            }
        }
    };
    // The copies live until the result is built: the hits point into them.
    const std::vector<Listing> hkList = candidates(hongKong, scope);
    const std::vector<Listing> usList = candidates(unitedStates, scope);
    const std::vector<Listing> aList = candidates(aShares, scope);
    allFields(hkList);
    allFields(usList);
    for (const Listing& listing : aList) {
        const int count = listing.records.size();
        for (int i = 0; i < count; ++i)
            test(listing.keys.at(i).upperShortName, listing.keys.at(i).shortNameRank, &listing.records.at(i));
    }
    sortHits(exact);
    sortHits(partial);
    appendHits(exact, result);
    appendHits(partial, result);
}

void StockSearchCache::matchChinese(const QString& text, QList<StockSearch>& result, int scope)
{
    const std::vector<Listing> aList = candidates(aShares, scope);
    const std::vector<Listing> usList = candidates(unitedStates, scope);
    const std::vector<Listing> hkList = candidates(hongKong, scope);
    std::vector<Hit> groups[3];
    int seq = 0;
    auto match = [&](const std::vector<Listing>& lists, std::vector<Hit>& hits) {
        for (const Listing& listing : lists) {
            const int count = listing.records.size();
            for (int i = 0; i < count; ++i) {
                const int at = listing.records.at(i).name.indexOf(text);
                if (at >= 0)
                    hits.push_back({packed(static_cast<uint64_t>(at), static_cast<uint64_t>(listing.keys.at(i).codeRank), seq++),
                                    &listing.records.at(i)});
            }
        }
    };
    match(aList, groups[0]);
    match(usList, groups[1]);
    match(hkList, groups[2]);
    for (int g : {2, 1, 0}) {
        sortHits(groups[g]);
        appendHits(groups[g], result);
    }
}
