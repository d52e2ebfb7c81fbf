#pragma once

#include <QV/Base/Adapter/MDRecords.h>
#include <QV/Base/Rpc/TcpClient.h>

#include <boost/asio/io_context_strand.hpp>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace MDParser {
class MDParser;
}
namespace Adapter {

class AdapterL1_Quote;

// The connection to the level-1 quote hub: asks for the instrument list on every connect
// (or subscribes at once), keeps each instrument's reference prices, completes level-1 and
// level-2 snapshots with them, stamps the adapter's source and raises them; raw exchange
// blocks go to the parser on the application strand. Received bodies are never written:
// a record is copied (its real size only) before it is completed.
class QuoteL1Client : public Rpc::TcpClient {
public:
    QuoteL1Client(AdapterL1_Quote* adapter, boost::asio::io_context& netIO, boost::asio::io_context& appIO,
                  const std::string& address, bool direct);
    ~QuoteL1Client() override;

    MDParser::MDParser& parser() { return *m_parser; }
    void setSubString(const std::string& text);
    // From now on nothing more is raised (the adapter let go of this client).
    void retire() { m_retired = true; }
    std::size_t instrumentCount() const;
    // The message sent for a subscription text.
    static std::string subscribeMessage(const std::string& text);

    void onPackage(const void* body, unsigned int len, boost::shared_ptr<Rpc::NetConnection> connection) override;
    void onRsqQryInstrument(const char* body, std::size_t length);

protected:
    void onConnected(boost::shared_ptr<Rpc::NetConnection> connection) override;
    void onDisconnected(const boost::system::error_code& ec, boost::shared_ptr<Rpc::NetConnection> connection) override;

private:
    void sendSubcribe();
    void onL1Tick(L1Tick& tick);
    void onL2Tick(L2Tick& tick);
    template <class Record>
    void plain(Record& record);

    AdapterL1_Quote* m_adapter;
    mutable std::mutex m_mutex; // m_insInfos and m_strSubString
    std::string m_strSubString;
    std::unique_ptr<MDParser::MDParser> m_parser;
    std::map<InstrumentKey, InstrumentInfo> m_insInfos;
    boost::shared_ptr<boost::asio::io_context::strand> m_appStrand;
    bool m_direct;
    std::atomic<bool> m_retired{false};
    std::vector<char> m_copy; // network thread: the record being completed
};

} // namespace Adapter
} // namespace Base
} // namespace QV
