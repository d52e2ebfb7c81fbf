#include <QV/Testing/UfxGateway.h>

#include <QV/sdk/t2sdk/t2sdk_interface.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <list>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

namespace QV {
namespace Testing {

namespace {

using Row = UfxGateway::Row;

void putU32(std::string& out, uint32_t v)
{
    char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
    out.append(b, 4);
}

uint32_t getU32(const std::string& s, std::size_t at)
{
    const auto* d = reinterpret_cast<const unsigned char*>(s.data() + at);
    return uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24;
}

bool readAll(int fd, char* to, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::recv(fd, to + got, size - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += std::size_t(n);
    }
    return true;
}

bool readFrame(int fd, std::string& body)
{
    char head[4];
    if (!readAll(fd, head, 4)) return false;
    const uint32_t size = getU32(std::string(head, 4), 0);
    if (size > 64u * 1024u * 1024u) return false;
    body.resize(size);
    return size == 0 || readAll(fd, &body[0], size);
}

// std::to_string of a double ("%f"), without printf's cost for the finite values pushes carry.
std::string fixedText(double v)
{
    if (!std::isfinite(v)) return std::to_string(v);
    char b[400];
    const auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, 6);
    if (r.ec != std::errc()) return std::to_string(v);
    std::string out(b, r.ptr);
    return out;
}

// One dataset of a packed answer: its columns (type letter per column) and rows.
struct Set {
    std::string name;
    std::vector<std::pair<std::string, char>> columns;
    std::vector<std::vector<std::string>> rows;
    // Values already in their packed form (length and text each), after those of `rows`:
    // large answers are written once instead of held as a string per value.
    std::string packedValues;
    std::size_t packedCount = 0;
    void addValue(const std::string& v)
    {
        const std::size_t n = std::strlen(v.c_str()); // up to a NUL, as the packer takes it
        const uint32_t u = static_cast<uint32_t>(n);
        const char b[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char((u >> 24) & 0xFF)};
        packedValues.append(b, 4);
        packedValues.append(v.data(), n);
        ++packedCount;
    }
};

void putText(std::string& out, const char* text, std::size_t n)
{
    putU32(out, static_cast<uint32_t>(n));
    out.append(text, n);
}

// The stand-in packer's bytes for these datasets (the first one nameless, as BeginPack
// makes it; columns of each type at width 255, scale 4; every value up to a NUL, as AddStr
// takes it, flowing into rows of the column count, the last row padded with empty values),
// written straight into one buffer without a packer object and its copies of every value.
void packInto(std::string& out, const std::vector<Set>& sets)
{
    std::size_t size = out.size() + 8;
    for (const Set& set : sets) {
        size += 16 + set.name.size() + 4;
        for (const auto& c : set.columns) size += 13 + c.first.size();
        for (const auto& r : set.rows)
            for (const auto& v : r) size += 4 + v.size();
        size += set.packedValues.size() + 4 * set.columns.size();
    }
    out.reserve(size);
    out += "T2P1";
    putU32(out, static_cast<uint32_t>(sets.size()));
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const Set& set = sets[i];
        const std::string name = i == 0 ? std::string() : std::string(set.name.c_str());
        putText(out, name.data(), name.size());
        putU32(out, 0); // return code
        putU32(out, static_cast<uint32_t>(set.columns.size()));
        for (const auto& c : set.columns) {
            putText(out, c.first.c_str(), std::strlen(c.first.c_str()));
            out.push_back(c.second);
            putU32(out, 255);
            putU32(out, 4);
        }
        const std::size_t cols = set.columns.size();
        if (cols == 0) {
            putU32(out, 0); // values without columns are refused by the packer
            continue;
        }
        std::size_t values = set.packedCount;
        for (const auto& r : set.rows) values += r.size();
        const std::size_t rows = (values + cols - 1) / cols;
        putU32(out, static_cast<uint32_t>(rows));
        for (const auto& r : set.rows)
            for (const auto& v : r) putText(out, v.c_str(), std::strlen(v.c_str()));
        out += set.packedValues;
        for (std::size_t pad = values; pad < rows * cols; ++pad) putU32(out, 0);
    }
}

std::string pack(const std::vector<Set>& sets)
{
    std::string out;
    packInto(out, sets);
    return out;
}

// The columns a push can carry, in the order a row map holds them (by name): a push row is
// written in this order without sorting.
enum PushColumn {
    kAccountCode, kBatchNo, kBusinessDate, kBusinessTime, kCancelAmount, kCancelEntrustNo, kCombiNo,
    kDealAmount, kDealBalance, kDealDate, kDealNo, kDealPrice, kDealTime, kEntrustAmount, kEntrustDirection,
    kEntrustNo, kEntrustPrice, kEntrustState, kFuturesDirection, kMarketNo, kMsgtype, kOperatorNo, kPriceType,
    kStockCode, kThirdReff, kTotalDealAmount, kPushColumns
};
const char* const kPushNames[kPushColumns] = {
    "account_code", "batch_no", "business_date", "business_time", "cancel_amount", "cancel_entrust_no",
    "combi_no", "deal_amount", "deal_balance", "deal_date", "deal_no", "deal_price", "deal_time",
    "entrust_amount", "entrust_direction", "entrust_no", "entrust_price", "entrust_state", "futures_direction",
    "market_no", "msgtype", "operator_no", "price_type", "stock_code", "third_reff", "total_deal_amount"};

// The values of one push by column as texts (each up to its NUL, as AddStr takes it); unset
// columns (null) are left out. Numbers and single letters are written into the row itself,
// other texts are those of the order, which outlives the packing.
struct PushRow {
    const char* value[kPushColumns] = {};
    char small[kPushColumns][24];
    char fixed[2][400];
    std::string spelled[2]; // "%f" of values to_chars does not write (not finite)
    void put(PushColumn c, const char* v) { value[c] = v; }
    void put(PushColumn c, const std::string& v) { value[c] = v.c_str(); }
    void putInt(PushColumn c, long long v)
    {
        const auto r = std::to_chars(small[c], small[c] + sizeof small[c] - 1, v);
        *r.ptr = 0;
        value[c] = small[c];
    }
    void putChar(PushColumn c, char v)
    {
        small[c][0] = v;
        small[c][1] = 0;
        value[c] = small[c];
    }
    // std::to_string of a double ("%f"), in slot 0 or 1.
    void putFixed(PushColumn c, double v, int slot)
    {
        char* b = fixed[slot];
        if (std::isfinite(v)) {
            const auto r = std::to_chars(b, b + sizeof fixed[slot] - 1, v, std::chars_format::fixed, 6);
            if (r.ec == std::errc()) {
                *r.ptr = 0;
                value[c] = b;
                return;
            }
        }
        spelled[slot] = std::to_string(v);
        value[c] = spelled[slot].c_str();
    }
};

// A one-row dataset packed exactly as pack({rowsOf({row})}) packs the same row (columns in
// name order, type 'S', width 255, scale 4; values up to a NUL as AddStr takes them), written
// straight into one buffer: no map, no packer object, one allocation.
std::string packOneRow(const PushRow& row)
{
    std::size_t size = 4 + 4 + 4 + 4 + 4 + 4;
    uint32_t columns = 0;
    std::size_t length[kPushColumns];
    for (int c = 0; c < kPushColumns; ++c)
        if (row.value[c]) {
            length[c] = std::strlen(row.value[c]);
            size += 4 + std::strlen(kPushNames[c]) + 9 + 4 + length[c];
            ++columns;
        }
    std::string out;
    out.reserve(size);
    out = "T2P1";
    putU32(out, 1);  // datasets
    putU32(out, 0);  // the first dataset's name: empty
    putU32(out, 0);  // its return code
    putU32(out, columns);
    for (int c = 0; c < kPushColumns; ++c) {
        if (!row.value[c]) continue;
        const std::size_t n = std::strlen(kPushNames[c]);
        putU32(out, static_cast<uint32_t>(n));
        out.append(kPushNames[c], n);
        out.push_back('S');
        putU32(out, 255);
        putU32(out, 4);
    }
    putU32(out, columns == 0 ? 0 : 1);
    for (int c = 0; c < kPushColumns; ++c) {
        if (!row.value[c]) continue;
        putU32(out, static_cast<uint32_t>(length[c]));
        out.append(row.value[c], length[c]);
    }
    return out;
}

Set rowsOf(const std::vector<Row>& rows)
{
    Set s;
    s.name = "rows";
    if (rows.size() == 1) { // a push or a one-row answer: its own names in order, no lookups
        s.rows.emplace_back();
        s.rows[0].reserve(rows[0].size());
        s.columns.reserve(rows[0].size());
        for (const auto& kv : rows[0]) {
            s.columns.emplace_back(kv.first, 'S');
            s.rows[0].push_back(kv.second);
        }
        return s;
    }
    // Columns in order of first appearance; a set answers "seen before" without a scan.
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const Row& r : rows)
        for (const auto& kv : r)
            if (seen.insert(kv.first).second) names.push_back(kv.first);
    for (const auto& n : names) s.columns.emplace_back(n, 'S');
    s.rows.reserve(rows.size());
    for (const Row& r : rows) {
        std::vector<std::string> cells;
        cells.reserve(names.size());
        for (const auto& n : names) {
            auto it = r.find(n);
            cells.push_back(it == r.end() ? std::string() : it->second);
        }
        s.rows.push_back(std::move(cells));
    }
    return s;
}

