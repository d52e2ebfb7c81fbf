#pragma once

#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Adapter/MktInfoAdapter.h>
#include <QV/Base/Adapter/QuoteAdapter.h>
#include <QV/Base/Adapter/SettlementAdapter.h>
#include <QV/Base/Adapter/TradeAdapter.h>
#include <QV/Base/Adapter/TradeAdapterEx.h>
#include <QV/Base/Common/App.h>

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace QV {
namespace Host {

// The host process of the adapter framework: reads the XML configuration, creates the
// factory and its adapters, connects to their signals and starts them, then serves the
// operator's commands. Every record an adapter raises is printed in a readable form.
//   /configure/adapters/...        the factory's settings (trade, realMD, staticMD lists)
//   /configure/host/tradeEx        trade adapters behind the synchronous interface
// The host knows no plug-in: what a plug-in needs in its folder is the plug-in's business.
// Output comes from the console's thread and from the adapters' threads; it is serialized.
class Host : public QV::Base::Common::App {
public:
    struct Options {
        std::string configPath = "qvhost.xml";
        std::string pluginDir;        // --plugins; empty: the configuration's, else defaultPluginDir
        std::string defaultPluginDir; // the plug-in folder of the build the program belongs to
    };

    // Answers and reports go to `out` (or the sink), problems at start and stop to `err`.
    Host(Options options, std::ostream& out, std::ostream& err);
    ~Host() override;

    // False, with the reasons printed, when the configuration cannot be used or leaves no
    // usable adapter. Adapters that cannot be created are reported and left out.
    bool start() override;
    // Stops every adapter after it answered what it had accepted, then releases them.
    bool stop() override;

    // One console command (the word in any case); false for an unknown word.
    bool command(const std::string& word, const std::vector<std::string>& args);
    // The console's help: every command with its arguments and the words they take.
    static std::string help();

    // Where answers go instead of `out` (the console, to keep them above its prompt).
    void setSink(std::function<void(const std::string&)> sink);
    void print(const std::string& line);
    void error(const std::string& line);
    // Waits until `text` has been printed (since the start); false after `timeout`.
    bool waitFor(const std::string& text, std::chrono::milliseconds timeout);

private:
    struct Entry {
        std::string id;
        boost::shared_ptr<QV::Base::Adapter::TradeAdapter> trade;
        boost::shared_ptr<QV::Base::Adapter::TradeAdapterEx> tradeEx;
        boost::shared_ptr<QV::Base::Adapter::QuoteAdapter> quote;
        boost::shared_ptr<QV::Base::Adapter::MktInfoAdapter> mktInfo;
        boost::shared_ptr<QV::Base::Adapter::SettlementAdapter> settlement;
        std::vector<boost::signals2::scoped_connection> connections;
        // Query rows by request, printed together (sorted) when the last arrives.
        std::mutex rowsMutex;
        std::map<int, std::vector<std::string>> rows;
        std::set<std::string> cancelAsked; // order references the operator asked to cancel
        std::atomic<bool> linkUp{false};    // a connection report was printed since the last loss
        // Market records of each kind since the last count line (counting mode).
        std::atomic<uint64_t> counts[9] = {};
    };

    bool readConfiguration(QV::Base::Common::XmlConfig& config);
    // False (with the plug-in's reason on standard error) when `rc` says the start failed.
    bool startedWell(const std::string& id, int rc, const QV::Base::Adapter::Adapter& adapter);
    static std::size_t instrumentCount(QV::Base::Adapter::MktInfoAdapter& adapter);
    // An answer that says the request went out but its outcome is not known (not a refusal).
    static bool outcomeUnknown(const QV::Base::Adapter::RspInfo* info);
    bool checkPlugin(const std::string& id, const QV::Base::Adapter::AdapterParams& params);
    void connectTrade(Entry& entry);
    void connectQuote(Entry& entry);
    // Counting mode: one line a second per quote adapter with the records of each kind.
    void countLoop();
    void quoteMode(const std::vector<std::string>& args);
    Entry* find(const std::string& id);
    // The settlement adapter an operator names, or null (with the reason printed).
    QV::Base::Adapter::SettlementAdapter* settlementOf(const std::string& id);
    void settlementCommand(const std::string& word, const std::vector<std::string>& args);
    void placeOrder(const std::vector<std::string>& args, QV::Base::Adapter::Direction direction,
                    bool withOffsetFlag);
    void placeOrderEx(Entry& entry, QV::Base::Adapter::OrderInsert& order);
    void cancelOrder(const std::vector<std::string>& args);
    void query(const std::string& what, const std::vector<std::string>& args);
    void subscribe(const std::vector<std::string>& args);
    void listAdapters();
    void rowsArrived(Entry& entry, const char* what, int requestId, std::string row, bool last, bool sorted);
    bool cancelWasAsked(Entry& entry, const std::string& ref);
    // An adapter's answer to a request whose "sent" line the console has not printed yet waits
    // for it, so that the console reads in order. Keys: "order:<local ref>", "cancel:<order ref>".
    void answer(const std::vector<std::string>& keys, const std::string& line);
    void holdAnswers(const std::string& key);
    void sent(const std::string& key, const std::string& line);

    Options m_options;
    std::ostream& m_out;
    std::ostream& m_err;
    std::mutex m_outMutex;
    std::condition_variable m_printed;
    std::string m_transcript;
    std::function<void(const std::string&)> m_sink;
    std::mutex m_sendMutex;
    std::map<std::string, std::vector<std::string>> m_held;
    std::unique_ptr<QV::Base::Adapter::AdapterFactory> m_factory;
    std::map<std::string, std::unique_ptr<Entry>> m_entries;
    std::atomic<int> m_requestID{1};
    // Quote records: printed one by one (default) or counted per kind each second.
    std::atomic<bool> m_counting{false};
    std::mutex m_countMutex;
    std::condition_variable m_countWake;
    bool m_countStop = false;
    std::thread m_countThread;
};

} // namespace Host
} // namespace QV
