// Ordering of block lists and of the watch list, block members and pushed snapshot lists.
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikBLL/datacenter/QuoteSort.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OptionStockCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/WebCall.h>
#include <SarvikBLL/datacenter/MarketWeb.h>

#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveOptionStockData.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCommon/SendOptionStockData.h>

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/Utils.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

const char* const kSortLogger = "";

int sign(long long v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

int codeOrder(const QString& a, const QString& b)
{
    const int c = a.toUtf8().compare(b.toUtf8());
    return sign(c);
}

// A price scaled to 1/10000 and truncated, in 64 bits: no overflow above about 214,748, and
// equality is exact, so the order is a strict weak one. Missing values count as 0.
std::int64_t scaled(double v)
{
    if (!std::isfinite(v)) return 0;
    const double s = v * 10000.0;
    if (s >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (s <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(s);
}

// An order-keeping 64-bit image of a double.
std::int64_t doubleKey(double v)
{
    if (!std::isfinite(v)) v = std::isnan(v) ? 0.0 : v;
    if (v == 0.0) v = 0.0; // -0 and +0 alike
    std::int64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits - 1 : bits;
}

// The row's code for the tie-break: zero-terminated bytes, compared unsigned.
struct Code {
    char text[32] = {};
};

int compareCodes(const Code& a, const Code& b)
{
    return sign(std::strncmp(a.text, b.text, sizeof a.text));
}

// One row's precomputed sort key. A missing row (no model) sorts after the others in both
// directions; `group` orders before `value` (the change-rate text rule).
struct RowKey {
    std::int64_t value = 0;
    std::int32_t group = 0;
    bool missing = false;
    bool textual = false;  // compare `text` only, no tie-break by code
    bool codeDescending = false; // the change-rate rule's falls tie-break on the greater code
    std::string text;
};

int compareKeys(const RowKey& a, const RowKey& b, const Code& ca, const Code& cb)
{
    if (a.textual) {
        const int c = std::memcmp(a.text.data(), b.text.data(), std::min(a.text.size(), b.text.size()));
        if (c != 0) return sign(c);
        return sign(static_cast<long long>(a.text.size()) - static_cast<long long>(b.text.size()));
    }
    if (a.group != b.group) return a.group < b.group ? -1 : 1;
    if (a.value != b.value) return a.value < b.value ? -1 : 1;
    const int c = compareCodes(ca, cb);
    return a.codeDescending ? -c : c;
}

// One row in the sort: the change-rate rule's group, the value, and the next thing the order
// looks at (the code's first 8 bytes, or a text's bytes 8 to 15), so that ties of the value
// are settled from the item itself nearly always.
struct SortItem {
    std::int64_t value;
    std::uint64_t next;
    std::uint32_t index;
    std::int32_t group;
};

// Up to 8 bytes from `from` as an unsigned big-endian number, zero after the end or, when
// `stopAtZero`, after a zero byte: ordered as the texts are whenever the numbers differ.
std::uint64_t bigEndian(const char* text, std::size_t size, std::size_t from, bool stopAtZero)
{
    unsigned char bytes[8] = {};
    if (from < size) std::memcpy(bytes, text + from, std::min<std::size_t>(8, size - from));
    std::uint64_t v;
    std::memcpy(&v, bytes, sizeof v); // little-endian: byte 0 lowest
    if (stopAtZero) {
        // The lowest zero byte and everything above it become zero.
        const std::uint64_t zeros = (v - 0x0101010101010101ULL) & ~v & 0x8080808080808080ULL;
        if (zeros) {
            const int firstZero = __builtin_ctzll(zeros) / 8;
            v &= firstZero == 0 ? 0 : (~0ULL >> (64 - 8 * firstZero));
        }
    }
    return __builtin_bswap64(v);
}

// --- Ordering rows by 64-bit keys -------------------------------------------------------------
// A row of the block sort: its key in the column (unsigned order) and its place in the list.
struct KeyedRow {
    std::uint64_t key;
    std::uint32_t index;
};

// Below this many rows an insertion sort beats the radix passes' fixed cost.
constexpr std::size_t kInsertionRows = 48;

void insertByKey(KeyedRow* rows, std::size_t n)
{
    for (std::size_t i = 1; i < n; ++i) {
        const KeyedRow r = rows[i];
        std::size_t j = i;
        for (; j > 0 && rows[j - 1].key > r.key; --j) rows[j] = rows[j - 1];
        rows[j] = r;
    }
}

// Orders `rows` by key, equal keys keeping their order: least significant digit first, over
// only the bits in which the keys differ (`differing`: every key XOR the first, ORed), in
// digits of at most 11 bits (prices of one market mostly span two). `scratch` holds n rows.
void radixByKey(KeyedRow* rows, KeyedRow* scratch, std::size_t n, std::uint64_t differing)
{
    if (differing == 0 || n < 2) return;
    if (n <= kInsertionRows) {
        insertByKey(rows, n);
        return;
    }
    constexpr int kMaxDigitBits = 11;
    const int low = __builtin_ctzll(differing);
    const int width = 64 - __builtin_clzll(differing) - low;
    const int passes = (width + kMaxDigitBits - 1) / kMaxDigitBits;
    const int bits = (width + passes - 1) / passes;
    const std::size_t buckets = std::size_t{1} << bits;
    const std::uint64_t mask = buckets - 1;
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(passes) * buckets);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t k = rows[i].key >> low;
        for (int p = 0; p < passes; ++p) ++counts[p * buckets + ((k >> (p * bits)) & mask)];
    }
    KeyedRow* from = rows;
    KeyedRow* to = scratch;
    for (int p = 0; p < passes; ++p) {
        std::uint32_t* c = counts.data() + p * buckets;
        std::uint32_t sum = 0;
        for (std::size_t d = 0; d < buckets; ++d) {
            const std::uint32_t here = c[d];
            c[d] = sum;
            sum += here;
        }
        const int shift = low + p * bits;
        for (std::size_t i = 0; i < n; ++i) {
            const KeyedRow r = from[i];
            to[c[(r.key >> shift) & mask]++] = r;
        }
        std::swap(from, to);
    }
    if (from != rows) std::memcpy(rows, from, n * sizeof *rows);
}

// Rows of `rows` (ordered by key) that share a key are ordered by `second(index)`, and those
// that share that too by `before(indexA, indexB)`; rows equal in all three keep their order.
template <typename Second, typename Before>
void settleTies(KeyedRow* rows, KeyedRow* scratch, std::size_t n, Second second, Before before)
{
    std::size_t i = 0;
    while (i < n) {
        std::size_t j = i + 1;
        while (j < n && rows[j].key == rows[i].key) ++j;
        if (j - i > 1) {
            const std::uint64_t first = second(rows[i].index);
            std::uint64_t differing = 0;
            for (std::size_t k = i; k < j; ++k) {
                rows[k].key = second(rows[k].index);
                differing |= rows[k].key ^ first;
            }
            radixByKey(rows + i, scratch, j - i, differing);
            for (std::size_t a = i; a < j;) {
                std::size_t b = a + 1;
                while (b < j && rows[b].key == rows[a].key) ++b;
                if (b - a > 1) {
                    std::stable_sort(rows + a, rows + b,
                                     [&](const KeyedRow& x, const KeyedRow& y) { return before(x.index, y.index); });
                }
                a = b;
            }
        }
        i = j;
    }
}

// Sorts by (group, value, next) from the items alone; only items equal in all three look at
// the keys (the whole text or code).
template <bool Ascending>
void sortItems(std::vector<SortItem>& items, const std::vector<RowKey>& keys, const std::vector<Code>& codes,
               bool useQuickSort)
{
    auto before = [&](const SortItem& x, const SortItem& y) {
        if (x.group != y.group) return Ascending ? x.group < y.group : x.group > y.group;
        if (x.value != y.value) return Ascending ? x.value < y.value : x.value > y.value;
        if (x.next != y.next) return Ascending ? x.next < y.next : x.next > y.next;
        const int c = compareKeys(keys[x.index], keys[y.index], codes[x.index], codes[y.index]);
        return Ascending ? c < 0 : c > 0;
    };
    if (useQuickSort) quickSort(items.begin(), items.end(), before);
    else std::sort(items.begin(), items.end(), before);
}

// Sorts indices 0..n-1 by the keys; descending is the exact reverse, missing rows last in
// the order they came.
std::vector<std::uint32_t> orderOf(const std::vector<RowKey>& keys, const std::vector<Code>& codes, bool ascending,
                                   bool useQuickSort)
{
    std::vector<SortItem> items;
    items.reserve(keys.size());
    std::vector<std::uint32_t> missing;
    for (std::uint32_t i = 0; i < keys.size(); ++i) {
        const RowKey& k = keys[i];
        if (k.missing) {
            missing.push_back(i);
            continue;
        }
        SortItem item{k.value, 0, i, k.group};
        if (k.textual) {
            item.value = static_cast<std::int64_t>(bigEndian(k.text.data(), k.text.size(), 0, false) ^ 0x8000000000000000ULL);
            item.next = bigEndian(k.text.data(), k.text.size(), 8, false);
        } else {
            const std::uint64_t code = bigEndian(codes[i].text, sizeof codes[i].text, 0, true);
            // Both rows of a tie share the group and with it the direction of the code rule.
            item.next = k.codeDescending ? ~code : code;
        }
        items.push_back(item);
    }
    if (ascending) sortItems<true>(items, keys, codes, useQuickSort);
    else sortItems<false>(items, keys, codes, useQuickSort);
    std::vector<std::uint32_t> idx;
    idx.reserve(keys.size());
    for (const SortItem& item : items) idx.push_back(item.index);
    idx.insert(idx.end(), missing.begin(), missing.end());
    return idx;
}

// Zero from the first zero byte on, so the code's bytes can be read 8 at a time.
Code sortCode(const char* text, std::size_t room)
{
    Code c;
    std::memcpy(c.text, text, strnlen(text, std::min(room, sizeof c.text - 1)));
    return c;
}

Code sortCode(const QString& text)
{
    const QByteArray b = text.toUtf8();
    return sortCode(b.constData(), static_cast<std::size_t>(std::min<int>(b.size() + 1, 32)));
}

// The change-rate text rule of the watch list (+ rises after every fall and unsigned text).
RowKey rateKey(QString text)
{
    RowKey k;
    text.remove(QLatin1Char('%'));
    if (text.contains(QLatin1Char('+'))) {
        text.remove(QLatin1Char('+'));
        k.group = 1;
        k.value = scaled(text.toDouble());
    } else {
        text.remove(QLatin1Char('-'));
        k.group = 0;
        k.value = -scaled(text.toDouble());
        k.codeDescending = true;
    }
    return k;
}

} // namespace

