#pragma once

#include <QV/Base/Adapter/AdapterParams.h>
#include <QV/Base/Adapter/Export.h>

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <mutex>
#include <string>

// Plug-ins mark their definitions of the static create functions this way: hidden, so that
// two loaded plug-ins never bind each other's definition; the factory reaches each one
// through the pointer the plug-in exports (QV_ADAPTER_PLUGIN_ENTRY).
#define QV_ADAPTER_CREATOR __attribute__((visibility("hidden")))

// Exports, under the plain name the factory looks up, a pointer to a plug-in's create
// function:  QV_ADAPTER_PLUGIN_ENTRY(createTradeAdapter, &TradeAdapter::createTradeAdapter)
#define QV_ADAPTER_PLUGIN_ENTRY(name, function)                                              \
    extern "C" {                                                                             \
    __attribute__((visibility("default"))) decltype(function) name = function;               \
    }

namespace QV {
namespace Base {
namespace Adapter {

enum AdapterStatus : int32_t {
    Initial = 0,   // built, not connected
    Connected = 1, // front connected, not logged in (also after the front was lost)
    Online = 2,    // logged in and ready
    LoggedOut = 3, // the peer confirmed a logout
};

// The base of every adapter: its settings, its state and its connection signals.
// Signals are raised on the adapter's own threads; slots copy what they keep and must not
// block. Connecting and disconnecting slots: any thread.
class QV_ADAPTER_API Adapter {
public:
    virtual ~Adapter();

    // Connects and logs in; progress is reported through the signals and the status.
    // 0 when the start was launched, negative when it could not be.
    virtual int start() = 0;
    // Disconnects and releases the peer's resources.
    virtual int stop() = 0;

    // Any thread.
    bool isOnline() const { return m_status == Online; }
    const AdapterParams& getParams() const { return m_params; }
    // Why the last start could not be launched, for the operator; empty when the plug-in
    // gave no reason (its log has the details) or the start was launched. Any thread.
    std::string startError() const;

    // (text, address of the front): the front connection is up.
    boost::signals2::signal<void(const std::string&, const std::string&)> sigConnected;
    // (text, address of the front, the peer's reason code): the front connection is lost.
    boost::signals2::signal<void(const std::string&, const std::string&, int)> sigDisconnected;

protected:
    explicit Adapter(const AdapterParams& params);
    Adapter(const Adapter&) = delete;
    Adapter& operator=(const Adapter&) = delete;

    // The plug-in's reason for a start that returns a negative result; "" clears it.
    void setStartError(const std::string& reason);

    AdapterParams m_params;
    volatile int32_t m_status; // AdapterStatus; plain assignments on the adapter's threads
    std::recursive_mutex m_mutex; // for the subclasses' own state

private:
    mutable std::mutex m_startErrorMutex;
    std::string m_startError;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
