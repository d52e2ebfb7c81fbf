// A plug-in that offers every kind of adapter, for the factory's tests. Built twice: with
// every entry point, and (QV_TEST_TRADE_ONLY) with "createTradeAdapter" alone.
#include <QV/Base/Adapter/MktInfoAdapter.h>
#include <QV/Base/Adapter/QuoteAdapter.h>
#include <QV/Base/Adapter/SettlementAdapter.h>
#include <QV/Base/Adapter/TradeAdapter.h>
#include <QV/Base/Adapter/TradeAdapterEx.h>

#include <boost/make_shared.hpp>

#include <stdexcept>

using namespace QV::Base::Adapter;

namespace {

int g_creates = 0;

class FakeTrade : public TradeAdapter {
public:
    explicit FakeTrade(const AdapterParams& p) : TradeAdapter(p) {}
    int start() override { return 0; }
    int stop() override { return 0; }
    int join() override { return 0; }
};

#ifndef QV_TEST_TRADE_ONLY
class FakeQuote : public QuoteAdapter {
public:
    explicit FakeQuote(const AdapterParams& p) : QuoteAdapter(p) {}
    int start() override { return 0; }
    int stop() override { return 0; }
};

class FakeMktInfo : public MktInfoAdapter {
public:
    explicit FakeMktInfo(const AdapterParams& p) : MktInfoAdapter(p) {}
    int start() override { return 0; }
    int stop() override { return 0; }
};

class FakeTradeEx : public TradeAdapterEx {
public:
    explicit FakeTradeEx(const AdapterParams& p) : TradeAdapterEx(p) {}
    int start() override { return 0; }
    int stop() override { return 0; }
    int join() override { return 0; }
};

class FakeSettlement : public SettlementAdapter {
public:
    explicit FakeSettlement(const AdapterParams& p) : SettlementAdapter(p) {}
    int start() override { return 0; }
    int stop() override { return 0; }
};
#endif

} // namespace

boost::shared_ptr<TradeAdapter> TradeAdapter::createTradeAdapter(const AdapterParams& p)
{
    ++g_creates;
    if (p.m_type == "throw") throw std::runtime_error("refused by the test");
    return boost::make_shared<FakeTrade>(p);
}
QV_ADAPTER_PLUGIN_ENTRY(createTradeAdapter, &TradeAdapter::createTradeAdapter)

#ifndef QV_TEST_TRADE_ONLY
boost::shared_ptr<QuoteAdapter> QuoteAdapter::createQuoteAdapter(const AdapterParams& p)
{
    ++g_creates;
    return boost::make_shared<FakeQuote>(p);
}
boost::shared_ptr<MktInfoAdapter> MktInfoAdapter::createMktInfoAdapter(const AdapterParams& p)
{
    ++g_creates;
    return boost::make_shared<FakeMktInfo>(p);
}
boost::shared_ptr<TradeAdapterEx> TradeAdapterEx::createTradeAdapterEx(const AdapterParams& p)
{
    ++g_creates;
    return boost::make_shared<FakeTradeEx>(p);
}
boost::shared_ptr<SettlementAdapter> SettlementAdapter::createSettlementAdapter(const AdapterParams& p)
{
    ++g_creates;
    return boost::make_shared<FakeSettlement>(p);
}
QV_ADAPTER_PLUGIN_ENTRY(createQuoteAdapter, &QuoteAdapter::createQuoteAdapter)
QV_ADAPTER_PLUGIN_ENTRY(createMktInfoAdapter, &MktInfoAdapter::createMktInfoAdapter)
QV_ADAPTER_PLUGIN_ENTRY(createTradeAdapterEx, &TradeAdapterEx::createTradeAdapterEx)
QV_ADAPTER_PLUGIN_ENTRY(createSettlementAdapter, &SettlementAdapter::createSettlementAdapter)
#endif

// How many adapters this copy of the plug-in made; the tests read it to see the library
// was loaded once and called per create.
extern "C" __attribute__((visibility("default"))) int testPluginCreates() { return g_creates; }