Set errorSet(int code, const std::string& msg, bool withCode = true)
{
    Set s;
    if (withCode) s.columns.emplace_back("ErrorCode", 'I');
    s.columns.emplace_back("ErrorMsg", 'S');
    s.columns.emplace_back("MsgDetail", 'S');
    std::vector<std::string> r;
    if (withCode) r.push_back(std::to_string(code));
    r.push_back(msg);
    r.push_back(code == 0 ? "" : "detail:" + msg);
    s.rows.push_back(r);
    return s;
}

// An accepted entry's answer up to its row's values: the same bytes as packInto writes for
// {errorSet(0, ""), one row of these columns}, made once; the values follow it as they are.
const char* const kEntryColumns[7] = {"batch_no", "entrust_fail_code", "entrust_no", "extsystem_id",
                                      "fail_cause", "market_no", "stock_code"};

const std::string& acceptedEntryHead()
{
    static const std::string head = [] {
        Set set;
        set.name = "rows";
        set.rows.emplace_back();
        for (const char* c : kEntryColumns) {
            set.columns.emplace_back(c, 'S');
            set.rows[0].emplace_back();
        }
        std::string out;
        packInto(out, {errorSet(0, ""), set});
        out.resize(out.size() - 4 * 7); // the seven empty values
        return out;
    }();
    return head;
}

std::vector<Row> unpackRows(const std::string& bytes, int dataset)
{
    std::vector<Row> rows;
    std::string copy = bytes;
    IF2UnPacker* u = NewUnPacker(copy.empty() ? nullptr : &copy[0], static_cast<unsigned int>(copy.size()));
    if (!u) return rows;
    u->AddRef();
    if (u->SetCurrentDatasetByIndex(dataset))
        for (u->First(); !u->IsEOF(); u->Next()) {
            Row r;
            for (int c = 0; c < u->GetColCount(); ++c) {
                int len = 0;
                const char* raw = static_cast<const char*>(u->GetRawByIndex(c, &len));
                r[u->GetColName(c)] = raw ? std::string(raw, std::size_t(len)) : std::string();
            }
            rows.push_back(r);
        }
    u->Release();
    return rows;
}

std::string field(const Row& r, const std::string& name)
{
    auto it = r.find(name);
    return it == r.end() ? std::string() : it->second;
}

int intField(const Row& r, const std::string& name) { return std::atoi(field(r, name).c_str()); }

// The first row of a request's first dataset, read where the packed bytes lie (which outlive
// it): what unpackRows(packed, 0) would give as a Row, without building the map.
class Fields {
public:
    explicit Fields(const std::string& packed)
    {
        if (packed.empty()) return;
        m_u = NewUnPacker(const_cast<char*>(packed.data()), static_cast<unsigned int>(packed.size()));
        if (!m_u) return;
        m_u->AddRef();
        m_row = m_u->SetCurrentDatasetByIndex(0) && !m_u->IsEOF();
        if (!m_row) return;
        const int count = m_u->GetColCount();
        m_names.reserve(static_cast<std::size_t>(count));
        for (int c = 0; c < count; ++c) {
            const char* name = m_u->GetColName(c);
            m_names.emplace_back(name, std::strlen(name));
        }
    }
    ~Fields()
    {
        if (m_u) m_u->Release();
    }
    Fields(const Fields&) = delete;
    Fields& operator=(const Fields&) = delete;
    std::string get(const char* name) const
    {
        if (!m_row) return std::string();
        // A name given twice: the map keeps the later value.
        const std::size_t length = std::strlen(name);
        int at = -1;
        for (std::size_t c = m_names.size(); c-- > 0;)
            if (m_names[c].second == length && std::memcmp(m_names[c].first, name, length) == 0) {
                at = static_cast<int>(c);
                break;
            }
        if (at < 0) return std::string();
        int len = 0;
        const char* raw = static_cast<const char*>(m_u->GetRawByIndex(at, &len));
        return raw ? std::string(raw, std::size_t(len)) : std::string();
    }

private:
    IF2UnPacker* m_u = nullptr;
    bool m_row = false;
    std::vector<std::pair<const char*, std::size_t>> m_names; // the unpacker's, by column
};

std::string field(const Fields& in, const char* name) { return in.get(name); }
int intField(const Fields& in, const char* name) { return std::atoi(in.get(name).c_str()); }

struct Order {
    int entrustNo = 0;
    bool futures = false;
    std::string operatorNo, reff, market, code, direction, asset, combi;
    char futuresDirection = 0;
    char priceType = 0;
    double price = 0;
    int amount = 0;
    int dealt = 0;
    int cancelled = 0;
    char state = '4';
    int date = 20261217;
    int time = 93000;
    // The price's text for pushes, made again only when the price is not the one it shows.
    mutable double priceShown = 0;
    mutable std::string priceText;
    const std::string& entrustPriceText() const
    {
        if (priceText.empty() || priceShown != price) {
            priceText = fixedText(price);
            priceShown = price;
        }
        return priceText;
    }
};

struct Fill {
    std::string dealNo;
    int entrustNo = 0;
    int amount = 0;
    double price = 0;
    // Set when the fill enters the book: its order (orders are never removed), and its row
    // of a fill page in packed form once a page has carried it (a fill does not change).
    const Order* order = nullptr;
    std::string packedRow;
};

// The fill's row of a fill page in packed form, in the page's column order.
void packFillRow(Fill& f, const Order& o)
{
    Set row;
    for (const std::string& v : {std::to_string(f.amount), std::to_string(o.date), f.dealNo, fixedText(f.price),
                                 std::string("93001"), o.direction, std::to_string(f.entrustNo), o.market,
                                 "Q" + f.dealNo, o.code, o.reff})
        row.addValue(v);
    f.packedRow = std::move(row.packedValues);
}

