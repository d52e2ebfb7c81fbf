#include "StockSearchIndex.h"

#include <SarvikBLL/MarketTypes.h>

#include <QHash>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// One bit per character class: Latin letters and digits each their own, anything else
// hashed onto the remaining bits. A field can hold the text only if it holds every bit of it.
std::uint64_t bitOf(char16_t c)
{
    if (c >= u'A' && c <= u'Z') return std::uint64_t(1) << (c - u'A');
    if (c >= u'a' && c <= u'z') return std::uint64_t(1) << (26 + (c - u'a') % 10);
    if (c >= u'0' && c <= u'9') return std::uint64_t(1) << (36 + (c - u'0'));
    return std::uint64_t(1) << (46 + (static_cast<std::uint32_t>(c) * 2654435761u >> 16) % 18);
}

std::uint64_t maskOf(const char16_t* text, int size)
{
    std::uint64_t m = 0;
    for (int i = 0; i < size; ++i) m |= bitOf(text[i]);
    return m;
}

const char16_t* utf16(const QString& s)
{
    return reinterpret_cast<const char16_t*>(s.utf16());
}

// Digits only, at most 32 bits; anything else reads as 0.
long long digitsValue(const char16_t* p, int n)
{
    long long v = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < u'0' || c > u'9') return 0;
        v = v * 10 + (c - u'0');
        if (v > INT_MAX) return 0;
    }
    return v;
}

long long reversedDigitsValue(const char16_t* p, int n)
{
    long long v = 0;
    for (int i = n - 1; i >= 0; --i) {
        const char16_t c = p[i];
        if (c < u'0' || c > u'9') return 0;
        v = v * 10 + (c - u'0');
        if (v > INT_MAX) return 0;
    }
    return v;
}

// A digit hit: the number the ranking reads, then the later visit first.
struct NumberHit {
    std::uint64_t key;
    std::uint32_t record;
};

constexpr std::uint64_t seqBits = 20;
constexpr std::uint64_t seqMask = (std::uint64_t(1) << seqBits) - 1;

std::uint64_t packedNumber(long long number, std::uint32_t seq)
{
    return (static_cast<std::uint64_t>(number) << seqBits) | (seqMask - (seq & seqMask));
}

} // namespace

StockSearchIndex::Text StockSearchIndex::addText(const QString& text)
{
    Text t;
    t.at = static_cast<std::uint32_t>(m_text.size());
    t.size = static_cast<std::uint32_t>(text.size());
    const char16_t* p = utf16(text);
    m_text.insert(m_text.end(), p, p + text.size());
    t.mask = maskOf(p, text.size());
    return t;
}

