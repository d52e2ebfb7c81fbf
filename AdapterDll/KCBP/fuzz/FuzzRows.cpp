// The row readers and the status-row check over hostile column texts: the input is split at
// NUL bytes into column texts handed out in reading order; a text starting with 0x01 stands
// for a column the row does not carry.
#include "KCBPRows.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace QV::Base::Adapter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const int which = data[0] % 7;
    std::vector<std::string> texts;
    std::string cur;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0) {
            texts.push_back(cur);
            cur.clear();
        } else {
            cur += static_cast<char>(data[i]);
        }
    }
    texts.push_back(cur);
    std::size_t next = 0;
    KCBPColumnReader col = [&](const char*, std::string& out) {
        out = texts[next++ % texts.size()];
        if (!out.empty() && out[0] == '\x01') {
            out.clear();
            return false;
        }
        return true;
    };
    std::string text, error;
    double amount = 0;
    switch (which) {
    case 0: {
        AccountQryRsp r;
        readAccountRow(col, r, text, error);
        break;
    }
    case 1:
    case 2: {
        OrderQryRsp r;
        readOrderRow(col, which == 1, r, amount, text, error);
        break;
    }
    case 3:
    case 4: {
        TradeQryRsp r;
        readTradeRow(col, which == 3, r, text, error);
        break;
    }
    case 5: {
        PositionQryRsp r;
        readPositionRow(col, r, text, error);
        break;
    }
    default: {
        RspInfo info;
        readStatusRow(col, texts.size() > 1, info, text);
        break;
    }
    }
    return 0;
}