struct Subscription {
    int index = 0;
    std::string operatorNo;
    std::set<std::string> markets;
};

struct Link {
    int fd = -1;
    std::mutex sendMutex;
    std::vector<Subscription> subs; // push links only, under the gateway's mutex
    bool push = false;
};

// Sends bytes that already carry their frame head.
bool sendFramed(Link& link, const std::string& out)
{
    std::lock_guard<std::mutex> lock(link.sendMutex);
    if (link.fd < 0) return false;
    std::size_t sent = 0;
    while (sent < out.size()) {
        const ssize_t n = ::send(link.fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += std::size_t(n);
    }
    return true;
}

bool sendFrame(Link& link, const std::string& body)
{
    std::string out;
    out.reserve(4 + body.size());
    putU32(out, static_cast<uint32_t>(body.size()));
    out += body;
    return sendFramed(link, out);
}

// A request thread's pushes (an entry's, a cancel's) are queued in order at once but written
// by that thread a little later (see serve): t_queueOnly is set while it makes them, t_queued
// tells it that it did.
thread_local bool t_queueOnly = false;
thread_local bool t_queued = false;

// Waits up to `wait` for bytes on the link (a request, or its close).
bool readableWithin(int fd, std::chrono::nanoseconds wait)
{
    const timespec limit{static_cast<time_t>(wait.count() / 1000000000), static_cast<long>(wait.count() % 1000000000)};
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        const int r = ::ppoll(&p, 1, &limit, nullptr);
        if (r < 0 && errno == EINTR) continue;
        return r == 1;
    }
}

} // namespace

struct UfxGateway::Impl {
    Settings settings;
    mutable std::mutex mutex;
    std::condition_variable cv;
    int listenFd[2] = {-1, -1};
    uint16_t ports[2] = {0, 0};
    std::thread acceptors[2];
    std::list<std::thread> workers;
    std::list<std::shared_ptr<Link>> links;
    bool stopping = false;

    // Every request as received: a call's packed bytes (its fields are read from them when a
    // test asks), a subscription's fields as read.
    struct Recorded {
        int function = 0;
        std::string packed;
        Row fields;
    };
    std::vector<Recorded> requests;
    std::set<std::string> tokens;
    int logins = 0;
    int nextToken = 1;
    int nextEntrust = 5000;
    int nextDeal = 0;
    int nextIndex = 0;
    std::map<int, Order> orders;
    std::vector<Fill> fills;
    std::unordered_map<std::string, std::size_t> fillAt; // position_str -> index in fills
    void addFill(const Fill& f)
    {
        fillAt.emplace("Q" + f.dealNo, fills.size());
        fills.push_back(f);
        auto o = orders.find(f.entrustNo);
        if (o != orders.end()) fills.back().order = &o->second;
    }
    std::vector<Row> positions[2];
    double stockCash = 0, stockHoldings = 0; // set from the settings at construction
    // A fill moves the position of its code: see applyFill.
    void applyFill(const Order& o, int qty, double price);

    bool refuseLogin = false;
    int refuseCode = 0;
    std::string refuseCause, refuseSummary;
    std::map<int, int> delays;
    std::set<int> never, noRow, twoRows, code1NoCode, closeOn, closeAfter, lyingLength;
    std::map<int, std::string> raw;
    bool ignorePosStr = false;
    bool pushFirst = false;
    bool twice = false;
    bool hold = false;

    void acceptLoop(int which);
    void serve(std::shared_ptr<Link> link);
    void handleRequest(const std::shared_ptr<Link>& link, uint32_t handle, int function, std::string packed);
    void handleSubscribe(const std::shared_ptr<Link>& link, const std::string& packed);
    // The answer's datasets, or none when it packed them itself after the frame's head in `frame`
    // (then `framed` is set; the answer's kind is 0).
    std::vector<Set> answer(int function, const Fields& in, std::vector<std::function<void()>>& after,
                            std::string& frame, bool& framed);
    // A push for every subscription whose filters its operator and market pass.
    struct Push {
        std::string operatorNo, market;
        std::string packed;
    };
    Push pushOf(const Order& o, char msgtype, int cancelEntrustNo, const Fill* fill) const;
    void push(Push& message) { push(&message, 1); } // under no lock; takes the messages' bytes
    // `now`: written by the calling thread when no one is writing (see below).
    void push(Push* messages, std::size_t count, bool now = false);

    // Pushes leave in the order they were queued, one writer at a time: whoever makes one (a
    // request's thread, a test's fill) queues it, and the writer thread sends a burst in one
    // write per link. A request's own pushes (an entry's, a cancel's) are written by the
    // request's thread itself, a little after its answer (see serve), so an order costs no
    // hand-over to the writer. Targets, holding and doubling are decided when a push is queued.
    struct Outgoing {
        std::shared_ptr<Link> link;
        int index = 0;
        std::shared_ptr<const std::string> packed; // shared by the targets of one push
        bool doubled = false;
    };
    static constexpr std::size_t kMaxQueued = 8192;
    std::mutex pushMutex;
    std::condition_variable pushCv;   // room in the queue, pushes written
    std::condition_variable writerCv; // pushes for the writer thread
    bool writing = false;             // someone is sending a batch; under pushMutex
    std::vector<Outgoing> outgoing; // under pushMutex
    uint64_t queued = 0;            // pushes queued so far, under pushMutex
    uint64_t written = 0;           // of those, written (or given up), under pushMutex
    bool writerStop = false;        // under pushMutex
    bool writerWaiting = false;     // the writer waits for pushes and is not yet woken; under pushMutex
    std::thread writer;
    void writeLoop();
    // Sends a batch taken from the queue: each link's frames in queue order, in one buffer.
    static void writeBatch(std::vector<Outgoing>& batch, std::vector<Link*>& targets, std::string& out);
    // Writes a batch this thread took from the queue (having set `writing`), then lets the
    // next writer in.
    void writeTaken(std::vector<Outgoing>& batch, uint64_t upTo);
    // Writes what is queued when no one is writing.
    void writeQueued();
    // Waits until every push queued before the call has been written.
    void flushPushes();
    void pushOrder(int entrustNo, char msgtype, int cancelEntrustNo = 0, const Fill* fill = nullptr, bool now = false);
    // One push per type, queued together.
    void pushOrder(int entrustNo, const char* msgtypes, bool now = false);
    bool take(std::set<int>& faults, int function)
    {
        for (int key : {function, 0}) {
            if (key == 0 && (function == 10001)) continue;
            auto it = faults.find(key);
            if (it != faults.end()) {
                faults.erase(it);
                return true;
            }
        }
        return false;
    }
    std::vector<Set> queryAnswer(int function, const Fields& in);
    bool doFill(int entrustNo, int qty, double price);
};

UfxGateway::UfxGateway(Settings settings) : m_impl(new Impl)
{
    m_impl->settings = std::move(settings);
    m_impl->stockCash = m_impl->settings.stockCash;
    m_impl->stockHoldings = m_impl->settings.stockHoldings;
}

UfxGateway::~UfxGateway() { stop(); }

bool UfxGateway::start(uint16_t requestPort, uint16_t pushPort)
{
    const uint16_t want[2] = {requestPort, pushPort};
    for (int i = 0; i < 2; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(want[i]);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0) {
            ::close(fd);
            stop();
            return false;
        }
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_impl->listenFd[i] = fd;
        m_impl->ports[i] = ntohs(a.sin_port);
    }
    if (!m_impl->writer.joinable()) m_impl->writer = std::thread([this] { m_impl->writeLoop(); });
    for (int i = 0; i < 2; ++i) m_impl->acceptors[i] = std::thread([this, i] { m_impl->acceptLoop(i); });
    return true;
}

