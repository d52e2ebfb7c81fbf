#pragma once

#include <QV/Testing/ServerClock.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace QV {
namespace Testing {

class DayDeals;

// A loopback quote server for the terminal's quote client: frames of a varint32 length and a
// serialized ResMsgStock. It checks each client's authentication against its key, answers
// heartbeats, keeps each client's subscriptions, answers snapshot, book, time-share, K-line
// and deal subscriptions with realistic data for its instruments, pushes every kind a client
// holds at a rate per kind, and can drop the link, fall silent or send a cut, oversized or
// unparsable frame. Listens on 127.0.0.1 and an ephemeral port unless told.
//
// Market data: each instrument's day follows a path worked out from the instrument, the date
// and the server clock alone (the one the web's history of today shows), whether or not a
// client watches it; the trades of pushes walk a few ticks around the path's price of now, so
// prices, volumes and deal numbers move and high >= last >= low always holds.
// Time stamps and trading phases come from the server clock (the market's local time);
// time stamps of an instrument never go back. Book depth: 10 levels Hong Kong, 5 mainland,
// 1 US. Deals: a push carries the newest trade (ticks for Hong Kong and US; for the mainland
// exchanges in lots, as the terminal's minute-deal list reads them), a subscription's answer
// the last five; K-line pushes carry the current minute's bar. A timed push is a trade event:
// the instrument it carries trades once (between its trades its price stands, the path's moves
// coming with the next one) and the client gets every view it holds of it in one write, the
// book and the newest deal before the header, then the time-share point, the minute bar and
// the lists that carry it (a watch list's short rows and positions as the traded rows alone),
// so no view of an instrument stands at another trade than the others. An instrument trades on
// its slowest view: the first list that carries it (on every second push of the list where its
// single views are pushed half as often), else its single kind pushed least often for it; the
// other kinds' turns on it give way, so no kind goes beyond its rate. A row of a market or
// block list, of an index's members or of a watch list trades at most once a second: those
// lists take a row only with a new time stamp, of whole seconds. A pushed snapshot
// carries the first level of the book last sent to its client, and every other snapshot push
// goes to a client's headers. Events are per client: a trade made for one client reaches
// another's views of the instrument with that client's next push of them. Status codes (basitimestatus; list rows read them as numbers):
//   "1" pre-open auction, "2" continuous trading, "3" halted, "4" delisted, "5" closed,
//   "6" lunch break, "8" US pre-market, "9" US after hours;
// basiext: "-1" US pre-market, "1" US after hours, "0" otherwise.
//
// Safety: pushes never wait on a client; a client whose unsent data passes a bound is
// dropped and counted. Every method is safe from any thread; stop() ends every thread.
class QuoteServer {
public:
    struct Instrument {
        std::string exchange; // the web word: "HKEX", "SESH", "SESZ", "NASDAQ", "NYSE"
        std::string code;
        double preClose = 0.0;
    };

    // What a client holds and gets pushed: single-instrument kinds and the list messages
    // (positions 13, sorted lists 20, components 22, watch-list rows 23).
    enum class PushKind { Snapshot, Book, TimeShare, Deals, KLine, PositionList, SortedList, ComponentList, WatchList };
    static constexpr int kPushKinds = 9;
    enum class Status { Normal, Halted, Delisted };

    // `held`: the port is bound and queues clients, but none is taken in before acceptClients(),
    // so a host that starts other peers first lets no client log in before they serve.
    explicit QuoteServer(std::uint16_t port = 0, bool held = false);
    ~QuoteServer();
    QuoteServer(const QuoteServer&) = delete;
    QuoteServer& operator=(const QuoteServer&) = delete;

    // Takes in the clients queued meanwhile and those that come later; once is enough.
    void acceptClients();

    int port() const;
    // "tcp://127.0.0.1:<port>"
    std::string address() const;
    // The second loopback address the server also takes clients on, at the same port (a
    // backup line that really is another line).
    static constexpr const char* kBackupAddress = "127.0.0.2";

    // The key code a client must present; "test-key" by default.
    void setAcceptedKey(const std::string& keyCode);
    // Answers heartbeats (default) or not.
    void setAnswerHeartbeats(bool answer);
    // Answers authentications (default) or leaves them unanswered, heartbeats still answered.
    void setAnswerAuthentication(bool answer);
    // Reads but answers and pushes nothing while set.
    void setSilent(bool silent);

    // A few hundred instruments over HKEX, SSE, SZSE, NASDAQ and NYSE.
    const std::vector<Instrument>& instruments() const;

    // Closes every connection and joins the server's thread (within a second whatever is
    // flowing); afterwards every method returns at once. The destructor stops it too.
    void stop();

