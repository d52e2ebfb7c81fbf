// The quote server's command texts to the market data centre, one per line, over a centre
// that holds instruments of every market with live data. Lines of the input's own:
//   "!"        the quote link's authentication flips (commands count only on an authenticated link);
//   "#<bits>"  the next rights answer: each byte after "#" sets the next rights in turn from its
//              low bit; "#" alone makes the rights request fail;
//   "~"        every market is being reloaded again (as a file load marks them), so the next
//              market refresh clears it once more.
// Every other line is handed to the centre as the server's text. The jobs a command leaves are
// waited for before the next input.
#include <SarvikBLL/datacenter/InstrumentFile.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <SarvikCommon/AppUserHighPowerResponse.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>

struct StockDataCenterTestPeer {
    static void start(StockDataCenter& c);
    static void run(StockDataCenter& c, const std::uint8_t* data, std::size_t size);
};

namespace {

struct Rights {
    bool failing = true;
    std::string bits;
};

std::shared_ptr<Rights> rights()
{
    static const auto r = std::make_shared<Rights>();
    return r;
}

std::string record(int exchange, const char* code)
{
    using Info = Market::QuoteDef::QuoteInstrumentInfo;
    Info info;
    info.setInt(Info::ExchangeAt, exchange);
    info.setText(Info::CodeAt, Info::codeRoom, code);
    info.setText(Info::NameAt, Info::nameRoom, code);
    info.setInt(Info::InstrumentTypeAt, 1);
    info.setDouble(Info::PreCloseAt, 10.0);
    return std::string(reinterpret_cast<const char*>(info.data()), Info::size);
}

} // namespace

void StockDataCenterTestPeer::start(StockDataCenter& c)
{
    const struct {
        int kind, exchange;
        const char* code;
    } held[] = {{32, 5, "600000"}, {33, 6, "000001"}, {34, 7, "00700"}, {36, 9, "AAPL"}, {37, 10, "IBM"}};
    for (const auto& h : held) {
        const std::string body = record(h.exchange, h.code);
        InstrumentFileHeader header;
        header.recordCount = 1;
        header.recordSize = InstrumentFile::kInstrumentRecordSize;
        header.uncompressedSize = static_cast<std::int32_t>(body.size());
        c.loadInstrumentRecords(h.kind, header, body, nullptr);
    }
    c.setRightsSource([r = rights()](AppUserHighPowerResponse& answer) {
        if (r->failing) return false;
        bool* fields[] = {&answer.a_dalu, &answer.a_all, &answer.a_kcik, &answer.hk_dalu, &answer.hk_all,
                          &answer.hk_kcik, &answer.us_dalu, &answer.us_all, &answer.us_kcik, &answer.da_lu,
                          &answer.in_whitelist};
        std::size_t i = 0;
        for (bool* f : fields) *f = i < r->bits.size() && (r->bits[i++] & 1);
        return true;
    });
}

void StockDataCenterTestPeer::run(StockDataCenter& c, const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    c.m_quoteAuthenticated = true;
    while (at <= input.size()) {
        std::size_t end = input.find('\n', at);
        if (end == std::string::npos) end = input.size();
        const std::string line = input.substr(at, end - at);
        at = end + 1;
        if (line == "!") {
            c.m_quoteAuthenticated = !c.m_quoteAuthenticated;
        } else if (!line.empty() && line[0] == '#') {
            rights()->failing = line.size() == 1;
            rights()->bits = line.substr(1);
        } else if (line == "~") {
            for (auto e : {Market::Quote::SSE, Market::Quote::HKEX, Market::Quote::NYSE}) c.setMarketInitStatus(e, false);
        } else {
            c.tcpServerToPCOperation(line);
        }
    }
    c.waitJobsIdle();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static StockDataCenter* centre = [] {
        StockDataCenter* c = StockDataCenter::getInstance();
        StockDataCenterTestPeer::start(*c);
        return c;
    }();
    StockDataCenterTestPeer::run(*centre, data, size);
    return 0;
}