int compareValueCode(int a, int b, const QString& codeA, const QString& codeB)
{
    return a != b ? (a < b ? -1 : 1) : codeOrder(codeA, codeB);
}

int compareValueCode(long long a, long long b, const QString& codeA, const QString& codeB)
{
    return a != b ? (a < b ? -1 : 1) : codeOrder(codeA, codeB);
}

int compareValueCode(double a, double b, const QString& codeA, const QString& codeB)
{
    return a != b ? (a < b ? -1 : 1) : codeOrder(codeA, codeB);
}

// --- Block lists ----------------------------------------------------------------------------------

Market::QuoteDef::SnapshotCol StockDataCenter::SortByTypetoSnapshotCol(int sortBy)
{
    using namespace Market::QuoteDef;
    switch (sortBy) {
    case SortByLast: return SnapColLast;
    case SortByOpen: return SnapColOpen;
    case SortByHigh: return SnapColHigh;
    case SortByLow: return SnapColLow;
    case SortByVolume: return SnapColVolume;
    case SortByTurnover: return SnapColTurnover;
    case SortByBidPrice: return SnapColBidPrice;
    case SortByAskPrice: return SnapColAskPrice;
    case SortByBidQty: return SnapColBidQty;
    case SortByAskQty: return SnapColAskQty;
    case SortByPreClose: return SnapColPreClose;
    case SortByChange: return SnapColChange;
    case SortByChangeRate: return SnapColChangeRate;
    default: return SnapColNone;
    }
}

