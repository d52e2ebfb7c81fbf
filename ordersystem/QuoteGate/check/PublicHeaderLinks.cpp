// Uses every function that the public header, and what it includes, declares, linked against
// the shared library alone: a declaration the library does not export fails this link.
// A function declared in those headers later belongs here too.
#include <ordersystem/QuoteGate/QuoteGate.h>

#include <cstdio>
#include <memory>

int main()
{
    std::unique_ptr<kelmos::QuoteGate> plain(kelmos::QuoteGate::createApi());
    kelmos::QuoteGateTimings timings;
    timings.receiveTimeout = std::chrono::seconds(30);
    std::unique_ptr<kelmos::QuoteGate> timed(kelmos::QuoteGate::createApi(timings));
    if (!plain || !timed) return 1;
    // The interface's operations are virtual: a call goes through the object.
    timed->setConnectCallback(nullptr);
    timed->setQuoteCallback(nullptr);
    timed->setTradeCallback(nullptr);
    timed->stop();
    int refused = 0;
    timed->reqSubscribeQuote(1, nullptr, [&](int64_t, const QV::RspInfoField* rsp, const kelmos::RespSubscribeQuote*) {
        refused = rsp ? rsp->ErrorID : 0;
    });
    std::printf("quote record %zu bytes, trade record %zu bytes, request before init: error %d\n",
        sizeof(kelmos::QuoteData), sizeof(kelmos::TradeData), refused);
    return refused == 1 ? 0 : 1;
}