void UfxGateway::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        if (m_impl->stopping) return;
        m_impl->stopping = true;
        for (auto& l : m_impl->links) ::shutdown(l->fd, SHUT_RDWR);
        m_impl->cv.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(m_impl->pushMutex);
        m_impl->writerStop = true;
        m_impl->pushCv.notify_all();
        m_impl->writerCv.notify_all();
    }
    if (m_impl->writer.joinable()) m_impl->writer.join();
    for (int i = 0; i < 2; ++i) {
        if (m_impl->listenFd[i] >= 0) ::shutdown(m_impl->listenFd[i], SHUT_RDWR);
        if (m_impl->acceptors[i].joinable()) m_impl->acceptors[i].join();
        if (m_impl->listenFd[i] >= 0) ::close(m_impl->listenFd[i]);
        m_impl->listenFd[i] = -1;
    }
    std::list<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        workers.swap(m_impl->workers);
    }
    for (auto& t : workers) t.join();
}

void UfxGateway::Impl::acceptLoop(int which)
{
    for (;;) {
        const int fd = ::accept4(listenFd[which], nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto link = std::make_shared<Link>();
        link->fd = fd;
        link->push = which == 1;
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping) {
            ::close(fd);
            return;
        }
        links.push_back(link);
        workers.emplace_back([this, link] { serve(link); });
    }
}

void UfxGateway::Impl::serve(std::shared_ptr<Link> link)
{
    std::string body;
    // A request's pushes leave at most kPushLate after its answer, the next requests that come
    // meanwhile answered first and their pushes going in the same write. A gateway's pushes do
    // not hold its answers up: written at once, they would on a machine this gateway shares
    // with its client, whose next request waits for the CPU the pushes take.
    constexpr auto kPushLate = std::chrono::microseconds(200);
    bool holding = false;
    std::chrono::steady_clock::time_point heldSince;
    for (;;) {
        if (holding) {
            const auto left = heldSince + kPushLate - std::chrono::steady_clock::now();
            if (left.count() <= 0 || !readableWithin(link->fd, left)) {
                writeQueued();
                holding = false;
            }
        }
        if (!readFrame(link->fd, body)) break;
        if (body.empty()) continue;
        const char type = body[0];
        if (type == 'R' && body.size() >= 9) {
            t_queued = false;
            handleRequest(link, getU32(body, 1), static_cast<int>(getU32(body, 5)), body.substr(9));
            body.clear();
            if (t_queued && !holding) {
                holding = true;
                heldSince = std::chrono::steady_clock::now();
            }
        } else if (type == 'S') {
            handleSubscribe(link, body.substr(1));
        } else if (type == 'C' && body.size() >= 5) {
            const int index = static_cast<int>(getU32(body, 1));
            std::lock_guard<std::mutex> lock(mutex);
            auto& subs = link->subs;
            subs.erase(std::remove_if(subs.begin(), subs.end(), [index](const Subscription& s) { return s.index == index; }),
                       subs.end());
        }
    }
    if (holding) writeQueued();
    std::lock_guard<std::mutex> lock(mutex);
    link->subs.clear();
    links.remove(link);
    std::lock_guard<std::mutex> sending(link->sendMutex); // the writer may hold the link still
    ::close(link->fd);
    link->fd = -1;
}

void UfxGateway::Impl::handleSubscribe(const std::shared_ptr<Link>& link, const std::string& packed)
{
    const auto params = unpackRows(packed, 0);
    const auto login = unpackRows(packed, 1);
    int index = -1;
    std::string msg = "subscription refused";
    {
        std::lock_guard<std::mutex> lock(mutex);
        Request r;
        r.function = -1; // the subscription
        if (!params.empty()) r.fields = params[0];
        if (!login.empty())
            for (const auto& kv : login[0]) r.fields[kv.first] = kv.second;
        requests.push_back(Recorded{r.function, std::string(), std::move(r.fields)});
        const bool loginOk = !login.empty() && field(login[0], "login_operator_no") == settings.operatorNo &&
                             field(login[0], "password") == settings.password;
        if (!params.empty() && loginOk && field(params[0], "topic_name") == "ufx_topic") {
            Subscription s;
            s.index = ++nextIndex;
            s.operatorNo = field(params[0], "filter.operator_no");
            const std::string markets = field(params[0], "filter.market_no");
            std::size_t at = 0;
            while (at <= markets.size()) {
                const std::size_t end = markets.find('\x02', at);
                const std::string m = markets.substr(at, end == std::string::npos ? std::string::npos : end - at);
                if (!m.empty()) s.markets.insert(m);
                if (end == std::string::npos) break;
                at = end + 1;
            }
            link->subs.push_back(s);
            index = s.index;
            msg.clear();
        }
    }
    std::string body = "s";
    putU32(body, static_cast<uint32_t>(index));
    body += pack({errorSet(index > 0 ? 0 : -1, msg)});
    sendFrame(*link, body);
}

void UfxGateway::Impl::handleRequest(const std::shared_ptr<Link>& link, uint32_t handle, int function,
                                     std::string packed)
{
    std::vector<std::function<void()>> after;
    std::vector<Set> sets;
    int delay = 0;
    bool silent = false, close = false, closeLater = false, lying = false;
    std::string rawBytes;
    bool sendRaw = false;
    // The frame is written in one buffer: head, kind, handle, answer kind and the packed sets.
    std::string out;
    out.reserve(512);
    putU32(out, 0); // the body's length, set below
    out += "A";
    putU32(out, handle);
    const std::size_t kindAt = out.size();
    putU32(out, 0); // the answer's kind, set below
    bool framed = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(Recorded{function, std::move(packed), Row{}});
        // Read from the record's bytes, which stay put while the mutex is held.
        const Fields in(requests.back().packed);
        auto d = delays.find(function);
        if (d != delays.end()) delay = d->second;
        silent = take(never, function);
        close = take(closeOn, function);
        closeLater = take(closeAfter, function);
        lying = take(lyingLength, function);
        auto r = raw.find(function);
        if (r != raw.end()) {
            rawBytes = r->second;
            raw.erase(r);
            sendRaw = true;
        }
        if (!silent && !close && !sendRaw) sets = answer(function, in, after, out, framed);
    }
    if (close) {
        ::shutdown(link->fd, SHUT_RDWR);
        return;
    }
    if (closeLater) {
        for (auto& f : after) f(); // what was booked is pushed all the same
        flushPushes();
        ::shutdown(link->fd, SHUT_RDWR);
        return;
    }
    if (silent) return;
    if (lying) {
        // 1,000 bytes announced, 10 sent.
        std::string out;
        putU32(out, 1000u);
        out += "A";
        putU32(out, handle);
        out += "cut.r";
        std::lock_guard<std::mutex> lock(link->sendMutex);
        (void)::send(link->fd, out.data(), out.size(), MSG_NOSIGNAL);
        return;
    }
    if (pushFirst) {
        for (auto& f : after) f();
        flushPushes(); // written before the answer
    }
    if (delay > 0) {
        writeQueued(); // pushes held from earlier answers go before this wait
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait_for(lock, std::chrono::milliseconds(delay), [this] { return stopping; });
    }
    if (sendRaw) {
        out += rawBytes;
    } else if (!framed) {
        // Kind 1 (business error) for a non-zero code, and for an error set that lacks its code.
        const bool bizError = !sets.empty() && !sets[0].rows.empty() && !sets[0].columns.empty() &&
                              (sets[0].columns[0].first != "ErrorCode" || sets[0].rows[0][0] != "0");
        if (bizError) out[kindAt] = 1;
        packInto(out, sets);
    }
    const uint32_t body = static_cast<uint32_t>(out.size() - 4);
    const char head[4] = {char(body & 0xFF), char((body >> 8) & 0xFF), char((body >> 16) & 0xFF), char((body >> 24) & 0xFF)};
    out.replace(0, 4, head, 4);
    sendFramed(*link, out);
    if (!pushFirst && !after.empty()) {
        t_queueOnly = true; // written by serve
        for (auto& f : after) f();
        t_queueOnly = false;
    }
}

