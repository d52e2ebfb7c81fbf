#pragma once

#include <QV/Base/Adapter/Adapter.h>
#include <QV/Base/Adapter/MDRecords.h>
#include <QV/Base/Adapter/TradeRecords.h>

#include <boost/shared_ptr.hpp>

#include <map>
#include <set>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// A source of market data. Records are raised on the adapter's threads as pointers that live
// only for the call. The subscription operations return ResultCode::NO_THIS_FUNCTION (-9999)
// unless the plug-in overrides them. Requests: any thread unless the plug-in says otherwise.
class QV_ADAPTER_API QuoteAdapter : public Adapter {
public:
    // Defined by each quote plug-in and exported as "createQuoteAdapter".
    QV_ADAPTER_CREATOR static boost::shared_ptr<QuoteAdapter> createQuoteAdapter(const AdapterParams& params);

    ~QuoteAdapter() override;

    virtual int subscribeMD(const InstrumentKey& key);
    virtual int unsubscribeMD(const InstrumentKey& key);
    virtual int subscribeQuote(const InstrumentKey& key);
    virtual int unsubscribeQuote(const InstrumentKey& key);
    virtual int subscribeIndex(const InstrumentKey& key);
    virtual int unsubscribeIndex(const InstrumentKey& key);
    virtual int subscribeL2OrderAndTrade();
    virtual int unsubscribeL2OrderAndTrade();
    // Replaces the stored instruments with a copy (the stored map itself changes nothing).
    virtual void setInstruments(const std::map<InstrumentKey, Instrument>& instruments);
    // Asks an adapter that can replay recorded data to replay a date.
    virtual void replayDate(int date, double speed);
    // Name and value pairs describing the adapter's state; never secrets.
    virtual std::map<std::string, std::string> report();

    boost::signals2::signal<void(const L1Tick*)> sigL1Tick;
    boost::signals2::signal<void(const ForQuote*)> sigForQuote;
    boost::signals2::signal<void(const L2Index*)> sigL2Index;
    boost::signals2::signal<void(const L2Tick*)> sigL2Tick;
    boost::signals2::signal<void(const L2Order*)> sigL2Order;
    boost::signals2::signal<void(const L2Trade*)> sigL2Trade;
    boost::signals2::signal<void(const RawMD*)> sigRawMD;
    boost::signals2::signal<void(const BatchMsg*)> sigBatchMsg;
    boost::signals2::signal<void(const InstrumentStatus*)> sigInstrumentStatus;

protected:
    explicit QuoteAdapter(const AdapterParams& params);

    // Keys subscribed, so that an adapter can subscribe them again after a new login.
    std::set<InstrumentKey> m_subMDKeys;
    std::set<InstrumentKey> m_subQuoteKeys;
    std::set<InstrumentKey> m_subIndexKeys;
    std::map<InstrumentKey, Instrument> m_instruments;
    bool m_flag;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