bool StockDataCenter::sortStocks(std::vector<boost::shared_ptr<StockInformation>>& rows, int sortBy, int direct,
                                 Market::QuoteDef::SnapshotCol& column)
{
    const bool priced = sortBy >= SortByLast && sortBy <= SortByLow;
    column = (sortBy >= SortByBidPrice && sortBy <= SortByLow) ? SortByTypetoSnapshotCol(sortBy)
                                                                : Market::QuoteDef::SnapColLast;
    if (!(sortBy >= SortByCode && sortBy <= SortByLow) && sortBy != SortByPreClose) return priced;
    // Every value is read once, before sorting (pushes change the models meanwhile), from the
    // models' sort images without a lock. Rows are ordered by a 64-bit key of the column, ties
    // by the next one (the code's first 8 bytes, or a text's bytes 8 to 15), remaining ties by
    // the whole code (or name). Descending is the exact reverse: every key is inverted.
    const std::size_t n = rows.size();
    const std::uint64_t flip = direct == SortAscending ? 0 : ~0ULL;
    constexpr std::uint64_t kSigned = 0x8000000000000000ULL; // signed order as unsigned
    std::vector<KeyedRow> order(n);
    std::vector<KeyedRow> scratch(n);
    std::vector<std::uint64_t> next(n);
    std::uint64_t firstKey = 0, differing = 0;
    const int lines = sortBy == SortByCode || sortBy == SortByName ? 3
                      : (sortBy == SortByLast || (sortBy >= SortByVolume && sortBy <= SortByLow && sortBy != SortByTurnover))
                          ? 1
                          : 2;
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) rows[i + kAhead]->sortImage().prefetch(lines);
        std::uint64_t key = 0, then = 0;
        rows[i]->sortImage().read([&](const SortImage& s) {
            // The snapshot's key, else the record's.
            const std::uint64_t snapCode = s.word(SortImage::SnapCode0);
            const bool keyed = snapCode != 0;
            const std::uint64_t codeHead = __builtin_bswap64(keyed ? snapCode : s.word(SortImage::RecordCode0));
            then = codeHead;
            auto preClose = [&] {
                const double snapPre = s.number(SortImage::SnapPreClose);
                return !QV::Base::Common::Utils::equals(snapPre, 0.0) ? snapPre : s.number(SortImage::RecordPreClose);
            };
            std::int64_t v = 0;
            switch (sortBy) {
            case SortByCode:
                key = codeHead;
                then = __builtin_bswap64(s.word(keyed ? SortImage::SnapCode1 : SortImage::RecordCode1));
                return;
            case SortByName:
                key = s.word(SortImage::NameHead);
                then = s.word(SortImage::NameNext);
                return;
            case SortByChange:
            case SortByChangeRate: {
                const double pre = preClose();
                const double last = s.number(SortImage::Last);
                const double half = s.number(SortImage::HalfTick);
                if (pre > half && last > half) v = scaled(sortBy == SortByChange ? last - pre : (last - pre) / pre);
                break;
            }
            case SortByPreClose: v = scaled(preClose()); break;
            case SortByLast: v = scaled(s.number(SortImage::Last)); break;
            case SortByBidPrice: v = scaled(s.number(SortImage::BidPrice)); break;
            case SortByAskPrice: v = scaled(s.number(SortImage::AskPrice)); break;
            case SortByBidQty: v = static_cast<std::int64_t>(s.word(SortImage::BidQty)); break;
            case SortByAskQty: v = static_cast<std::int64_t>(s.word(SortImage::AskQty)); break;
            case SortByVolume: v = doubleKey(static_cast<double>(static_cast<std::int64_t>(s.word(SortImage::Volume)))); break;
            case SortByTurnover: v = doubleKey(s.number(SortImage::Turnover)); break;
            case SortByOpen: v = scaled(s.number(SortImage::Open)); break;
            case SortByHigh: v = scaled(s.number(SortImage::High)); break;
            case SortByLow: v = scaled(s.number(SortImage::Low)); break;
            default: break;
            }
            key = static_cast<std::uint64_t>(v) ^ kSigned;
        });
        key ^= flip;
        order[i] = KeyedRow{key, static_cast<std::uint32_t>(i)};
        next[i] = then ^ flip;
        if (i == 0) firstKey = key;
        differing |= key ^ firstKey;
    }
    radixByKey(order.data(), scratch.data(), n, differing);

    // Rows equal in both keys are rare: their whole codes or names are read when first needed,
    // once per row, so the order stays consistent while pushes go on.
    std::vector<Code> codes;
    std::vector<std::string> names;
    std::vector<char> known;
    auto whole = [&](std::uint32_t i) {
        if (known.empty()) {
            known.assign(n, 0);
            if (sortBy == SortByName) names.resize(n);
            else codes.resize(n);
        }
        if (!known[i]) {
            known[i] = 1;
            if (sortBy == SortByName) {
                names[i] = rows[i]->getName();
            } else {
                std::uint64_t words[4];
                rows[i]->sortImage().read([&](const SortImage& s) {
                    const bool keyed = s.word(SortImage::SnapCode0) != 0;
                    words[0] = s.word(keyed ? SortImage::SnapCode0 : SortImage::RecordCode0);
                    words[1] = s.word(keyed ? SortImage::SnapCode1 : SortImage::RecordCode1);
                    words[2] = s.word(keyed ? SortImage::SnapCode2 : SortImage::RecordCode2);
                    words[3] = s.word(keyed ? SortImage::SnapCode3 : SortImage::RecordCode3);
                });
                std::memcpy(codes[i].text, words, sizeof codes[i].text);
                codes[i].text[sizeof codes[i].text - 1] = '\0';
            }
        }
    };
    auto compareWhole = [&](std::uint32_t x, std::uint32_t y) {
        whole(x);
        whole(y);
        if (sortBy == SortByName) {
            const std::string& a = names[x];
            const std::string& b = names[y];
            const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
            return c != 0 ? sign(c) : sign(static_cast<long long>(a.size()) - static_cast<long long>(b.size()));
        }
        return compareCodes(codes[x], codes[y]);
    };
    settleTies(order.data(), scratch.data(), n, [&](std::uint32_t i) { return next[i]; },
               [&](std::uint32_t x, std::uint32_t y) { return flip ? compareWhole(y, x) < 0 : compareWhole(x, y) < 0; });

    std::vector<boost::shared_ptr<StockInformation>> sorted;
    sorted.reserve(n);
    for (const KeyedRow& r : order) sorted.push_back(std::move(rows[r.index]));
    rows.swap(sorted);
    return priced;
}