std::vector<Set> UfxGateway::Impl::answer(int function, const Fields& in, std::vector<std::function<void()>>& after,
                                         std::string& frame, bool& framed)
{
    const bool rowless = take(noRow, function);
    const bool doubled = take(twoRows, function);
    const bool noCode = take(code1NoCode, function);
    auto reply = [&](std::vector<Row> out) {
        if (rowless) out.clear();
        if (doubled && !out.empty()) out.push_back(out.back());
        return std::vector<Set>{errorSet(0, ""), rowsOf(out)};
    };
    // The same for one row given as names (in the order a Row keeps them) and values,
    // without building the Row.
    auto replyRow = [&](std::initializer_list<std::pair<const char*, std::string>> cells) {
        Set set;
        set.name = "rows";
        if (!rowless) {
            set.columns.reserve(cells.size());
            set.rows.emplace_back();
            set.rows[0].reserve(cells.size());
            for (const auto& c : cells) {
                set.columns.emplace_back(c.first, 'S');
                set.rows[0].push_back(c.second);
            }
            if (doubled) set.rows.push_back(set.rows[0]);
        }
        std::vector<Set> sets;
        sets.reserve(2);
        sets.push_back(errorSet(0, ""));
        sets.push_back(std::move(set));
        return sets;
    };
    if (noCode) return {errorSet(5, "error without code", false)};
    if (function == 10001) {
        if (refuseLogin || field(in, "operator_no") != settings.operatorNo || field(in, "password") != settings.password)
            return {errorSet(1001, "operator or password wrong")};
        ++logins;
        const std::string token = "TOKEN-" + std::to_string(nextToken++);
        tokens.insert(token);
        return reply({Row{{"user_token", token}, {"version_no", "V1"}}});
    }
    const std::string token = field(in, "user_token");
    if (!tokens.count(token)) return {errorSet(1002, "token invalid")};
    if (function == 10000) return reply({});
    if (function == 10002) {
        tokens.erase(token);
        return reply({});
    }
    if (function == 91001 || function == 91004) {
        const bool futures = function == 91004;
        Row out;
        if (refuseCode != 0) {
            out = {{"entrust_no", "0"}, {"entrust_fail_code", std::to_string(refuseCode)}, {"fail_cause", refuseCause},
                   {"risk_no", "7"}, {"risk_type", "1"}, {"risk_summary", refuseSummary}, {"risk_operation", "1"}};
            std::vector<Set> sets{errorSet(refuseCode, refuseCause), rowsOf({out})};
            if (!refuseSummary.empty()) {
                Set risk = rowsOf({Row{{"risk_summary", refuseSummary}}});
                risk.name = "risk";
                sets.push_back(risk);
            }
            refuseCode = 0;
            return sets;
        }
        Order o;
        o.market = field(in, "market_no");
        o.code = field(in, "stock_code");
        o.direction = field(in, "entrust_direction");
        const std::string amount = field(in, "entrust_amount");
        const double amountValue = std::atof(amount.c_str());
        o.amount = static_cast<int>(amountValue);
        // What a real gateway refuses before booking anything.
        const char* refusal = nullptr;
        if (o.market.empty()) refusal = "market_no is missing";
        else if (o.market.size() != 1 || o.market[0] == 0 || !std::strchr("123479", o.market[0]))
            refusal = "market_no is unknown";
        else if (o.code.empty()) refusal = "stock_code is missing";
        else if (o.direction.empty()) refusal = "entrust_direction is missing";
        else if (amount.empty()) refusal = "entrust_amount is missing";
        else if (!(amountValue > 0)) refusal = "entrust_amount is not positive";
        if (refusal) {
            out = {{"entrust_no", "0"}, {"entrust_fail_code", "4001"}, {"fail_cause", refusal}};
            return {errorSet(4001, refusal), rowsOf({out})};
        }
        o.entrustNo = ++nextEntrust;
        o.futures = futures;
        o.operatorNo = settings.operatorNo;
        o.reff = field(in, "third_reff");
        o.asset = field(in, "asset_no");
        o.combi = field(in, "combi_no");
        o.priceType = field(in, "price_type").empty() ? 0 : field(in, "price_type")[0];
        o.futuresDirection = field(in, "futures_direction").empty() ? 0 : field(in, "futures_direction")[0];
        o.price = std::atof(field(in, "entrust_price").c_str());
        const int no = o.entrustNo;
        const Order& kept = orders[no] = std::move(o);
        after.push_back([this, no] { pushOrder(no, "ab", true); }); // queued together: one write for both
        if (settings.autoFill) {
            const int half = kept.amount / 2;
            const double price = kept.price;
            if (half > 0) after.push_back([this, no, half, price] { doFill(no, half, price); });
            after.push_back([this, no, half, amount = kept.amount, price] { doFill(no, amount - half, price); });
        }
        const std::string entrustNo = std::to_string(no);
        if (!rowless && !doubled) {
            frame += acceptedEntryHead();
            const std::string* values[7] = {nullptr, nullptr, &entrustNo, nullptr, nullptr, &kept.market, &kept.code};
            const char* const fixed[7] = {"1", "0", nullptr, "0", "", nullptr, nullptr};
            for (int c = 0; c < 7; ++c) {
                const char* v = values[c] ? values[c]->c_str() : fixed[c];
                putText(frame, v, std::strlen(v)); // up to a NUL, as the packer takes it
            }
            framed = true;
            return {};
        }
        return replyRow({{"batch_no", "1"}, {"entrust_fail_code", "0"}, {"entrust_no", entrustNo},
                         {"extsystem_id", "0"}, {"fail_cause", ""}, {"market_no", kept.market}, {"stock_code", kept.code}});
    }
    if (function == 91101 || function == 91105) {
        const int no = intField(in, "entrust_no");
        auto it = orders.find(no);
        if (it == orders.end()) return reply({Row{{"entrust_no", std::to_string(no)}, {"success_flag", "2"},
                                                  {"fail_cause", "no such order"}}});
        Order& o = it->second;
        if (o.state == '5' || o.state == '7' || o.state == '8' || o.state == '9')
            return reply({Row{{"entrust_no", std::to_string(no)}, {"success_flag", "2"},
                              {"fail_cause", "order is final"}}});
        const int cancelNo = ++nextEntrust;
        after.push_back([this, no, cancelNo] { pushOrder(no, 'd', cancelNo, nullptr, true); });
        after.push_back([this, no, cancelNo] {
            {
                std::lock_guard<std::mutex> lock(mutex);
                Order& ord = orders[no];
                ord.cancelled = ord.amount - ord.dealt;
                ord.state = ord.dealt > 0 ? '8' : '9';
            }
            pushOrder(no, 'e', cancelNo, nullptr, true);
        });
        return reply({Row{{"entrust_no", std::to_string(no)}, {"market_no", o.market}, {"stock_code", o.code},
                          {"success_flag", "1"}, {"fail_cause", ""}}});
    }
    return queryAnswer(function, in);
}