StockSearchIndex::StockSearchIndex(const std::vector<Exchange>& aShares, const std::vector<Exchange>& hongKong,
                                   const std::vector<Exchange>& unitedStates)
{
    // Records of each group in the order the search visits them: every exchange's stocks,
    // then every exchange's indexes.
    std::uint32_t groupBegin[4] = {0, 0, 0, 0};
    const std::vector<Exchange>* groups[3] = {&aShares, &hongKong, &unitedStates};
    for (std::uint8_t g = 0; g < 3; ++g) {
        groupBegin[g] = static_cast<std::uint32_t>(m_records.size());
        for (bool indexes : {false, true}) {
            for (const Exchange& e : *groups[g]) {
                for (const StockSearch& s : indexes ? e.indexes : e.stocks) {
                    m_records.push_back(s);
                    Record r;
                    r.group = g;
                    r.index = indexes;
                    m_info.push_back(r);
                }
            }
        }
    }
    groupBegin[3] = static_cast<std::uint32_t>(m_records.size());

    // Ranks: the place of a text among all texts searched, which orders as QString does.
    std::vector<QString> texts;
    texts.reserve(m_records.size() * 3);
    for (const StockSearch& s : m_records) {
        texts.push_back(s.name);
        texts.push_back(s.code);
        texts.push_back(s.shortName);
    }
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    auto rankOf = [&texts](const QString& t) {
        return static_cast<std::uint32_t>(std::lower_bound(texts.begin(), texts.end(), t) - texts.begin());
    };

    std::size_t room = 0;
    for (const StockSearch& s : m_records) room += 2 * static_cast<std::size_t>(s.name.size() + s.code.size()) + s.shortName.size();
    m_text.reserve(room);
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        const StockSearch& s = m_records[i];
        Record& r = m_info[i];
        r.upperName = addText(s.name.toUpper());
        r.upperCode = addText(s.code.toUpper());
        r.upperShortName = addText(s.shortName.toUpper());
        r.name = addText(s.name);
        r.code = addText(s.code);
    }

    // The letter search visits Hong Kong, then US (every field), then A-shares (short names);
    // its hits rank by the matched field's rank, then the later visit first.
    struct Keyed {
        std::uint32_t rank;
        std::uint32_t visit;
        Entry entry;
    };
    std::vector<Keyed> english;
    std::uint32_t visit = 0;
    auto entryOf = [this](std::uint32_t record, const Text& t, std::uint8_t field) {
        return Entry{t.mask, t.at, t.size, record, field, m_info[record].index};
    };
    for (std::uint8_t g : {std::uint8_t(GroupHk), std::uint8_t(GroupUs)}) {
        for (std::uint32_t i = groupBegin[g]; i < groupBegin[g + 1]; ++i, ++visit) {
            const StockSearch& s = m_records[i];
            english.push_back({rankOf(s.name), visit, entryOf(i, m_info[i].upperName, 0)});
            english.push_back({rankOf(s.code), visit, entryOf(i, m_info[i].upperCode, 1)});
            english.push_back({rankOf(s.shortName), visit, entryOf(i, m_info[i].upperShortName, 2)});
        }
    }
    for (std::uint32_t i = groupBegin[GroupA]; i < groupBegin[GroupA + 1]; ++i, ++visit)
        english.push_back({rankOf(m_records[i].shortName), visit, entryOf(i, m_info[i].upperShortName, 2)});
    // The scans read the entries' texts in entry order: each entry gets a copy of its text in
    // an array of its own, laid out in that order.
    auto inOrder = [this](Entry e) {
        const std::uint32_t at = static_cast<std::uint32_t>(m_scanText.size());
        m_scanText.insert(m_scanText.end(), m_text.begin() + e.textAt, m_text.begin() + e.textAt + e.textSize);
        e.textAt = at;
        return e;
    };
    auto byRank = [](const Keyed& a, const Keyed& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.visit > b.visit;
    };
    std::sort(english.begin(), english.end(), byRank);
    m_english.reserve(english.size());
    for (const Keyed& k : english) m_english.push_back(inOrder(k.entry));

    // The Chinese search ranks each group's name hits by the code's rank, then the later visit first.
    for (std::uint8_t g = 0; g < 3; ++g) {
        std::vector<Keyed> chinese;
        for (std::uint32_t i = groupBegin[g]; i < groupBegin[g + 1]; ++i)
            chinese.push_back({rankOf(m_records[i].code), i, entryOf(i, m_info[i].name, 0)});
        std::sort(chinese.begin(), chinese.end(), byRank);
        m_chinese[g].reserve(chinese.size());
        for (const Keyed& k : chinese) m_chinese[g].push_back(inOrder(k.entry));
    }

    // A search's cost is mostly copying its hits into the result, in ranking order, and each
    // copy reads the record and the shared data of its texts. The records are laid out in the
    // order the letter search first meets them, with copies of their texts made in that order
    // (one exchange name per exchange, a short name equal to the code kept as the code), so
    // that copying the hits reads forward through memory.
    const std::size_t count = m_records.size();
    std::vector<std::uint32_t> place(count, UINT32_MAX);
    std::uint32_t next = 0;
    for (const Entry& e : m_english)
        if (place[e.record] == UINT32_MAX) place[e.record] = next++;
    for (std::size_t i = 0; i < count; ++i)
        if (place[i] == UINT32_MAX) place[i] = next++;
    std::vector<std::uint32_t> byPlace(count);
    for (std::size_t i = 0; i < count; ++i) byPlace[place[i]] = static_cast<std::uint32_t>(i);
    std::vector<StockSearch> records;
    std::vector<Record> info;
    records.reserve(count);
    info.reserve(count);
    QHash<QString, QString> exchangeNames;
    auto own = [](const QString& text) { return text.isEmpty() ? text : QString(text.unicode(), text.size()); };
    for (std::uint32_t from : byPlace) {
        const StockSearch& s = m_records[from];
        records.push_back(s);
        StockSearch& copy = records.back();
        copy.code = own(s.code);
        copy.name = own(s.name);
        copy.shortName = s.shortName == s.code ? copy.code : own(s.shortName);
        auto known = exchangeNames.constFind(s.exchangeName);
        if (known == exchangeNames.constEnd()) known = exchangeNames.insert(s.exchangeName, own(s.exchangeName));
        copy.exchangeName = known.value();
        info.push_back(m_info[from]);
    }
    m_records.swap(records);
    m_info.swap(info);
    for (Entry& e : m_english) e.record = place[e.record];
    for (auto& list : m_chinese)
        for (Entry& e : list) e.record = place[e.record];
    // The digit search visits the A-shares, then Hong Kong, in listing order.
    for (std::uint32_t i = groupBegin[GroupA]; i < groupBegin[GroupHk + 1]; ++i) m_numberOrder.push_back(place[i]);
    rankOneCharacters();
}

