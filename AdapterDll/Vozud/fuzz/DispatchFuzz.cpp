// The dispatcher fed whole messages against an adapter with a request of every kind
// pending. A "%" in the input stands for the msgnum of one of them (the byte after it
// picks which), so answers can meet their requests.
#include "AdapterVozud_Trade.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace QV::Base::Adapter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static AdapterVozud_Trade* adapter = [] {
        AdapterParams p;
        p.m_tradeAddrs = "tcp://127.0.0.1:1;tcp://127.0.0.1:1;site=A;station=B;x";
        p.m_investorID = "C1";
        return new AdapterVozud_Trade(p);
    }();
    // A request of every kind waits; answered ones are entered again, so the table stays small.
    static std::vector<std::string> numbers;
    if (adapter->pendingCount() < 13) {
        numbers.clear();
        for (int kind = 0; kind <= 22; ++kind) numbers.push_back(adapter->expectAnswer(kind, kind + 1, "ref"));
    }
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '%' && i + 1 < size) {
            text += numbers[data[++i] % numbers.size()];
            continue;
        }
        text += static_cast<char>(data[i]);
    }
    adapter->dispatchMessage(text);
    return 0;
}
