#pragma once

#include "SendQueue.h"

#include <QV/Base/Rpc/NetConnectionSettings.h>

#include <boost/system/error_code.hpp>

#include <cstdint>
#include <string>

namespace QV {
namespace Base {
namespace Rpc {

// The log lines of a framed connection, one table per flavour of texts (the framework's and
// TradeGate's): the connection picks its table once and every log site calls one entry, so
// the transport reads as one path whichever texts it writes.
struct NetLogTexts {
    // The two ends of the connection as its lines name them.
    struct Ends {
        const std::string& local;
        const std::string& peer;
    };
    // What a heartbeat line may show.
    struct HeartbeatState {
        std::int32_t lastSendWall;
        std::int32_t lastRecvWall;
        bool connected;
        int waitingCapacity;
        int waitingLen;
        int sendingSize;
        bool isSending;
    };

    void (*constructed)(const void* self);
    void (*destroyed)(const void* self, const Ends& ends);
    void (*connectionError)(const Ends& ends, bool connected, const boost::system::error_code& ec);
    void (*endpointFailed)(bool remote, const boost::system::error_code& ec);
    void (*connected)(const Ends& ends, const void* self);
    void (*disconnected)(const Ends& ends, const boost::system::error_code& ec);
    void (*readNotStarted)(const Ends& ends);
    void (*readFailed)(const Ends& ends, const boost::system::error_code& ec);
    void (*badLength)(const Ends& ends, std::uint32_t length);
    void (*heartbeatReceived)(const Ends& ends, std::uint32_t peerSeconds);
    void (*decompressFailed)(const Ends& ends, int type, int length);
    void (*queueOverLimit)(const Ends& ends, const SendQueue::Appended& r, std::int64_t limit);
    void (*queueGrew)(const Ends& ends, const SendQueue::Appended& r);
    void (*queueNoMemory)(const Ends& ends, const SendQueue::Appended& r);
    void (*writeFailed)(const Ends& ends, const boost::system::error_code& ec);
    void (*slowWrite)(const Ends& ends, int seconds, int bytes);
    // Whether a slow write that failed is logged as slow too (before the failure).
    bool slowWriteLoggedOnFailure;
    // Whether the heartbeat line needs the send queue's figures (they cost a lock).
    bool heartbeatShowsQueue;
    void (*heartbeatSent)(const Ends& ends, const HeartbeatState& state);
    void (*receiveTimeout)(const Ends& ends, int intervalSeconds, int limitSeconds, std::int32_t nowWall,
                           std::int32_t lastWall);

    static const NetLogTexts& of(NetConnectionSettings::LogTexts flavour);
};

} // namespace Rpc
} // namespace Base
} // namespace QV
