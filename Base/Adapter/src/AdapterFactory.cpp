#include <QV/Base/Adapter/AdapterFactory.h>

#include <QV/Base/Adapter/MktInfoAdapter.h>
#include <QV/Base/Adapter/QuoteAdapter.h>
#include <QV/Base/Adapter/SettlementAdapter.h>
#include <QV/Base/Adapter/SplitString.h>
#include <QV/Base/Adapter/TradeAdapter.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Adapter/TradeAdapterEx.h>
#include <QV/Base/Common/XmlConfig.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <set>

namespace QV {
namespace Base {
namespace Adapter {

namespace {

const char* const kRoot = "/configure/adapters/";

std::string programFolder()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return ".";
    std::string exe(path, static_cast<std::size_t>(n));
    const std::string::size_type slash = exe.rfind('/');
    return slash == std::string::npos ? "." : exe.substr(0, slash == 0 ? 1 : slash);
}

} // namespace

AdapterFactory::AdapterFactory() : m_pluginDir(programFolder()) {}

AdapterFactory::AdapterFactory(Common::XmlConfig& config) : AdapterFactory()
{
    loadConfig(config);
}

AdapterFactory::~AdapterFactory() = default;

void AdapterFactory::setPluginDir(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pluginDir = folder;
}

std::string AdapterFactory::pluginDir() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pluginDir;
}

std::vector<std::string> AdapterFactory::adapterIDs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> ids;
    for (const auto& entry : m_entries) ids.push_back(entry.first);
    return ids;
}

bool AdapterFactory::getParams(const std::string& id, AdapterParams& params) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_entries.find(id);
    if (it == m_entries.end()) return false;
    params = it->second;
    return true;
}

std::string AdapterFactory::pluginFileName(const std::string& dll)
{
    if (dll.empty() || dll.find_first_of("/\\:") != std::string::npos || dll == "." || dll == "..") return {};
    auto endsWith = [&](const char* suffix) {
        const std::size_t n = std::strlen(suffix);
        return dll.size() > n && dll.compare(dll.size() - n, n, suffix) == 0;
    };
    std::string base = dll;
    if (endsWith(".dll") || endsWith(".DLL")) base = dll.substr(0, dll.size() - 4);
    if (endsWith(".so")) {
        return dll.compare(0, 3, "lib") == 0 ? dll : "lib" + dll;
    }
    if (base.empty() || base.front() == '.') return {};
    return "lib" + base + ".so";
}

void AdapterFactory::readEntry(Common::XmlConfig& config, AdapterParams& p, bool keepTimers) const
{
    const std::string at = kRoot + p.m_adapterID;
    auto str = [&](const char* key, std::string& field) { field = config.getString(at + key, std::string()); };
    auto flag = [&](const char* key, bool& field) { field = config.getBool(at + key, false); };
    auto num = [&](const char* key, int32_t& field) { field = config.getInt(at + key, 0); };
    str("/name", p.m_name);
    str("/type", p.m_type);
    str("/dll", p.m_dll);
    str("/source", p.m_source);
    flag("/auth", p.m_auth);
    flag("/confirm", p.m_confirm);
    str("/userProductInfo", p.m_userProductInfo);
    str("/authCode", p.m_authCode);
    p.setQuoteExchanges(config.getString(at + "/quoteExchanges", std::string()));
    str("/tradeAddrs", p.m_tradeAddrs);
    str("/quoteAddrs", p.m_quoteAddrs);
    str("/mktInfoAddrs", p.m_mktInfoAddrs);
    str("/brokerID", p.m_brokerID);
    str("/userID", p.m_userID);
    str("/investorID", p.m_investorID);
    str("/passwordT", p.m_passwordT);
    str("/passwordM", p.m_passwordM);
    str("/passwordQ", p.m_passwordQ);
    str("/topicID", p.m_topicID);
    flag("/usingUdp", p.m_usingUdp);
    flag("/multicast", p.m_multicast);
    flag("/parseSource", p.m_parseSource);
    flag("/parseBatch", p.m_parseBatch);
    flag("/enableRecord", p.m_enableRecord);
    str("/recordFile", p.m_recordFile);
    num("/recordStart", p.m_recordStart);
    num("/recordEnd", p.m_recordEnd);
    num("/sessionCount", p.m_sessionCount);
    if (!keepTimers) num("/syncTimeout", p.m_syncTimeout);
    str("/operWay", p.m_operWay);
    num("/accountType ", p.m_accountType); // the reader trims the blank
    str("/externalFile1", p.m_externalFile1);
    str("/externalFile2", p.m_externalFile2);
    str("/subSource", p.m_subSource);
    str("/subExchange", p.m_subExchange);
    str("/subDataType", p.m_subDataType);
    str("/subFlowType", p.m_subFlowType);
    str("/reserved", p.m_reserved);
    if (!keepTimers) num("/tickFreq", p.m_tickFreq);
    str("/allowedPeers", p.m_allowedPeers);
    str("/caFile", p.m_caFile);
}

