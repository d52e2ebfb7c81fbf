#pragma once

#include <ordersystem/Comm/Package.h>
#include <ordersystem/TradeGate/TradeSpi.h>

#include <cstdint>
#include <vector>

namespace QV {

// Decodes one order-system package and turns it into callbacks of the TradeSpi. Runs on the
// dispatch thread only; holds no lock while it calls back, so callbacks may send requests.
class PackageDispatcher {
public:
    explicit PackageDispatcher(TradeSpi* spi) : m_spi(spi) {}

    // Never lets an exception of the std::exception family out: a malformed body or a throwing
    // callback ends in one WARN line and the package is dropped.
    void handlePackage(const unsigned char* body, uint32_t length);

private:
    struct Context;

    void notify(Context& c);

    template <class R, class S>
    void reply(Context& c, void (TradeSpi::*fn)(int, bool, R*, S*));
    template <class R, class S>
    void loggedReply(Context& c, const char* word, void (TradeSpi::*fn)(int, bool, R*, S*));
    template <class R>
    void push(Context& c, void (TradeSpi::*fn)(R*));
    template <class R>
    void loggedPush(Context& c, const char* word, void (TradeSpi::*fn)(R*));
    template <class R>
    void typedPush(Context& c, const char* word, void (TradeSpi::*fn)(const R*));
    void condOrderReply(Context& c, const char* word, uint16_t structId,
        void (TradeSpi::*fn)(int, const RspInfoField*, const RespCondOrderInsert*));
    void condOrderDetailReply(Context& c);
    void condOrderDetailPush(Context& c);
    void ipoQtyReply(Context& c);

    TradeSpi* m_spi;
    // The package being dispatched; its item space is reused from one package to the next.
    proto::Package m_package;
};

} // namespace QV