void StockDataCenter::getBlockContracts(std::string path, std::vector<Key>& out)
{
    QReadLocker lock(&m_blockLock);
    if (!m_blockRoot) return;
    std::vector<std::string> pieces;
    std::size_t from = 0;
    while (from <= path.size()) {
        std::size_t bar = path.find('|', from);
        if (bar == std::string::npos) bar = path.size();
        std::string piece = path.substr(from, bar - from);
        const auto b = piece.find_first_not_of(" \t");
        const auto e = piece.find_last_not_of(" \t");
        if (b != std::string::npos) pieces.push_back(piece.substr(b, e - b + 1));
        from = bar + 1;
    }
    out.clear();
    const BlockItem* current = m_blockRoot.get();
    for (const std::string& piece : pieces) {
        const BlockItem* next = nullptr;
        for (const auto& child : current->m_Childs) {
            if (child && child->m_BlockName == piece) {
                next = child.get();
                break;
            }
        }
        if (!next) return;
        current = next;
    }
    out = current->m_Contracts;
}

void StockDataCenter::disposeRespGetSnapshotList(const Market::QuoteDef::RespGetSnapshotList* list,
                                                 std::vector<ExtQuote>& out)
{
    if (!list) return;
    const int n = list->count > 0 ? list->count : 0;
    out.reserve(out.size() + static_cast<std::size_t>(n));
    const Market::QuoteDef::SnapshotSimple* rows = list->items();
    for (int i = 0; i < n; ++i) {
        const Market::QuoteDef::SnapshotSimple& r = rows[i];
        auto m = getStock(r.key);
        ExtQuote q;
        if (m) {
            m->updateSnapSimple(r);
            quoteIntoTodayBars(*m, r.key);
            q.info = m->getInstrumentInfo();
            q.tick = *m->getQuoteSnap();
        } else {
            std::unique_lock<std::shared_mutex> lock(m_instrumentLock);
            auto& held = m_instruments[r.key];
            if (!held) held = boost::shared_ptr<StockInformation>(new StockInformation());
            held->updateSnapSimple(r);
            q.info = held->getInstrumentInfo();
            q.tick = *held->getQuoteSnap();
        }
        out.push_back(q);
    }
}