void StockSearchIndex::rankOneCharacters()
{
    // A digit, as matchNumber ranks it: codes ending with it by the digits before it read
    // backwards (Hong Kong's times ten), then the other codes starting with it, Hong Kong's
    // before the A-shares', each by the digits after it; ties the later visit first.
    struct DigitHit {
        long long key;
        std::uint32_t visit;
        std::uint32_t hit;
        std::uint8_t list;  // 0 suffix, 1 Hong Kong prefix, 2 A-share prefix
    };
    std::vector<DigitHit> digits[10];
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    for (std::uint32_t visit = 0; visit < m_numberOrder.size(); ++visit) {
        const std::uint32_t i = m_numberOrder[visit];
        const Record& r = m_info[i];
        const int size = static_cast<int>(r.code.size);
        if (size == 0) continue;
        const char16_t* code = m_text.data() + r.code.at;
        const std::uint32_t hit = i | (r.index ? indexHit : 0);
        const char16_t last = code[size - 1];
        if (isDigit(last)) {
            long long key = reversedDigitsValue(code, size - 1);
            if (m_records[i].exchange == Market::Quote::HKEX) key *= 10;
            digits[last - u'0'].push_back({key, visit, hit, 0});
        }
        const char16_t first = code[0];
        if (isDigit(first) && first != last)
            digits[first - u'0'].push_back({digitsValue(code + 1, size - 1), visit, hit,
                                            std::uint8_t(r.group == GroupHk ? 1 : 2)});
    }
    for (int d = 0; d < 10; ++d) {
        std::vector<DigitHit>& hits = digits[d];
        std::sort(hits.begin(), hits.end(), [](const DigitHit& a, const DigitHit& b) {
            if (a.list != b.list) return a.list < b.list;
            return a.key != b.key ? a.key < b.key : a.visit > b.visit;
        });
        m_oneBegin[d] = static_cast<std::uint32_t>(m_oneHits.size());
        for (const DigitHit& h : hits) m_oneHits.push_back(h.hit);
    }

    // A letter, as matchEnglish ranks it: one pass over the entries in ranking order, each
    // entry a hit of every letter it holds that the record's earlier fields do not; a field
    // of that letter alone first, then by the letter's first place.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> letters[26];  // (place, hit)
    std::vector<std::uint32_t> exact[26];
    constexpr std::uint64_t letterBits = (std::uint64_t(1) << 26) - 1;
    for (const Entry& e : m_english) {
        std::uint64_t held = e.mask & letterBits;
        if (e.field > 0 && m_info[e.record].group != GroupA) {
            const Record& r = m_info[e.record];
            held &= ~r.upperName.mask;
            if (e.field > 1) held &= ~r.upperCode.mask;
        }
        const std::uint32_t hit = e.record | (e.index ? indexHit : 0);
        const char16_t* text = m_scanText.data() + e.textAt;
        for (std::uint32_t at = 0; held != 0 && at < e.textSize; ++at) {
            const char16_t c = text[at];
            if (c < u'A' || c > u'Z') continue;
            const std::uint64_t bit = std::uint64_t(1) << (c - u'A');
            if ((held & bit) == 0) continue;
            held &= ~bit;
            if (e.textSize == 1)
                exact[c - u'A'].push_back(hit);
            else
                letters[c - u'A'].emplace_back(at, hit);
        }
    }
    for (int l = 0; l < 26; ++l) {
        m_oneBegin[10 + l] = static_cast<std::uint32_t>(m_oneHits.size());
        m_oneHits.insert(m_oneHits.end(), exact[l].begin(), exact[l].end());
        orderByPlace(letters[l], m_oneHits);
    }
    m_oneBegin[36] = static_cast<std::uint32_t>(m_oneHits.size());
    m_oneHits.shrink_to_fit();
}

