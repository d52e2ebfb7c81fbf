// The terminal's local backend: every peer on 127.0.0.1 with the demo data, until stopped.
// "qvbackend --help" lists the options. Prints (and writes to --out FILE) the configuration
// server, the authority to trust, the server clock and the demo accounts.
#include <QV/Testing/Backend.h>

#include <QV/Base/Common/ProgramLocale.h>
#include <QV/Base/Common/WallClock.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <signal.h>

namespace {

using QV::Testing::Backend;
using QV::Testing::ServerClock;

struct OptionHelp {
    const char* name;
    const char* value;
    const char* defaultText;
    const char* meaning;
};

// Every option, as --help lists it.
const std::vector<OptionHelp>& optionHelp()
{
    static const std::vector<OptionHelp> list = {
        {"--help", "", "", "this list"},
        {"--out", "FILE", "none", "also write the printed summary to FILE (whole, by renaming)"},
        {"--state", "DIR", "none (nothing kept)",
         "state folder: the test authority (kept across restarts, so a running terminal trusting it "
         "goes on working), the day's pushed deals (a restarted backend numbers its deals on after them), "
         "how far the order numbers went (a restarted backend never gives an order or fill number twice) "
         "and the crash-report log"},
        {"--https-port", "N", "0 (a free port)", "web services, configuration and instrument files (HTTPS)"},
        {"--http-port", "N", "0 (a free port)", "web services' plain server (the area list)"},
        {"--quote-port", "N", "0 (a free port)", "quote server"},
        {"--oms-port", "N", "0 (a free port)", "order system"},
        {"--trading-day", "YYYYMMDD", "the server clock's mainland date, moving on at midnight", "trading day of the instrument files"},
        {"--market-open", "", "off", "every market trades all day (continuous where no --phase is given)"},
        {"--clock", "TIME", "the wall clock (the moment QV_CLOCK names at the start, when set)",
         "server clock's start: ISO-8601 (2026-12-18T09:31:00+08:00; no zone: UTC) or milliseconds since the "
         "epoch; it runs on from there"},
        {"--freeze-clock", "", "off (the clock runs)",
         "the server clock stands still, and with it the market: every answer (the quote server's figures, "
         "snapshots and books, the web's history, time-share and day bars, the order system's prices) is of one "
         "moment; with --rate all=0 as well, a still market"},
        {"--phase", "MARKET=PHASE", "by the clock",
         "force a market's phase; markets mainland, hk, us; phases closed, preopen, continuous, lunch, pre, after "
         "(repeatable)"},
        {"--rate", "KIND=N", "snapshots=10, the other kinds 0",
         "timed pushes per second, 0 to 1000; kinds snapshots, books, deals, bars, timeshare, lists, orders, "
         "all (repeatable). A quote push is a trade event: the instrument it carries trades once and every view "
         "the terminal holds of it (header, book, newest deal, time-share point, minute bar, the lists that carry "
         "it) goes out with it at once, so an instrument trades at the pace of its slowest view (a list that "
         "carries it, else the kind pushed least often for it; a market list's, index members' or watch list's row at "
         "most once a second) and no kind goes beyond its rate; orders: new orders, fills, changes and cancels of the backend's own orders only (the "
         "seeded day's and the pushed ones, never those the user entered), filled at their limit, a cash "
         "account's sells never beyond its holding nor its buys beyond its cash. all=0 stops every push, so a "
         "page keeps what it was last sent; the market still moves on with the clock, every source's answer "
         "being the clock's moment (a fresh query, a history page and the order system's prices agree with each "
         "other, not with what a page was sent earlier): only --freeze-clock holds the prices still"},
        {"--no-user-fills", "", "off (the user's orders fill)",
         "the user's orders wait: they never fill against the quote server's books (for tests that need orders to "
         "wait); orders the exchange or the broker refuses are refused still. Without it a marketable order fills "
         "at once at the book's prices up to the quantity there, the rest working, and a working order fills once "
         "the market reaches its limit, while its market trades"},
        {"--orders", "N", "1000", "orders of each trading account's seeded day, 0 to 5000"},
        {"--deals", "N", "1000", "deals of each trading account's seeded day, 0 to 8000"},
        {"--fault", "KIND=VALUE", "none",
         "hold=PATH:MS web answers to PATH held MS ms (0 to 600000); error=PATH:ID web answers to PATH carry "
         "error ID; oms-error=MSG:ID order-system answers to request MSG (decimal or 0x hexadecimal: order "
         "entry 0x100004, change 0x100006, cancel 0x100008) carry error ID; logout=MS a forced-logout push MS ms "
         "after a trade login (repeatable)"},
    };
    return list;
}

std::string helpText()
{
    std::string out = "usage: qvbackend [options]\n"
                      "The terminal's whole backend on 127.0.0.1 until SIGINT or SIGTERM.\n";
    for (const OptionHelp& o : optionHelp()) {
        std::string left = std::string("  ") + o.name + (*o.value ? std::string(" ") + o.value : std::string());
        if (left.size() < 28) left.resize(28, ' ');
        out += left + " " + o.meaning;
        if (*o.defaultText) out += std::string(" [default: ") + o.defaultText + "]";
        out += "\n";
    }
    return out;
}

int usage(const std::string& why)
{
    std::fprintf(stderr, "qvbackend: %s\n%s", why.c_str(), helpText().c_str());
    return 2;
}

// A whole decimal number within [low, high].
bool number(const std::string& text, long long low, long long high, long long& out)
{
    if (text.empty() || text.size() > 19) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno || *end || v < low || v > high || !(text[0] == '-' || (text[0] >= '0' && text[0] <= '9'))) return false;
    out = v;
    return true;
}

