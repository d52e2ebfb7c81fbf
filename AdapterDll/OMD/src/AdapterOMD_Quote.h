#pragma once

#include <QV/AdapterDll/Common/RawTickRecorder.h>
#include <QV/Base/Adapter/QuoteAdapter.h>

#include <boost/shared_ptr.hpp>

#include <memory>
#include <mutex>

namespace QV {
namespace Feeds {
class OmdClient;
}
namespace Base {
namespace Rpc {
class RpcEngine;
}
namespace MDParser {
class MDParser;
}
namespace Adapter {

// Hong Kong market data from an OMD feed server. The feed client raises every OMD block;
// this adapter stamps its source into it, raises it as RawMD and decodes it with the
// market-data parser; the decoded records inside the trading-time window are stamped,
// recorded in the raw tick text files and raised. Plain TCP without authentication, by
// the feed's protocol.
// start/stop/subscribe: host threads; records arrive on the feed client's threads.
class AdapterOMD_Quote : public QuoteAdapter {
public:
    explicit AdapterOMD_Quote(const AdapterParams& params);
    ~AdapterOMD_Quote() override;

    int start() override;
    int stop() override;
    int subscribeMD(const InstrumentKey& key) override;
    int unsubscribeMD(const InstrumentKey& key) override;
    int subscribeIndex(const InstrumentKey& key) override;
    int unsubscribeIndex(const InstrumentKey& key) override;

    // 09:00:00.000 to 12:30:00.000 and 13:00:00.000 to 16:10:00.000, ends included.
    static bool inTradingWindow(int32_t updateTime);
    // Before start: the wait between a lost link and the next attempt.
    void setReconnectDelay(std::chrono::milliseconds delay);
    bool hasFeedClient() const { return m_client != nullptr; }
    const QV::AdapterDll::RawTickRecorder& recorder() const { return m_recorder; }

private:
    void onMessage(RawMD* message);
    template <class Record>
    bool admit(Record& record);

    boost::shared_ptr<Rpc::RpcEngine> m_engine;
    std::unique_ptr<MDParser::MDParser> m_parser;
    std::unique_ptr<Feeds::OmdClient> m_client;
    // The parser keeps per-instrument state: one block at a time, whatever channel it came on.
    std::mutex m_parseMutex;
    QV::AdapterDll::RawTickRecorder m_recorder;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