int StockSearchIndex::find(const Text& field, const char16_t* text, int size) const
{
    return findIn(m_text.data() + field.at, static_cast<int>(field.size), text, size);
}

int StockSearchIndex::findIn(const char16_t* hay, int n, const char16_t* text, int size)
{
    if (size > n) return -1;
    const char16_t first = text[0];
    // Typed texts are short: compare in place rather than call memcmp per candidate place.
    for (int i = 0; i + size <= n; ++i) {
        if (hay[i] != first) continue;
        int k = 1;
        while (k < size && hay[i + k] == text[k]) ++k;
        if (k == size) return i;
    }
    return -1;
}

bool StockSearchIndex::matches(const Text& field, const char16_t* text, int size, std::uint64_t mask) const
{
    return (field.mask & mask) == mask && find(field, text, size) >= 0;
}

void StockSearchIndex::orderByPlace(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& hits,
                                    std::vector<std::uint32_t>& out)
{
    // Counting sort by place: stable, so each place keeps the ranking order of the visit.
    std::uint32_t places = 0;
    for (const auto& h : hits) places = std::max(places, h.first + 1);
    std::vector<std::uint32_t> start(places + 1, 0);
    for (const auto& h : hits) ++start[h.first + 1];
    for (std::uint32_t p = 0; p < places; ++p) start[p + 1] += start[p];
    const std::size_t base = out.size();
    out.resize(base + hits.size());
    for (const auto& h : hits) out[base + start[h.first]++] = h.second;
}

void StockSearchIndex::appendByPlace(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& hits,
                                     QList<StockSearch>& result) const
{
    std::vector<std::uint32_t> order;
    orderByPlace(hits, order);
    for (std::uint32_t r : order) result.append(m_records[r]);
}

void StockSearchIndex::appendOneCharacter(int slot, int scope, QList<StockSearch>& result) const
{
    const std::uint32_t* hits = m_oneHits.data() + m_oneBegin[slot];
    const std::uint32_t count = m_oneBegin[slot + 1] - m_oneBegin[slot];
    result.reserve(result.size() + static_cast<int>(count));
    // The hits are spread over the records and each copy takes a reference to three texts of
    // its record: fetch the records well ahead and their texts' shared data nearer, so the
    // copies do not wait on memory one by one.
    constexpr std::uint32_t recordsAhead = 12;
    constexpr std::uint32_t textsAhead = 6;
    auto record = [this, hits](std::uint32_t k) { return &m_records[hits[k] & ~indexHit]; };
    for (std::uint32_t k = 0; k < count; ++k) {
        if (k + recordsAhead < count) {
            const char* r = reinterpret_cast<const char*>(record(k + recordsAhead));
            for (std::size_t line = 0; line < sizeof(StockSearch); line += 64) __builtin_prefetch(r + line);
        }
        if (k + textsAhead < count) {
            StockSearch* r = const_cast<StockSearch*>(record(k + textsAhead));
            __builtin_prefetch(r->code.data_ptr(), 1);
            __builtin_prefetch(r->shortName.data_ptr(), 1);
            __builtin_prefetch(r->name.data_ptr(), 1);
        }
        const std::uint32_t hit = hits[k];
        if ((hit & indexHit) != 0 && scope != 1) continue;
        result.append(m_records[hit & ~indexHit]);
    }
}

