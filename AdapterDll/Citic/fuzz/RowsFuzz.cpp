// The row readers of pushes and query answers over hostile values: the input is a list of
// column values (NUL-separated) given to the columns the readers ask for, in a fixed order.
#include "CiticRows.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using namespace QV::Base::Adapter;
using namespace QV::Base::Adapter::CITIC;

namespace {

class FuzzRow : public ValueSource {
public:
    explicit FuzzRow(std::vector<std::string> values) : m_values(std::move(values)) {}
    std::string text(const char* key) const override
    {
        // Each column name takes the value at a position of its own, so that every reader sees
        // different hostile texts for different columns; a missing position reads as absent.
        std::size_t h = 0;
        for (const char* p = key; *p; ++p) h = h * 131 + static_cast<unsigned char>(*p);
        if (m_values.empty()) return std::string();
        const std::string& v = m_values[h % m_values.size()];
        return v == "\x01" ? std::string() : v;
    }

private:
    std::vector<std::string> m_values;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::vector<std::string> values;
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            values.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    values.push_back(current);
    const FuzzRow row(values);
    for (int mode : {StockMode, OptionMode, CreditMode}) {
        CiticOrderPush order;
        std::shared_ptr<CiticTradePush> trade;
        readPushRow(row, mode, order, trade);
        OrderQryRsp o;
        bool warning = false;
        readOrderRow(row, mode, "880001", o, warning);
        TradeQryRsp t;
        readTradeRow(row, mode, mode == StockMode, "880001", t);
        PositionQryRsp p;
        readPositionRow(row, mode, "880001", p);
        AccountQryRsp a;
        readAccount(row, mode, "880001", a);
    }
    PositionDetailsQryRsp d;
    readPositionDetailRow(row, "880001", d);
    return 0;
}