std::vector<Set> UfxGateway::Impl::queryAnswer(int function, const Fields& in)
{
    auto ok = [](std::vector<Row> rows) { return std::vector<Set>{errorSet(0, ""), rowsOf(rows)}; };
    const bool futures = function == 34003 || function == 31003 || function == 32003;
    const std::string asset = futures ? settings.futuresAsset : settings.stockAsset;
    if (field(in, "asset_no") != asset) return {errorSet(2001, "asset_no unknown")};
    const std::string market = field(in, "market_no");
    const std::string code = field(in, "stock_code");
    const int wantNo = intField(in, "entrust_no");
    // Paging: rows after position_str, request_num at most.
    const std::string after = ignorePosStr ? std::string() : field(in, "position_str");
    const int limit = intField(in, "request_num") > 0 ? intField(in, "request_num") : 1000000;
    auto page = [&](const std::vector<Row>& all) {
        std::vector<Row> out;
        bool started = after.empty();
        for (const Row& r : all) {
            if (!started) {
                started = field(r, "position_str") == after;
                continue;
            }
            if (static_cast<int>(out.size()) >= limit) break;
            out.push_back(r);
        }
        return out;
    };
    switch (function) {
    case 35011:
        return ok({Row{{"business_date", "20261217"}, {"account_code", settings.accountCode}, {"asset_no", asset},
                       {"currency_code", "CNY"}, {"current_balance", fixedText(stockCash)}, {"begin_balance", "90"},
                       {"stock_asset", fixedText(stockHoldings)}, {"repo_asset", "10"}, {"other_asset", "1"}}});
    case 34003:
        return ok({Row{{"account_code", settings.accountCode}, {"asset_no", asset}, {"occupy_deposit_balance", "300"},
                       {"enable_deposit_balance", "700"}, {"futu_deposit_balance", "950"}}});
    case 31001:
    case 31003: {
        std::vector<Row> rows;
        for (const Row& r : positions[futures ? 1 : 0])
            if ((market.empty() || field(r, "market_no") == market) && (code.empty() || field(r, "stock_code") == code))
                rows.push_back(r);
        return ok(rows);
    }
    case 32001:
    case 32003: {
        std::vector<Row> rows;
        for (const auto& kv : orders) {
            const Order& o = kv.second;
            if (o.futures != futures || (wantNo && o.entrustNo != wantNo) || (!market.empty() && o.market != market) ||
                (!code.empty() && o.code != code))
                continue;
            Row r{{"entrust_date", std::to_string(o.date)}, {"entrust_time", std::to_string(o.time)},
                  {"entrust_no", std::to_string(o.entrustNo)}, {"third_reff", o.reff}, {"combi_no", o.combi},
                  {"market_no", o.market}, {"stock_code", o.code}, {"entrust_direction", o.direction},
                  {"entrust_price", std::to_string(o.price)}, {"entrust_amount", std::to_string(o.amount)},
                  {"entrust_state", std::string(1, o.state)}, {"deal_amount", std::to_string(o.dealt)},
                  {"withdraw_amount", std::to_string(o.cancelled)}, {"position_str", "P" + std::to_string(o.entrustNo)}};
            if (o.futuresDirection) r["futures_direction"] = std::string(1, o.futuresDirection);
            rows.push_back(r);
        }
        return ok(page(rows));
    }
    case 33001: {
        // Rows are built for the page only, and the page starts from the index of its
        // position_str: a query of 100,000 fills reads a dozen pages. The columns are those
        // rowsOf gives a fill row (in name order).
        std::size_t from = 0;
        if (!after.empty()) {
            auto at = fillAt.find(after);
            from = at == fillAt.end() ? fills.size() : at->second + 1;
        }
        Set page;
        page.name = "rows";
        for (const char* c : {"deal_amount", "deal_date", "deal_no", "deal_price", "deal_time", "entrust_direction",
                              "entrust_no", "market_no", "position_str", "stock_code", "third_reff"})
            page.columns.emplace_back(c, 'S');
        int count = 0;
        for (std::size_t i = from; i < fills.size(); ++i) {
            Fill& f = fills[i];
            const Order& o = f.order ? *f.order : orders[f.entrustNo];
            if (o.futures || (wantNo && f.entrustNo != wantNo) || (!market.empty() && o.market != market) ||
                (!code.empty() && o.code != code))
                continue;
            if (count >= limit) break;
            ++count;
            if (f.packedRow.empty()) packFillRow(f, o); // made once: a later page or query copies it
            page.packedValues += f.packedRow;
            page.packedCount += 11;
        }
        if (count == 0) page.columns.clear();
        std::vector<Set> sets;
        sets.reserve(2);
        sets.push_back(errorSet(0, ""));
        sets.push_back(std::move(page)); // 9,000 rows: moved, not copied
        return sets;
    }
    default: return {errorSet(404, "function not served")};
    }
}

UfxGateway::Impl::Push UfxGateway::Impl::pushOf(const Order& o, char msgtype, int cancelEntrustNo, const Fill* fill) const
{
    PushRow row;
    row.putChar(kMsgtype, msgtype);
    row.put(kOperatorNo, o.operatorNo);
    row.putInt(kBusinessDate, o.date);
    row.putInt(kBusinessTime, o.time);
    row.put(kBatchNo, "1");
    row.putInt(kEntrustNo, cancelEntrustNo ? cancelEntrustNo : o.entrustNo);
    if (cancelEntrustNo) row.putInt(kCancelEntrustNo, o.entrustNo);
    else row.put(kCancelEntrustNo, "0");
    row.put(kAccountCode, settings.accountCode);
    row.put(kCombiNo, o.combi);
    row.put(kMarketNo, o.market);
    row.put(kStockCode, o.code);
    row.put(kEntrustDirection, o.direction);
    row.put(kEntrustPrice, o.entrustPriceText());
    row.putInt(kEntrustAmount, o.amount);
    row.putInt(kCancelAmount, o.cancelled);
    row.putChar(kEntrustState, o.state);
    row.put(kThirdReff, o.reff);
    row.putInt(kTotalDealAmount, o.dealt);
    if (o.futuresDirection) row.putChar(kFuturesDirection, o.futuresDirection);
    if (o.priceType) row.putChar(kPriceType, o.priceType);
    if (fill) {
        row.put(kDealNo, fill->dealNo);
        row.putInt(kDealAmount, fill->amount);
        row.putFixed(kDealPrice, fill->price, 0);
        row.putInt(kDealDate, o.date);
        row.put(kDealTime, "93001");
        row.putFixed(kDealBalance, fill->amount * fill->price, 1);
    }
    std::string packed = packOneRow(row);
    return Push{o.operatorNo, o.market, std::move(packed)};
}

void UfxGateway::Impl::pushOrder(int entrustNo, char msgtype, int cancelEntrustNo, const Fill* fill, bool now)
{
    Push message;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = orders.find(entrustNo);
        if (it == orders.end()) return;
        // For 'd' and 'e' the cancel's own number leads: entrust_no carries it, cancel_entrust_no the order's.
        message = pushOf(it->second, msgtype, cancelEntrustNo, fill);
    }
    push(&message, 1, now);
}

void UfxGateway::Impl::pushOrder(int entrustNo, const char* msgtypes, bool now)
{
    std::vector<Push> messages;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = orders.find(entrustNo);
        if (it == orders.end()) return;
        for (const char* t = msgtypes; *t; ++t) messages.push_back(pushOf(it->second, *t, 0, nullptr));
    }
    push(messages.data(), messages.size(), now);
}