bool portValue(const std::string& text, std::uint16_t& out)
{
    long long v = 0;
    if (!number(text, 0, 65535, v)) return false;
    out = static_cast<std::uint16_t>(v);
    return true;
}

bool intValue(const std::string& text, long long low, long long high, int& out)
{
    long long v = 0;
    if (!number(text, low, high, v)) return false;
    out = static_cast<int>(v);
    return true;
}

// The forms of QV_CLOCK: ISO-8601 (no zone: UTC) or milliseconds since the epoch.
bool clockValue(const std::string& text, std::int64_t& out)
{
    return QV::Base::Common::WallClock::parseMoment(text, out);
}

// A request's message id: decimal, or hexadecimal after "0x" (as the protocol's tables write them).
bool messageIdValue(const std::string& text, int& out)
{
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        if (text.size() > 10) return false;
        long long v = 0;
        for (size_t i = 2; i < text.size(); ++i) {
            const char c = text[i];
            const int d = c >= '0' && c <= '9' ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0) return false;
            v = v * 16 + d;
        }
        if (v < 1 || v > 2147483647LL) return false;
        out = static_cast<int>(v);
        return true;
    }
    return intValue(text, 1, 2147483647LL, out);
}

bool splitAt(const std::string& text, char sep, std::string& left, std::string& right, bool last = false)
{
    const size_t at = last ? text.rfind(sep) : text.find(sep);
    if (at == std::string::npos) return false;
    left = text.substr(0, at);
    right = text.substr(at + 1);
    return true;
}

bool phaseValue(const std::string& text, Backend::Options& o)
{
    std::string market, phase;
    ServerClock::Market m;
    ServerClock::Phase p;
    if (!splitAt(text, '=', market, phase) || !ServerClock::marketByName(market, m) || !ServerClock::phaseByName(phase, p))
        return false;
    o.phases[m] = p;
    return true;
}

bool rateValue(const std::string& text, Backend::Options& o)
{
    std::string kind, value;
    int rate = 0;
    if (!splitAt(text, '=', kind, value) || !intValue(value, 0, 1000, rate)) return false;
    Backend::PushRates& r = o.rates;
    if (kind == "all") {
        r.snapshots = r.books = r.deals = r.bars = r.timeShare = r.lists = r.orders = rate;
        return true;
    }
    int* const target = kind == "snapshots" ? &r.snapshots
                        : kind == "books"   ? &r.books
                        : kind == "deals"   ? &r.deals
                        : kind == "bars"    ? &r.bars
                        : kind == "timeshare" ? &r.timeShare
                        : kind == "lists"   ? &r.lists
                        : kind == "orders"  ? &r.orders
                                            : nullptr;
    if (!target) return false;
    *target = rate;
    return true;
}