void StockSearchIndex::matchNumber(const QString& text, QList<StockSearch>& result, int scope) const
{
    const char16_t* t = utf16(text);
    const int n = text.size();
    const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(char16_t);
    std::vector<NumberHit> suffix;
    std::vector<NumberHit> prefix[2];  // A-shares, Hong Kong
    std::uint32_t seq = 0;
    for (std::uint32_t i : m_numberOrder) {
        const Record& r = m_info[i];
        if (r.index && scope != 1) continue;
        const int size = static_cast<int>(r.code.size);
        if (size < n) continue;
        const char16_t* code = m_text.data() + r.code.at;
        if (std::memcmp(code + size - n, t, bytes) == 0) {
            long long key = reversedDigitsValue(code, size - n);
            if (m_records[i].exchange == Market::Quote::HKEX) key *= 10;
            suffix.push_back({packedNumber(key, seq++), i});
        } else if (std::memcmp(code, t, bytes) == 0) {
            prefix[r.group].push_back({packedNumber(digitsValue(code + n, size - n), seq++), i});
        }
    }
    auto sorted = [](std::vector<NumberHit>& hits) {
        std::sort(hits.begin(), hits.end(), [](const NumberHit& a, const NumberHit& b) { return a.key < b.key; });
    };
    sorted(suffix);
    sorted(prefix[GroupHk]);
    sorted(prefix[GroupA]);
    result.reserve(result.size() + static_cast<int>(suffix.size() + prefix[0].size() + prefix[1].size()));
    for (const auto* hits : {&suffix, &prefix[GroupHk], &prefix[GroupA]})
        for (const NumberHit& h : *hits) result.append(m_records[h.record]);
}

void StockSearchIndex::matchEnglish(const QString& text, QList<StockSearch>& result, int scope) const
{
    const QString upper = text.toUpper();
    const char16_t* t = utf16(upper);
    const int n = upper.size();
    const std::uint64_t mask = maskOf(t, n);
    std::vector<std::uint32_t> exact;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> partial;  // (place, record)
    for (const Entry& e : m_english) {
        if ((e.mask & mask) != mask || (e.index && scope != 1)) continue;
        const int at = findIn(m_scanText.data() + e.textAt, static_cast<int>(e.textSize), t, n);
        if (at < 0) continue;
        // A record is ranked by the first of name, code and short name that holds the text.
        if (e.field > 0 && m_info[e.record].group != GroupA) {
            const Record& r = m_info[e.record];
            if (matches(r.upperName, t, n, mask)) continue;
            if (e.field > 1 && matches(r.upperCode, t, n, mask)) continue;
        }
        if (at == 0 && static_cast<int>(e.textSize) == n)
            exact.push_back(e.record);
        else
            partial.emplace_back(static_cast<std::uint32_t>(at), e.record);
    }
    result.reserve(result.size() + static_cast<int>(exact.size() + partial.size()));
    for (std::uint32_t r : exact) result.append(m_records[r]);
    appendByPlace(partial, result);
}

void StockSearchIndex::matchChinese(const QString& text, QList<StockSearch>& result, int scope) const
{
    const char16_t* t = utf16(text);
    const int n = text.size();
    const std::uint64_t mask = maskOf(t, n);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> hits;
    // Hong Kong, then US, then A-shares.
    for (int g : {GroupHk, GroupUs, GroupA}) {
        hits.clear();
        for (const Entry& e : m_chinese[g]) {
            if ((e.mask & mask) != mask || (e.index && scope != 1)) continue;
            const int at = findIn(m_scanText.data() + e.textAt, static_cast<int>(e.textSize), t, n);
            if (at >= 0) hits.emplace_back(static_cast<std::uint32_t>(at), e.record);
        }
        result.reserve(result.size() + static_cast<int>(hits.size()));
        appendByPlace(hits, result);
    }
}

bool StockSearchIndex::matchOneCharacter(QChar c, QList<StockSearch>& result, int scope) const
{
    const char16_t u = c.unicode();
    int slot;
    if (u >= u'0' && u <= u'9')
        slot = u - u'0';
    else if (u >= u'A' && u <= u'Z')
        slot = 10 + (u - u'A');
    else if (u >= u'a' && u <= u'z')
        slot = 10 + (u - u'a');
    else
        return false;
    const int withIndexes = scope == 1 ? 1 : 0;
    OneCharacter& one = m_oneCharacter[withIndexes][slot];
    std::call_once(one.built, [&] { appendOneCharacter(slot, withIndexes, one.answer); });
    // Shares the answer when `result` is empty; a caller changing it detaches its own copy.
    result += one.answer;
    return true;
}