void UfxGateway::Impl::push(Push* messages, std::size_t count, bool now)
{
    {
        // Room in the queue first (a client that stops reading holds the writer up), never
        // waited for without limit.
        std::unique_lock<std::mutex> lock(pushMutex);
        pushCv.wait_for(lock, std::chrono::seconds(30), [this] { return outgoing.size() < kMaxQueued || writerStop; });
        if (writerStop) return;
    }
    std::vector<Outgoing> batch;
    uint64_t upTo = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (hold) return;
        bool any = false;
        std::lock_guard<std::mutex> queue(pushMutex);
        for (std::size_t m = 0; m < count; ++m) {
            Push& message = messages[m];
            std::shared_ptr<const std::string> packed;
            for (auto& l : links)
                for (auto& s : l->subs)
                    if ((s.operatorNo.empty() || s.operatorNo == message.operatorNo) &&
                        (s.markets.empty() || s.markets.count(message.market))) {
                        if (!packed) packed = std::make_shared<const std::string>(std::move(message.packed));
                        outgoing.push_back(Outgoing{l, s.index, packed, twice});
                        ++queued;
                        any = true;
                    }
        }
        if (!any) return;
        if (now && t_queueOnly) {
            t_queued = true;
            if (outgoing.size() >= 1024 && writerWaiting) { // a long queue is not left to one thread
                writerWaiting = false;
                writerCv.notify_one();
            }
            return;
        }
        if (!now || writing) {
            if (writerWaiting) { // one wake-up for a burst: the writer takes what queued meanwhile
                writerWaiting = false;
                writerCv.notify_one();
            }
            return;
        }
        // No one is writing: this thread writes the queue (its own pushes and any before them).
        writing = true;
        batch.swap(outgoing);
        upTo = queued;
    }
    writeTaken(batch, upTo);
}

void UfxGateway::Impl::writeBatch(std::vector<Outgoing>& batch, std::vector<Link*>& targets, std::string& out)
{
    // Each link's frames in queue order, in one buffer: head, kind, subscription index, row.
    targets.clear();
    for (const Outgoing& o : batch)
        if (std::find(targets.begin(), targets.end(), o.link.get()) == targets.end()) targets.push_back(o.link.get());
    for (Link* link : targets) {
        out.clear();
        for (const Outgoing& o : batch) {
            if (o.link.get() != link) continue;
            for (int copies = o.doubled ? 2 : 1; copies > 0; --copies) {
                putU32(out, static_cast<uint32_t>(5 + o.packed->size()));
                out.push_back('P');
                putU32(out, static_cast<uint32_t>(o.index));
                out += *o.packed;
            }
        }
        sendFramed(*link, out);
    }
}

void UfxGateway::Impl::writeTaken(std::vector<Outgoing>& batch, uint64_t upTo)
{
    std::vector<Link*> targets;
    std::string out;
    writeBatch(batch, targets, out);
    batch.clear();
    std::lock_guard<std::mutex> queue(pushMutex);
    writing = false;
    written = std::max(written, upTo);
    pushCv.notify_all(); // room again, and pushes written
    if (!outgoing.empty() && writerWaiting) { // queued meanwhile: the writer's
        writerWaiting = false;
        writerCv.notify_one();
    }
}

void UfxGateway::Impl::writeQueued()
{
    std::vector<Outgoing> batch;
    uint64_t upTo = 0;
    {
        std::lock_guard<std::mutex> queue(pushMutex);
        if (writing || outgoing.empty()) return; // the one writing takes them
        writing = true;
        batch.swap(outgoing);
        upTo = queued;
    }
    writeTaken(batch, upTo);
}

void UfxGateway::Impl::writeLoop()
{
    std::vector<Outgoing> batch;
    std::vector<Link*> targets;
    std::string out;
    for (;;) {
        uint64_t upTo = 0;
        {
            std::unique_lock<std::mutex> lock(pushMutex);
            while (!writerStop && (outgoing.empty() || writing)) {
                writerWaiting = true;
                writerCv.wait(lock);
            }
            writerWaiting = false;
            if (writerStop) {
                written = queued;
                pushCv.notify_all();
                return;
            }
            writing = true;
            batch.swap(outgoing);
            upTo = queued;
            pushCv.notify_all(); // room again
        }
        writeBatch(batch, targets, out);
        batch.clear();
        std::lock_guard<std::mutex> lock(pushMutex);
        writing = false;
        written = std::max(written, upTo);
        pushCv.notify_all();
    }
}

void UfxGateway::Impl::flushPushes()
{
    std::unique_lock<std::mutex> lock(pushMutex);
    const uint64_t target = queued;
    if (!writing && !outgoing.empty() && writerWaiting) { // held by a request thread: not waited for
        writerWaiting = false;
        writerCv.notify_one();
    }
    pushCv.wait_for(lock, std::chrono::seconds(30), [&] { return written >= target || writerStop; });
}

uint16_t UfxGateway::requestPort() const { return m_impl->ports[0]; }
uint16_t UfxGateway::pushPort() const { return m_impl->ports[1]; }

std::string UfxGateway::tradeAddrs() const
{
    return "tcp://127.0.0.1:" + std::to_string(requestPort()) + ";tcp://127.0.0.1:" + std::to_string(pushPort());
}

std::vector<UfxGateway::Request> UfxGateway::requests(int function) const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    std::vector<Request> out;
    for (const auto& r : m_impl->requests) {
        if (function != 0 && r.function != function) continue;
        if (r.function == -1) {
            out.push_back(Request{r.function, r.fields});
            continue;
        }
        const auto rows = unpackRows(r.packed, 0);
        out.push_back(Request{r.function, rows.empty() ? Row{} : rows[0]});
    }
    return out;
}

void UfxGateway::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->requests.clear();
}

int UfxGateway::loginCount() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->logins;
}

int UfxGateway::subscriptions() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    int n = 0;
    for (auto& l : m_impl->links) n += static_cast<int>(l->subs.size());
    return n;
}

int UfxGateway::requestConnections() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    int n = 0;
    for (auto& l : m_impl->links) n += l->push ? 0 : 1;
    return n;
}

int UfxGateway::lastEntrustNo() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->orders.empty() ? 0 : m_impl->orders.rbegin()->first;
}

bool UfxGateway::fill(int entrustNo, int qty, double price) { return m_impl->doFill(entrustNo, qty, price); }

bool UfxGateway::Impl::doFill(int entrustNo, int qty, double price)
{
    Fill f;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = orders.find(entrustNo);
        if (it == orders.end() || qty <= 0 || it->second.dealt + qty > it->second.amount) return false;
        Order& o = it->second;
        o.dealt += qty;
        o.state = o.dealt == o.amount ? '7' : '6';
        f = Fill{"D" + std::to_string(++nextDeal), entrustNo, qty, price, nullptr, {}};
        addFill(f);
        applyFill(o, qty, price);
    }
    pushOrder(entrustNo, 'g', 0, &f);
    return true;
}

