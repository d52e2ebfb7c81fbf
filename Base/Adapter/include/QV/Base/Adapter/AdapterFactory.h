#pragma once

#include <QV/Base/Adapter/AdapterParams.h>
#include <QV/Base/Adapter/Export.h>
#include <QV/Base/Adapter/SyncTradeRecords.h>

#include <boost/shared_ptr.hpp>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Common {
class XmlConfig;
}
namespace Adapter {

class TradeAdapter;
class QuoteAdapter;
class MktInfoAdapter;
class TradeAdapterEx;
class SettlementAdapter;

// Turns the adapter section of an XML configuration into AdapterParams entries and creates
// adapters from their plug-ins:
//   /configure/adapters/{trade,realMD,staticMD}  comma-separated adapter identifiers
//   /configure/adapters/<id>/<key>                the keys of AdapterParams
//   /configure/adapters/pluginDir                 the one folder plug-ins are loaded from
// A configured "X.dll" (or "X", or "libX.so") is loaded as "libX.so" from the plug-in folder
// only; a name with a folder in it is refused. Libraries stay loaded after the factory ends:
// the adapters it made may outlive it. Failures are printed and give an empty pointer.
// Every public operation holds the factory's mutex: any thread, but a plug-in's create
// function must not call back into the factory.
class QV_ADAPTER_API AdapterFactory {
public:
    AdapterFactory();
    explicit AdapterFactory(Common::XmlConfig& config);
    virtual ~AdapterFactory();
    AdapterFactory(const AdapterFactory&) = delete;
    AdapterFactory& operator=(const AdapterFactory&) = delete;

    // Adds or replaces the entries of every listed identifier; 0.
    int loadConfig(Common::XmlConfig& config);
    // Re-reads one existing entry (m_syncTimeout and m_tickFreq kept) and forgets its
    // library without unloading it; 0.
    int updateOneConfig(Common::XmlConfig& config, std::string id);

    boost::shared_ptr<TradeAdapter> createTradeAdapter(const std::string& id);
    boost::shared_ptr<QuoteAdapter> createQuoteAdapter(const std::string& id);
    boost::shared_ptr<MktInfoAdapter> createMktInfoAdapter(const std::string& id);
    boost::shared_ptr<SettlementAdapter> createSettlementAdapter(const std::string& id);
    // The adapter gets the entry's settings with the user's identifier, account and password;
    // the entry itself keeps none of them, so later adapters of the entry do not inherit them.
    boost::shared_ptr<TradeAdapterEx> createTradeAdapterEx(const std::string& id, UserInfo info);

    // The folder plug-ins are loaded from (default: the folder of the running program).
    void setPluginDir(const std::string& folder);
    std::string pluginDir() const;
    // The identifiers of the entries, in order.
    std::vector<std::string> adapterIDs() const;
    // A copy of an entry's settings; false when there is none.
    bool getParams(const std::string& id, AdapterParams& params) const;

    // "X.dll", "X" or "libX.so" as the plug-in file name "libX.so"; empty for a name that
    // holds a folder or is otherwise unfit.
    static std::string pluginFileName(const std::string& dll);

private:
    template <class T>
    boost::shared_ptr<T> create(const std::string& id, const char* symbol, const char* missingMessage,
                                const UserInfo* user);
    void readEntry(Common::XmlConfig& config, AdapterParams& params, bool keepTimers) const;

    std::map<std::string, AdapterParams> m_entries;
    std::string m_pluginDir;
    mutable std::mutex m_mutex;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
