// The line splitter, every line reader and the push and answer handling, fed fuzz bytes.
#include "AdapteriAsia_Trade.h"
#include "iAsiaCodes.h"
#include "iAsiaLineSplitter.h"
#include "iAsiaReaders.h"

#include <QV/Base/Adapter/TextField.h>

#include <cstdint>
#include <cstring>

using namespace QV::Base::Adapter;

namespace {
AdapteriAsia_Trade& adapter()
{
    static AdapteriAsia_Trade* a = [] {
        AdapterParams p;
        p.m_userID = "C1001";
        p.m_operWay = "7";
        auto* created = new AdapteriAsia_Trade(p);
        OrderInsert o;
        std::memset(&o, 0, sizeof o);
        setText(o.m_orderLocalRef, "1");
        o.m_volume = 1000;
        created->enterOrder(o);
        return created;
    }();
    return *a;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    iAsiaLineSplitter splitter;
    // The first byte cuts the input into two reads, so lines split across reads are tried.
    const size_t cut = size ? data[0] % (size + 1) : 0;
    splitter.append(data, cut);
    splitter.append(data + cut, size - cut);
    std::string line;
    std::vector<std::string> f;
    iAsiaReaders::Rates rates;
    rates.rate = 7.8;
    for (int n = 0; n < 64; ++n) {
        const auto next = splitter.next(line);
        if (next != iAsiaLineSplitter::Next::Line) break;
        iAsiaLineSplitter::splitFields(line, f);
        if (f.empty()) continue;
        PositionQryRsp position;
        OrderQryRsp order;
        TradeQryRsp trade;
        AccountQryRsp money;
        OrderRtn rtn;
        TradeRtn fill;
        std::vector<AccountQryRsp> currencies;
        iAsiaReaders::positionFrom_iAsia(f, position, rates);
        iAsiaReaders::orderFrom_iAsia(f, order);
        iAsiaReaders::tradeFrom_iAsia(f, trade);
        iAsiaReaders::newCurrFrom_iAsia(f, currencies, rates);
        iAsiaReaders::moneyFrom_iAsia(f, money, rates);
        iAsiaReaders::orderRtnFrom_iAsiaAPI(f, rtn);
        iAsiaOrder entry;
        entry.statusText = "Waiting";
        iAsiaReaders::orderRtnFrom_iAsia(f, entry, "Submitting", rtn);
        iAsiaReaders::tradeRtnFrom_iAsia(f, entry, fill);
        iAsiaCodes::toAdapterInstrumentKey(f[0]);
        iAsiaCodes::instrumentText(position.m_positionStatics.m_instrumentKey);
        iAsiaCodes::scramblePassword(f[0], iAsiaCodes::passwordKey(f.back()), iAsiaCodes::kDefaultTable);
        adapter().handlePush(f);
        adapter().handleAnswer(f);
    }
    return 0;
}