// --- Watch list -----------------------------------------------------------------------------------

void StockDataCenter::getselfstockSort(int start, int count, int sortBy, int direct, int exchange)
{
    if (noChangedPush(start, count, sortBy, direct, exchange)) return;
    const bool ascending = direct == SortAscending;
    std::vector<Key> keys;
    OptionStockCache* cache = LocalMemoryCache::getInstance()->getOptionStockCache();
    if (sortBy == SortNone) {
        if (cache) cache->getAllInskey(keys);
        if (!keys.empty()) pushMapData(start, count, keys);
        return;
    }
    if (sortBy == SortByCode || sortBy == SortByName || sortBy == SortByPreClose) {
        if (cache) cache->getAllInskey(keys);
        if (!keys.empty()) {
            std::vector<RowKey> rk(keys.size());
            std::vector<Code> codes(keys.size());
            for (std::size_t i = 0; i < keys.size(); ++i) {
                codes[i] = sortCode(keys[i].code, sizeof keys[i].code);
                if (sortBy == SortByCode) {
                    rk[i].textual = true;
                    rk[i].text.assign(codes[i].text, strnlen(codes[i].text, sizeof codes[i].text));
                    continue;
                }
                const auto m = getStock(keys[i]);
                if (!m) {
                    rk[i].missing = true;
                    continue;
                }
                if (sortBy == SortByName) {
                    rk[i].textual = true;
                    rk[i].text = m->getInstrumentInfo().name();
                } else {
                    rk[i].value = scaled(m->getInstrumentInfo().preClose());
                }
            }
            std::vector<Key> sorted;
            sorted.reserve(keys.size());
            for (std::uint32_t i : orderOf(rk, codes, ascending, true)) sorted.push_back(keys[i]);
            pushMapData(start, count, sorted);
            return;
        }
    }
    SendOptionStockData request;
    const auto& user = SystemSingleton::getInstance()->getUserInfo().user_info;
    request.user_id = user.user_id;
    request.area_code = user.area_country_code;
    request.type = QString();
    request.refresh_type = 1;
    MarketWeb::WatchListAnswer answer;
    if (auto web = MarketWeb::current().watchList) web(request, answer);
    if (transportCode(answer) != 0 || answer.header.response_code != 0) return;
    const QList<ReceiveOptionStockData> rows = answer.data;
    if (rows.isEmpty()) return;
    std::vector<std::uint32_t> order(static_cast<std::size_t>(rows.size()));
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    if (sortBy >= SortByLast && sortBy <= SortByLow) {
        std::vector<RowKey> rk(order.size());
        std::vector<Code> codes(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            const ReceiveOptionStockData& r = rows[static_cast<int>(i)];
            codes[i] = sortCode(r.stock_info.code);
            RowKey& k = rk[i];
            switch (sortBy) {
            case SortByLast: k.value = scaled(r.last_px); break;
            case SortByChange: k.value = scaled(r.rise_and_fall_value); break;
            case SortByChangeRate: k = rateKey(r.rise_and_fall_rate); break;
            case SortByBidPrice: k.value = scaled(r.handic_buy_price); break;
            case SortByAskPrice: k.value = scaled(r.handic_sell_price); break;
            case SortByBidQty: k.value = r.handic_buy_qty; break;
            case SortByAskQty: k.value = r.handic_sell_qty; break;
            case SortByVolume: k.value = r.total_volume_trade; break;
            case SortByTurnover: k.value = doubleKey(r.total_value_trade); break;
            case SortByOpen: k.value = scaled(r.open_px); break;
            case SortByHigh: k.value = scaled(r.high_px); break;
            case SortByLow: k.value = scaled(r.low_px); break;
            default: break;
            }
        }
        order = orderOf(rk, codes, ascending, true);
    }
    keys.reserve(order.size());
    for (std::uint32_t i : order) {
        const ReceiveOptionStockData& r = rows[static_cast<int>(i)];
        keys.push_back(Utility::convertKey(r.stock_info.code, Utility::webExChangeToInt(r.stock_info.exchange)));
    }
    pushMapData(start, count, keys);
}