// Stock: a buy adds to the holding (sellable from the next day, so enable_amount stays and
// today_buy_amount grows) at the mean cost; a sell takes from both. Futures: an opening
// order adds to the long (buy) or short (sell) side, position_flag '1' or '2', closable at
// once; a closing order takes from the other side. Other directions leave positions as
// they are. Under the mutex.
void UfxGateway::Impl::applyFill(const Order& o, int qty, double price)
{
    const bool buy = o.direction == "1";
    if (!buy && o.direction != "2") return;
    bool adds = buy;
    std::string flag;
    if (o.futures) {
        if (o.futuresDirection != '1' && o.futuresDirection != '2') return;
        adds = o.futuresDirection == '1';
        flag = (buy == adds) ? "1" : "2";
    }
    std::vector<Row>& rows = positions[o.futures ? 1 : 0];
    auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& r) {
        return field(r, "market_no") == o.market && field(r, "stock_code") == o.code &&
               (!o.futures || field(r, "position_flag") == flag);
    });
    if (it == rows.end()) {
        if (!adds) return; // nothing held to take from
        Row r{{"market_no", o.market}, {"stock_code", o.code}, {"current_amount", "0"}, {"enable_amount", "0"},
              {"current_cost", std::to_string(0.0)}, {"current_cost_price", std::to_string(0.0)}};
        if (o.futures) r["position_flag"] = flag;
        rows.push_back(r);
        it = rows.end() - 1;
    }
    Row& r = *it;
    const int current = intField(r, "current_amount");
    const int enable = intField(r, "enable_amount");
    auto add = [&r](const char* name, int by) { r[name] = std::to_string(std::max(0, intField(r, name) + by)); };
    if (!o.futures) {
        // A buy pays for the shares, a sell is paid for what it sells; the holdings keep their cost.
        const int moved = adds ? qty : std::min(qty, current);
        const double atCost = adds ? price * moved : std::atof(field(r, "current_cost_price").c_str()) * moved;
        stockCash += adds ? -price * moved : price * moved;
        stockHoldings = std::max(0.0, stockHoldings + (adds ? atCost : -atCost));
    }
    if (adds) {
        const double cost = std::atof(field(r, "current_cost").c_str()) + price * qty;
        r["current_cost"] = std::to_string(cost);
        r["current_cost_price"] = std::to_string(cost / (current + qty));
        r["current_amount"] = std::to_string(current + qty);
        if (o.futures) r["enable_amount"] = std::to_string(enable + qty);
        else add("today_buy_amount", qty);
    } else {
        // What is left keeps its mean cost.
        const int left = std::max(0, current - qty);
        r["current_cost"] = std::to_string(std::atof(field(r, "current_cost_price").c_str()) * left);
        r["current_amount"] = std::to_string(left);
        r["enable_amount"] = std::to_string(std::max(0, enable - qty));
        if (!o.futures) add("today_sell_amount", qty);
    }
}

bool UfxGateway::reject(int entrustNo, const std::string&)
{
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        auto it = m_impl->orders.find(entrustNo);
        if (it == m_impl->orders.end()) return false;
        it->second.state = '5';
    }
    m_impl->pushOrder(entrustNo, 'c');
    return true;
}

void UfxGateway::addPosition(bool futures, const std::string& market, const std::string& code, int qty, double cost)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->positions[futures ? 1 : 0].push_back(Row{{"market_no", market}, {"stock_code", code},
        {"current_amount", std::to_string(qty)}, {"enable_amount", std::to_string(qty)},
        {"current_cost", std::to_string(cost * qty)}, {"current_cost_price", std::to_string(cost)}});
    if (!futures) m_impl->stockHoldings += cost * qty;
}

void UfxGateway::addOrders(bool futures, int n)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    for (int i = 0; i < n; ++i) {
        Order o;
        o.entrustNo = ++m_impl->nextEntrust;
        o.futures = futures;
        o.operatorNo = m_impl->settings.operatorNo;
        o.reff = "Q" + std::to_string(o.entrustNo);
        o.market = futures ? "7" : "1";
        o.code = futures ? "IF2612" : "600000";
        o.direction = "1";
        o.price = 10;
        o.amount = 100;
        m_impl->orders[o.entrustNo] = o;
    }
}

void UfxGateway::addTrades(int n)
{
    addOrders(false, 0);
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    for (int i = 0; i < n; ++i) {
        Order o;
        o.entrustNo = ++m_impl->nextEntrust;
        o.reff = "T" + std::to_string(o.entrustNo);
        o.market = "1";
        o.code = "600000";
        o.direction = "1";
        o.amount = 100;
        o.dealt = 100;
        o.state = '7';
        m_impl->orders[o.entrustNo] = o;
        m_impl->addFill(Fill{"D" + std::to_string(++m_impl->nextDeal), o.entrustNo, 100, 10, nullptr, {}});
        packFillRow(m_impl->fills.back(), *m_impl->fills.back().order); // the book's fills are for queries
    }
}

void UfxGateway::refuseLogins(bool refuse) { std::lock_guard<std::mutex> l(m_impl->mutex); m_impl->refuseLogin = refuse; }
void UfxGateway::refuseNextOrder(int failCode, const std::string& cause, const std::string& riskSummary)
{
    std::lock_guard<std::mutex> l(m_impl->mutex);
    m_impl->refuseCode = failCode;
    m_impl->refuseCause = cause;
    m_impl->refuseSummary = riskSummary;
}
void UfxGateway::delayAnswer(int function, int ms) { std::lock_guard<std::mutex> l(m_impl->mutex); m_impl->delays[function] = ms; }
void UfxGateway::answerWithALyingLength(int function) { std::lock_guard<std::mutex> l(m_impl->mutex); m_impl->lyingLength.insert(function); }
void UfxGateway::neverAnswer(int function) { std::lock_guard<std::mutex> l(m_impl->mutex); m_impl->never.insert(function); }
void UfxGateway::answerWithoutRow(int function) { std::lock_guard<std::mutex> l(m_impl->mutex); m_impl->noRow.insert(function); }
void UfxGateway::answerWithTwoRows(int function) { std::lock_guard<std::mutex> l(m_impl->mutex); m_impl->twoRows.insert(function); }
void UfxGateway::answerCode1WithoutErrorCode(int function) { std::lock_guard<std::mutex> l(m_impl->mutex); m_impl->code1NoCode.insert(function); }
void UfxGateway::answerRaw(int function, const std::string& bytes) { std::lock_guard<std::mutex> l(m_impl->mutex); m_impl->raw[function] = bytes; }
void UfxGateway::closeLinkOnRequest(int function) { std::lock_guard<std::mutex> l(m_impl->mutex); m_impl->closeOn.insert(function); }
void UfxGateway::closeLinkAfterBooking(int function) { std::lock_guard<std::mutex> l(m_impl->mutex); m_impl->closeAfter.insert(function); }
void UfxGateway::ignorePositionStr(bool ignore) { std::lock_guard<std::mutex> l(m_impl->mutex); m_impl->ignorePosStr = ignore; }
void UfxGateway::pushBeforeAnswer(bool on) { std::lock_guard<std::mutex> l(m_impl->mutex); m_impl->pushFirst = on; }
void UfxGateway::pushTwice(bool on) { std::lock_guard<std::mutex> l(m_impl->mutex); m_impl->twice = on; }
void UfxGateway::holdPushes(bool hold) { std::lock_guard<std::mutex> l(m_impl->mutex); m_impl->hold = hold; }

void UfxGateway::pushUnknownOrder(const std::string& thirdReff)
{
    Order o;
    o.entrustNo = 999999;
    o.operatorNo = m_impl->settings.operatorNo;
    o.reff = thirdReff;
    o.market = "1";
    o.code = "600000";
    o.amount = 100;
    Impl::Push message;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        message = m_impl->pushOf(o, 'b', 0, nullptr);
    }
    m_impl->push(message);
}

void UfxGateway::closeRequestLinks()
{
    m_impl->flushPushes();
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    for (auto& l : m_impl->links)
        if (!l->push) ::shutdown(l->fd, SHUT_RDWR);
}

void UfxGateway::closePushLinks()
{
    m_impl->flushPushes(); // what was pushed before goes out before the close, as it did when sent at once
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    for (auto& l : m_impl->links)
        if (l->push) ::shutdown(l->fd, SHUT_RDWR);
}

} // namespace Testing
} // namespace QV
