#include <QV/Base/Adapter/QuoteAdapter.h>

namespace QV {
namespace Base {
namespace Adapter {

namespace {
constexpr int kNoThisFunction = static_cast<int>(ResultCode::NO_THIS_FUNCTION);
}

QuoteAdapter::QuoteAdapter(const AdapterParams& params) : Adapter(params), m_flag(false) {}

QuoteAdapter::~QuoteAdapter() = default;

int QuoteAdapter::subscribeMD(const InstrumentKey&) { return kNoThisFunction; }
int QuoteAdapter::unsubscribeMD(const InstrumentKey&) { return kNoThisFunction; }
int QuoteAdapter::subscribeQuote(const InstrumentKey&) { return kNoThisFunction; }
int QuoteAdapter::unsubscribeQuote(const InstrumentKey&) { return kNoThisFunction; }
int QuoteAdapter::subscribeIndex(const InstrumentKey&) { return kNoThisFunction; }
int QuoteAdapter::unsubscribeIndex(const InstrumentKey&) { return kNoThisFunction; }
int QuoteAdapter::subscribeL2OrderAndTrade() { return kNoThisFunction; }
int QuoteAdapter::unsubscribeL2OrderAndTrade() { return kNoThisFunction; }

void QuoteAdapter::setInstruments(const std::map<InstrumentKey, Instrument>& instruments)
{
    if (&instruments == &m_instruments) return;
    m_instruments = instruments;
}

void QuoteAdapter::replayDate(int, double) {}

std::map<std::string, std::string> QuoteAdapter::report() { return {}; }

} // namespace Adapter
} // namespace Base
} // namespace QV