void StockDataCenter::setSelfupdated(bool /*changed*/)
{
    QWriteLocker lock(&m_sortStateLock);
    resortNeeded = true;
}

namespace {

std::vector<Market::Quote::InstrumentKey> windowOf(const std::vector<Market::Quote::InstrumentKey>& list, int start,
                                                   int count)
{
    std::vector<Market::Quote::InstrumentKey> out;
    const std::uint32_t s = static_cast<std::uint32_t>(start);
    const std::uint32_t e = s + static_cast<std::uint32_t>(count);
    for (std::uint32_t i = s; i < e && i < list.size(); ++i) out.push_back(list[i]);
    return out;
}

} // namespace

bool StockDataCenter::noChangedPush(int start, int count, int sortBy, int direct, int market)
{
    std::vector<Key> list;
    {
        QWriteLocker lock(&m_sortStateLock);
        auto it = sortedListsByMarket.find(market);
        if (direct == lastSortDirect && sortBy == lastSortBy && !resortNeeded && it != sortedListsByMarket.end() &&
            !it->empty()) {
            list = *it;
        } else {
            lastSortDirect = direct;
            lastSortMarket = market;
            lastSortBy = sortBy;
            resortNeeded = false;
            return false;
        }
    }
    sortedWatchList(list);
    auto window = windowOf(list, start, count);
    if (!window.empty()) {
        QString text;
        for (const Key& k : window) text += QString::fromUtf8(k.code, static_cast<int>(strnlen(k.code, sizeof k.code))) + "|";
        QV_LOG_INFO(kSortLogger, "start StockDataCenter seltstock = %s", text.toUtf8().constData());
        sortedWindowSubscribed = true;
        updateExistStockListMsg(window, SubSortedWindow, true);
    }
    return true;
}

void StockDataCenter::pushMapData(int start, int count, const std::vector<Key>& keys)
{
    std::vector<Key> list;
    {
        QWriteLocker lock(&m_sortStateLock);
        sortedListsByMarket.clear();
        std::vector<Key> mainland, hk, us;
        for (const Key& k : keys) {
            if (k.exchange == 5 || k.exchange == 6) mainland.push_back(k);
            else if (k.exchange == 7) hk.push_back(k);
            else if (k.exchange >= 9 && k.exchange <= 12) us.push_back(k);
        }
        sortedListsByMarket.insert(0, keys);
        sortedListsByMarket.insert(6, mainland);
        sortedListsByMarket.insert(7, hk);
        sortedListsByMarket.insert(9, us);
        list = sortedListsByMarket.value(lastSortMarket);
    }
    sortedWatchList(list);
    auto window = windowOf(list, start, count);
    if (!window.empty()) {
        sortedWindowSubscribed = true;
        updateExistStockListMsg(window, SubSortedWindow, true);
    }
}
