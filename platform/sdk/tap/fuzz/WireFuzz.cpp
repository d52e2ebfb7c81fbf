// The stand-in's decoding of what the front sends: frames and their bodies into callbacks.
#include "TapWire.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Reads every record it is handed, so a record built past its bytes shows up.
struct Touch final : ITapTrade::ITapTradeAPINotify {
    unsigned sum = 0;
    template <typename R>
    void read(const R* r)
    {
        if (!r) return;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(r);
        for (std::size_t i = 0; i < sizeof(R); ++i) sum += p[i];
    }
    void OnRspLogin(ITapTrade::TAPIINT32, const ITapTrade::TapAPITradeLoginRspInfo* r) override { read(r); }
    void OnRspOrderAction(ITapTrade::TAPIUINT32, ITapTrade::TAPIINT32, const ITapTrade::TapAPIOrderActionRsp* r) override
    {
        if (r) read(r->OrderInfo);
    }
    void OnRtnOrder(const ITapTrade::TapAPIOrderInfoNotice* r) override { read(r->OrderInfo); }
    void OnRtnFill(const ITapTrade::TapAPIFillInfo* r) override { read(r); }
    void OnRspQryFund(ITapTrade::TAPIUINT32, ITapTrade::TAPIINT32, char, const ITapTrade::TapAPIFundData* r) override { read(r); }
    void OnRspQryPosition(ITapTrade::TAPIUINT32, ITapTrade::TAPIINT32, char, const ITapTrade::TapAPIPositionInfo* r) override
    {
        read(r);
    }
    void OnRspQryOrder(ITapTrade::TAPIUINT32, ITapTrade::TAPIINT32, char, const ITapTrade::TapAPIOrderInfo* r) override { read(r); }
    void OnRspQryFill(ITapTrade::TAPIUINT32, ITapTrade::TAPIINT32, char, const ITapTrade::TapAPIFillInfo* r) override { read(r); }
    void OnRspOrderLocalRemove(ITapTrade::TAPIUINT32, ITapTrade::TAPIINT32,
                               const ITapTrade::TapAPIOrderLocalRemoveRsp* r) override
    {
        read(r);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Touch touch;
    std::size_t offset = 0;
    while (offset < size) {
        TapWire::Frame frame;
        std::size_t used = 0;
        if (TapWire::decodeFrame(data + offset, size - offset, frame, used) != TapWire::Decode::Complete) break;
        bool ready = false;
        int reason = 0;
        if (!TapWire::dispatch(frame, touch, ready, reason)) break;
        offset += used;
    }
    return 0;
}