int AdapterFactory::loadConfig(Common::XmlConfig& config)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string folder = config.getString(std::string(kRoot) + "pluginDir", std::string());
    if (!folder.empty()) m_pluginDir = folder;
    std::set<std::string> ids;
    // "settlement" lists the back-office adapters of a host; the other three are the
    // trading and market-data ones.
    for (const char* list : {"trade", "realMD", "staticMD", "settlement"}) {
        std::vector<std::string> pieces;
        splitString(config.getString(kRoot + std::string(list), std::string()), ",", pieces);
        ids.insert(pieces.begin(), pieces.end());
    }
    for (const std::string& id : ids) {
        AdapterParams params;
        params.m_adapterID = id;
        readEntry(config, params, false);
        m_entries[id] = params; // a replaced entry forgets its library without unloading it
    }
    return 0;
}

int AdapterFactory::updateOneConfig(Common::XmlConfig& config, std::string id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_entries.find(id);
    if (it == m_entries.end()) {
        std::printf("can't find %s in adapters\n", id.c_str());
        std::fflush(stdout);
        return 0;
    }
    AdapterParams& params = it->second;
    params.m_library = nullptr; // adapters made from it may still run: leave it loaded
    params.m_adapterID = id;
    readEntry(config, params, true);
    return 0;
}

template <class T>
boost::shared_ptr<T> AdapterFactory::create(const std::string& id, const char* symbol, const char* missingMessage,
                                            const UserInfo* user)
{
    using Creator = boost::shared_ptr<T> (*)(const AdapterParams&);
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_entries.find(id);
    if (it == m_entries.end()) {
        std::printf("unknown adapter:%s\n", id.c_str());
        std::fflush(stdout);
        return {};
    }
    AdapterParams& entry = it->second;
    if (entry.m_library == nullptr) {
        const std::string file = pluginFileName(entry.m_dll);
        void* library = nullptr;
        std::string reason;
        if (file.empty()) {
            reason = "not a plug-in name (a plain file name without folders is expected)";
        } else {
            library = ::dlopen((m_pluginDir + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
            if (library == nullptr) {
                const char* error = ::dlerror();
                reason = error ? error : "unknown error";
            }
        }
        if (library == nullptr) {
            std::printf("failed to load dll or so file:%s, reason:%s\n", entry.m_dll.c_str(), reason.c_str());
            std::fflush(stdout);
            return {};
        }
        entry.m_library = library;
    }
    void* address = ::dlsym(entry.m_library, symbol);
    Creator creator = address ? *static_cast<Creator*>(address) : nullptr;
    if (creator == nullptr) {
        std::printf(missingMessage, entry.m_dll.c_str());
        std::fflush(stdout);
        ::dlclose(entry.m_library);
        entry.m_library = nullptr;
        return {};
    }
    AdapterParams params = entry;
    if (user != nullptr) {
        params.m_userID = textOf(user->m_userID);
        params.m_investorID = textOf(user->m_accountID);
        params.m_passwordT = textOf(user->m_password);
    }
    try {
        return creator(params);
    } catch (const std::exception& e) {
        std::printf("adapter %s failed to start: %s\n", id.c_str(), e.what());
    } catch (...) {
        std::printf("adapter %s failed to start\n", id.c_str());
    }
    std::fflush(stdout);
    return {};
}

boost::shared_ptr<TradeAdapter> AdapterFactory::createTradeAdapter(const std::string& id)
{
    return create<TradeAdapter>(id, "createTradeAdapter", "no createTradeAdapter function in file:%s\n", nullptr);
}

boost::shared_ptr<QuoteAdapter> AdapterFactory::createQuoteAdapter(const std::string& id)
{
    return create<QuoteAdapter>(id, "createQuoteAdapter", "no createQuoteAdapter function in file:%s\n", nullptr);
}

boost::shared_ptr<MktInfoAdapter> AdapterFactory::createMktInfoAdapter(const std::string& id)
{
    return create<MktInfoAdapter>(id, "createMktInfoAdapter", "no createMktInfoAdapter function in file:%s\n",
                                  nullptr);
}

boost::shared_ptr<SettlementAdapter> AdapterFactory::createSettlementAdapter(const std::string& id)
{
    return create<SettlementAdapter>(id, "createSettlementAdapter",
                                     "no createSettlementAdapter function in file:%s\n", nullptr);
}

boost::shared_ptr<TradeAdapterEx> AdapterFactory::createTradeAdapterEx(const std::string& id, UserInfo info)
{
    return create<TradeAdapterEx>(id, "createTradeAdapterEx", "no createTradeAdapterEX function in file:%s\n",
                                  &info);
}

} // namespace Adapter
} // namespace Base
} // namespace QV