    // The clock of every time stamp and trading phase (default: the wall clock).
    void setClock(std::shared_ptr<const ServerClock> clock);
    // Halts or delists an instrument ("EXCHANGE" as the web writes it, code), or makes it
    // normal again; its prices stand still meanwhile.
    void setStatus(const std::string& exchange, const std::string& code, Status status);
    // Withholds every snapshot message (answers and pushes) of an instrument while set, as for
    // an underlying whose quote is late; lists still carry it.
    void holdSnapshots(const std::string& exchange, const std::string& code, bool held);
    // The deals the tape's own few are numbered after (default 0), which it answers with only
    // before the day's first deal; once the day trades, its deals carry the day's numbers.
    void setDealsBefore(const std::string& exchange, const std::string& code, std::int64_t count);
    // The day's deals as the tape numbers them, its pushed trades among the path's; the web
    // service's list of today reads them (the backend hands them over), so both peers show
    // one run of deals under one numbering.
    std::shared_ptr<DayDeals> dayDeals() const;
    // Today's hours as the web's calendar gives them: every market's exchange hours (default),
    // or one session round the clock (00:01 to 23:59); the day's path runs in those hours.
    void setOpenAllDay(bool open);

    // Pushes of a kind to each client holding it, at most this many per second per client,
    // spread round-robin over what it holds (a list kind: over its lists of that kind), each a
    // trade event of what it carries (see above: an instrument paced by another view gives its
    // turns of this kind way); 0 stops: no push of the kind follows the return. The rate is
    // kept on average even when the timer runs late.
    void setPushRate(PushKind kind, int perSecond);
    // Snapshot pushes (as setPushRate(PushKind::Snapshot, ...)).
    void setPushRate(int perSecond);
    // One snapshot push per subscribed instrument now; the pushes carry a running sequence
    // number in basinumTrades so a test can check order and loss.
    void pushSnapshotsNow();
    // The bound on a client's unsent bytes (default 8 MiB): a client that falls further behind
    // is dropped.
    void setMaxUnsentBytes(std::size_t bytes);
    // Clients dropped for falling behind.
    std::int64_t slowClientsDropped() const;
    // Frames to every client.
    void sendFrame(const std::string& frame);
    void sendEnvelope(int type, const std::string& content);
    // Closes every client connection.
    void dropClients();
    // A server command (message type 10) to every client: "2"/"4" rights changed, "3" watch
    // list changed, "5"/"6"/"7" market initialised (mainland, Hong Kong, US), "8" refresh.
    void sendServerCommand(const std::string& command);

    // An instrument's figures as a snapshot at this instant shows them (on its path, not
    // advanced by a trade), for a peer that ranks or lists instruments by them (the web
    // services' sorted lists, the index bar).
    struct Figures {
        double preClose = 0, open = 0, high = 0, low = 0, last = 0, bid = 0, ask = 0;
        double bidQty = 0, askQty = 0, volume = 0, turnover = 0;
        // The volume's active buys and active sells, adding up to it.
        double buyVolume = 0, sellVolume = 0;
    };
    // Keyed "EXCHANGE:code" (the web word), of the keys in `only` (empty: every instrument);
    // empty once stopped.
    std::map<std::string, Figures> figures(const std::set<std::string>& only = {});
    // An instrument's book at this instant as its book message shows it (not advanced by a
    // trade), with the day's limit prices the snapshot carries and whether it trades now, for
    // a peer whose orders meet that book (the order server).
    struct Depth {
        struct Level {
            double price = 0;
            std::int64_t quantity = 0;
        };
        std::vector<Level> bids, asks; // best first; both empty when it takes no orders
        double last = 0;
        double limitUp = 0, limitDown = 0; // both 0 where the exchange sets none
        bool trading = false;              // its market's phase trades and it is not halted
    };
    // Keyed "EXCHANGE:code", of the keys asked that it quotes; empty once stopped.
    std::map<std::string, Depth> depths(const std::set<std::string>& keys);

    // What it has seen.
    int acceptedConnections() const;
    int authentications(bool accepted) const;
    int heartbeatsReceived() const;
    // Received type-3 requests, each as its serialized TPReqMarketMsg, in arrival order.
    std::vector<std::string> requests() const;
    // Instruments of live snapshot subscriptions, as "EXCHANGE:code", over every client.
    std::vector<std::string> snapshotSubscriptions() const;
    // Per live client: the instruments ("EXCHANGE:code") it holds, by request kind ("4"
    // snapshot, "5" time-share, "6" book, "7" deals, "8" K-line) and by list ("L" followed by
    // the list type); kinds with nothing held are left out.
    using Held = std::map<std::string, std::set<std::string>>;
    std::vector<Held> held() const;
    // Every client gets one push of every kind it holds now: the subscription answers again
    // (snapshot, book, time-share, deals, K-line) and each held list as its list message.
    void pushHeldNow();
    // The first bytes of every connection, for checking what a client sends first.
    std::vector<std::string> firstFrames() const;
    // Snapshot pushes (timed and pushSnapshotsNow), and timed pushes of a kind.
    std::int64_t pushesSent() const;
    std::int64_t pushesSent(PushKind kind) const;

    bool waitFor(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // Frame building for tests: the length prefix and the envelope.
    static std::string frame(int type, const std::string& content);

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

} // namespace Testing
} // namespace QV
