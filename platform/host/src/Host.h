#pragma once

#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Adapter/MktInfoAdapter.h>
#include <QV/Base/Adapter/QuoteAdapter.h>
#include <QV/Base/Adapter/TradeAdapter.h>
#include <QV/Base/Adapter/TradeAdapterEx.h>
#include <QV/Base/Common/App.h>

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace QV {
namespace Host {

// The host process of the adapter framework: reads the XML configuration, creates the
// factory and its adapters, connects to their signals and starts them, then serves the
// operator's commands. Every record an adapter raises is printed in a readable form.
//   /configure/adapters/...        the factory's settings (trade, realMD, staticMD lists)
//   /configure/host/tradeEx        trade adapters behind the synchronous interface
// Output comes from the console's thread and from the adapters' threads; it is serialized.
class Host : public QV::Base::Common::App {
public:
    struct Options {
        std::string configPath = "qvhost.xml";
        std::string pluginDir;  // empty: the factory's setting
        bool initDatabases = false; // create the simulated exchange's tables and demo account
    };

    Host(Options options, std::ostream& out);
    ~Host() override;

    bool start() override;
    bool stop() override;

    // One console command; false for an unknown word.
    bool command(const std::string& word, const std::vector<std::string>& args);
    // The command words and what they do, for the console's help.
    static std::vector<std::pair<std::string, std::string>> commands();

    // Waits until `text` has been printed (since the start); false after `timeout`.
    bool waitFor(const std::string& text, std::chrono::milliseconds timeout);
    void print(const std::string& line);

private:
    struct Entry {
        boost::shared_ptr<QV::Base::Adapter::TradeAdapter> trade;
        boost::shared_ptr<QV::Base::Adapter::TradeAdapterEx> tradeEx;
        boost::shared_ptr<QV::Base::Adapter::QuoteAdapter> quote;
        boost::shared_ptr<QV::Base::Adapter::MktInfoAdapter> mktInfo;
        std::vector<boost::signals2::scoped_connection> connections;
    };

    void connectTrade(const std::string& id, Entry& entry);
    void connectQuote(const std::string& id, Entry& entry);
    Entry* find(const std::string& id);
    void placeOrder(const std::vector<std::string>& args, const std::string& direction);
    void cancelOrder(const std::vector<std::string>& args);
    void query(const std::string& what, const std::vector<std::string>& args);
    void subscribe(const std::vector<std::string>& args);
    void listAdapters();
    int initDatabases(const std::string& id, const QV::Base::Adapter::AdapterParams& params, bool synchronous);

    Options m_options;
    std::ostream& m_out;
    std::mutex m_outMutex;
    std::condition_variable m_printed;
    std::string m_transcript;
    std::unique_ptr<QV::Base::Adapter::AdapterFactory> m_factory;
    std::map<std::string, Entry> m_entries;
    std::atomic<int> m_requestID{1};
};

} // namespace Host
} // namespace QV