bool faultValue(const std::string& text, Backend::Options& o)
{
    std::string kind, value, left, right;
    if (!splitAt(text, '=', kind, value)) return false;
    if (kind == "logout") return intValue(value, 0, 86400000, o.forcedLogoutAfterMs);
    if (!splitAt(value, ':', left, right, true) || left.empty()) return false;
    if (kind == "hold") {
        Backend::HeldAnswer h{left, 0};
        if (left[0] != '/' || !intValue(right, 0, 600000, h.ms)) return false;
        o.heldAnswers.push_back(h);
        return true;
    }
    Backend::ErrorAnswer e{left, 0};
    if (!intValue(right, -2147483647LL, 2147483647LL, e.errorId) || e.errorId == 0) return false;
    if (kind == "error" && left[0] == '/') {
        o.webErrors.push_back(e);
        return true;
    }
    int msg = 0;
    if (kind == "oms-error" && messageIdValue(left, msg)) {
        // One spelling for the backend, which reads the id back as a number.
        e.path = std::to_string(msg);
        o.omsErrors.push_back(e);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QV::Base::Common::setProgramLocale();
    Backend::Options options;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(helpText().c_str(), stdout);
            return 0;
        }
        if (a == "--market-open") {
            options.marketOpen = true;
            continue;
        }
        if (a == "--freeze-clock") {
            options.clockFrozen = true;
            continue;
        }
        if (a == "--no-user-fills") {
            options.userFills = false;
            continue;
        }
        bool known = false;
        for (const OptionHelp& o : optionHelp()) known = known || (a == o.name && *o.value);
        if (!known) return usage("unknown option " + a);
        if (i + 1 >= argc) return usage(a + " needs a value");
        const std::string v = argv[++i];
        bool ok = true;
        if (a == "--out") {
            out = v;
        } else if (a == "--state") {
            options.stateFolder = v;
            ok = !v.empty();
        } else if (a == "--https-port") {
            ok = portValue(v, options.httpsPort);
        } else if (a == "--http-port") {
            ok = portValue(v, options.plainPort);
        } else if (a == "--quote-port") {
            ok = portValue(v, options.quotePort);
        } else if (a == "--oms-port") {
            ok = portValue(v, options.omsPort);
        } else if (a == "--trading-day") {
            ok = intValue(v, 19700101, 99991231, options.tradingDay);
        } else if (a == "--clock") {
            std::int64_t ms = 0;
            ok = clockValue(v, ms);
            options.clockMs = ms;
        } else if (a == "--phase") {
            ok = phaseValue(v, options);
        } else if (a == "--rate") {
            ok = rateValue(v, options);
        } else if (a == "--orders") {
            ok = intValue(v, 0, 5000, options.seedOrders);
        } else if (a == "--deals") {
            ok = intValue(v, 0, 8000, options.seedDeals);
        } else if (a == "--fault") {
            ok = faultValue(v, options);
        }
        if (!ok) return usage("bad value for " + a + ": \"" + v + "\"");
    }
    // Blocked before any server thread starts, so only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // A peer that cannot bind its port throws from its constructor.
    std::unique_ptr<Backend> made;
    try {
        made = std::make_unique<Backend>(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qvbackend: cannot start: %s\n", e.what());
        return 1;
    }
    Backend& backend = *made;
    if (!backend.start()) {
        std::fprintf(stderr, "qvbackend: cannot start: a port given is taken or the state folder is unusable\n");
        return 1;
    }
    // The demo has no telephones: a texted verification code (device binding, password reset)
    // is written here for the person trying the terminal.
    backend.web().setTextSink([](const std::string& phone, const std::string& code) {
        std::printf("qvbackend: texted code %s to %s\n", code.c_str(), phone.c_str());
        std::fflush(stdout);
    });
    const std::string summary = backend.summary();
    if (!out.empty()) {
        // Written whole under another name, then renamed: a reader never sees half of it.
        const std::string part = out + ".part";
        {
            std::ofstream file(part, std::ios::trunc);
            file << summary;
        }
        if (std::rename(part.c_str(), out.c_str()) != 0) {
            std::fprintf(stderr, "qvbackend: cannot write %s\n", out.c_str());
            return 1;
        }
    }
    std::fputs(summary.c_str(), stdout);
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    backend.stop();
    std::printf("qvbackend: stopped\n");
    return 0;
}
