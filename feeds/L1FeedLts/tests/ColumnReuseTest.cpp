// A converter that has seen an instrument's earlier records reuses the values of columns
// whose bytes did not change; what it makes of a record must be what a converter seeing that
// record first makes of it, to the bit.
#include "HubProtocol.h"
#include "RawRecordConverter.h"

#include <QV/Testing/L1Hub.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using QV::Testing::L1Hub;
using namespace QV::Feeds::L1;

namespace {

struct UpdateLog : L1Sink {
    std::vector<L1Update> updates;
    void apply(const L1Update& u) override { updates.push_back(u); }
};

std::vector<L1Update> convertPackage(RawRecordConverter& converter, const std::string& package)
{
    HubPackage p;
    UpdateLog log;
    if (parseHubPackage(package.data(), package.size(), p)) converter.convert(p.kind, p.body, p.bodyLength, log);
    return log.updates;
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Everything an update defines: the fields it sets (other slots keep earlier records' values).
void expectSameUpdate(const L1Update& got, const L1Update& fresh, const std::string& where)
{
    SCOPED_TRACE(where);
    EXPECT_EQ(got.market, fresh.market);
    EXPECT_STREQ(got.code, fresh.code);
    EXPECT_EQ(got.codeLength, fresh.codeLength);
    EXPECT_EQ(got.beforeGate, fresh.beforeGate);
    EXPECT_EQ(got.afterGate, fresh.afterGate);
    for (std::uint64_t bits = fresh.beforeGate | fresh.afterGate; bits; bits &= bits - 1) {
        const int f = __builtin_ctzll(bits);
        EXPECT_TRUE(sameBits(got.value[f], fresh.value[f])) << "field " << f << ": " << got.value[f] << " against " << fresh.value[f];
    }
    EXPECT_EQ(got.volumeRule, fresh.volumeRule);
    if (fresh.volumeRule != VolumeRule::None) {
        EXPECT_TRUE(sameBits(got.volume, fresh.volume)) << got.volume << " against " << fresh.volume;
    }
    EXPECT_EQ(got.window, fresh.window);
    EXPECT_EQ(got.indexRule, fresh.indexRule);
    EXPECT_EQ(got.hasPhase, fresh.hasPhase);
    if (fresh.hasPhase) {
        EXPECT_EQ(got.phase, fresh.phase);
    }
}

L1Hub::Quote quoteAt(const std::string& code, int step)
{
    L1Hub::Quote q;
    q.code = code;
    const double s = 0.01 * step;
    q.preClose = 10.5 + s;
    q.open = 10.4 - s;
    q.last = 10.61 + 2 * s;
    q.high = q.last + 0.3;
    q.low = q.open - 0.2;
    q.close = q.last;
    q.volume = 1000 + 37 * step;
    q.turnover = q.volume * q.last;
    q.preIopv = 1.25 + s;
    q.iopv = 1.26 + s;
    q.openInterest = 500 + step;
    for (int k = 0; k < 5; ++k) {
        q.bid[k] = q.last - 0.01 * (k + 1);
        q.ask[k] = q.last + 0.01 * (k + 1);
        q.bidVolume[k] = 100.0 * (k + 1 + step);
        q.askVolume[k] = 100.0 * (k + 2 + step);
    }
    return q;
}

// One layout: a package of one record of `quote`, where the record's bytes begin and how long
// it is.
struct Layout {
    const char* name;
    int kind;
    std::size_t at;
    std::size_t length;
    std::function<std::string(const L1Hub::Quote&)> records;
};

const std::vector<Layout>& layouts()
{
    static const std::vector<Layout> all = {
        {"show2003", L1Hub::Show2003, 265, 265,
         [](const L1Hub::Quote& q) { return L1Hub::show2003("092700", "20261217", {q}); }},
        {"sjshq", L1Hub::Sjshq, 352, 352,
         [](const L1Hub::Quote& q) { return L1Hub::sjshq("101530", "20261217", 1.0, {q}); }},
        {"mktdt00 index", L1Hub::Mktdt00, 82, 150,
         [](const L1Hub::Quote& q) { return L1Hub::mktdt00("09:26:00.000", "20261217", {q}, {}, {}); }},
        {"mktdt00 stock", L1Hub::Mktdt00, 82, 400,
         [](const L1Hub::Quote& q) { return L1Hub::mktdt00("10:15:30.000", "20261217", {}, {q}, {}); }},
        {"mktdt00 fund", L1Hub::Mktdt00, 82, 424,
         [](const L1Hub::Quote& q) { return L1Hub::mktdt00("10:15:30.000", "20261217", {}, {}, {q}); }},
    };
    return all;
}

// Three instruments take turns. Each record first changes one byte of its instrument's last
// record (walking over every byte, so that every column changes alone, keeping its width,
// into digits, blanks, signs, points and other bytes), then whole records change every
// column for a while, then single bytes change again. Every record is checked against a
// fresh converter's reading of the same package.
TEST(ColumnReuse, RecordsReadAsAFreshConverterReadsThem)
{
    const char alphabet[] = "7 .-0+9x\x00" "1\xb5";
    const std::size_t letters = sizeof alphabet - 1;
    const char* codes[] = {"600036", "000001", "510050"};
    for (const auto flavour : {RawRecordConverter::Flavour::Lts, RawRecordConverter::Flavour::Broker}) {
        for (const Layout& layout : layouts()) {
            RawRecordConverter converter(flavour);
            std::vector<std::string> tables;
            for (const char* code : codes) tables.push_back(layout.records(quoteAt(code, 0)));
            auto check = [&](std::size_t instrument, const std::string& where) {
                const std::string package = L1Hub::package(layout.kind, tables[instrument]);
                RawRecordConverter fresh(flavour);
                const auto expected = convertPackage(fresh, package);
                const auto got = convertPackage(converter, package);
                ASSERT_EQ(got.size(), expected.size()) << where;
                for (std::size_t i = 0; i < got.size(); ++i) expectSameUpdate(got[i], expected[i], where);
            };
            auto changeBytes = [&](std::size_t steps, std::size_t phase) {
                for (std::size_t step = 0; step < steps; ++step) {
                    for (std::size_t n = 0; n < tables.size(); ++n) {
                        // Each instrument walks the record from its own starting byte.
                        const std::size_t offset = (step + 97 * n) % layout.length;
                        char& byte = tables[n][layout.at + offset];
                        char next = alphabet[(step + phase + n) % letters];
                        if (next == byte) next = alphabet[(step + phase + n + 1) % letters];
                        byte = next;
                        check(n, std::string(layout.name) + " byte " + std::to_string(offset) + " of instrument " +
                                     std::to_string(n) + " step " + std::to_string(step));
                        if (::testing::Test::HasFatalFailure()) return;
                    }
                }
            };
            for (std::size_t n = 0; n < tables.size(); ++n) check(n, std::string(layout.name) + " first record");
            changeBytes(layout.length, 0);
            // Every column on every record, long enough for comparing to be paused and tried again.
            for (int step = 1; step <= 20; ++step) {
                for (std::size_t n = 0; n < tables.size(); ++n) {
                    tables[n] = layout.records(quoteAt(codes[n], step * 3 + static_cast<int>(n)));
                    check(n, std::string(layout.name) + " whole record " + std::to_string(step));
                }
            }
            changeBytes(layout.length, 5);
            // The same record again, and back to an older one.
            for (std::size_t n = 0; n < tables.size(); ++n) check(n, std::string(layout.name) + " repeated");
            for (std::size_t n = 0; n < tables.size(); ++n) {
                tables[n] = layout.records(quoteAt(codes[n], 0));
                check(n, std::string(layout.name) + " back to the first");
            }
        }
    }
}

} // namespace
