#pragma once

#include <QV/Base/Adapter/Adapter.h>
#include <QV/Base/Adapter/MDRecords.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <map>

namespace QV {
namespace Base {
namespace Adapter {

// A source of the trading day and the instrument tables. The adapter fills them after start
// and sets its status to Online when they are complete; read them only then.
class QV_ADAPTER_API MktInfoAdapter : public Adapter {
public:
    // Defined by each market-information plug-in and exported as "createMktInfoAdapter".
    QV_ADAPTER_CREATOR static boost::shared_ptr<MktInfoAdapter> createMktInfoAdapter(const AdapterParams& params);

    ~MktInfoAdapter() override;

    int getCurTradingDay() const { return m_curTradingDay; }
    std::map<InstrumentKey, Instrument>& getInstrument() { return m_instruments; }
    std::map<InstrumentKey, InstrumentInfo>& getInstrumentStaticInfo() { return m_instrumentInfos; }

protected:
    explicit MktInfoAdapter(const AdapterParams& params);

    int32_t m_curTradingDay; // yyyymmdd, 0 until known
    std::map<InstrumentKey, Instrument> m_instruments;
    std::map<InstrumentKey, InstrumentInfo> m_instrumentInfos;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
