#include "NetLogTexts.h"

#include "NetClock.h"
#include "NetUtil.h"

#include <QV/Base/Common/LogMacros.h>

#include <cstdint>

namespace QV {
namespace Base {
namespace Rpc {

namespace {

const char* const kLogger = NetUtil::kLogger;
using Ends = NetLogTexts::Ends;
using Ec = boost::system::error_code;

std::string beiJing(std::int32_t wall)
{
    return NetClock::beiJingText(static_cast<std::uint32_t>(wall));
}

// The framework's texts.
const NetLogTexts kFramework = {
    [](const void*) {},
    [](const void*, const Ends&) {},
    [](const Ends& e, bool connected, const Ec& ec) {
        QV_LOG_WARN(kLogger, "call handleConnectionError (from %s to %s), Connected:%d, error:%d, msg:%s",
                    e.local.c_str(), e.peer.c_str(), connected ? 1 : 0, ec.value(), ec.message().c_str());
    },
    [](bool remote, const Ec& ec) {
        QV_LOG_ERROR(kLogger, "call onConnected, get %s failed, error:%d, msg:%s",
                     remote ? "remote_endpoint" : "local_endpoint", ec.value(), ec.message().c_str());
    },
    [](const Ends& e, const void* self) {
        QV_LOG_INFO(kLogger, "onConnected(from %s to %s), %p", e.peer.c_str(), e.local.c_str(), self);
    },
    [](const Ends&, const Ec&) {},
    [](const Ends& e) {
        QV_LOG_WARN(kLogger, "call async_read_some failed (from %s to %s)", e.local.c_str(), e.peer.c_str());
    },
    [](const Ends& e, const Ec&) {
        QV_LOG_WARN(kLogger, "call handleRecvData failed (from %s to %s)", e.local.c_str(), e.peer.c_str());
    },
    [](const Ends& e, std::uint32_t length) {
        QV_LOG_WARN(kLogger, "package length %u out of range (from %s to %s), closing", length, e.local.c_str(),
                    e.peer.c_str());
    },
    [](const Ends& e, std::uint32_t peerSeconds) {
        QV_LOG_INFO(kLogger, "recv a heartbeat(from %s to %s), peer timestamp:%s", e.peer.c_str(), e.local.c_str(),
                    NetClock::beiJingText(peerSeconds).c_str());
    },
    [](const Ends&, int type, int length) {
        QV_LOG_FATAL(kLogger, "m_compressor.Decompress failed, compress=%d, contentLen=%d", type, length);
    },
    [](const Ends& e, const SendQueue::Appended& r, std::int64_t limit) {
        QV_LOG_ERROR(kLogger,
                     "WaitingBuf(from %s to %s) will expand, current(%d,%d), isSending(%d)--->hope(%d), but "
                     "exceeds the limit(%d)",
                     e.local.c_str(), e.peer.c_str(), r.capacity, r.length, r.wasSending ? 1 : 0, (int)r.need,
                     (int)limit);
    },
    [](const Ends& e, const SendQueue::Appended& r) {
        QV_LOG_WARN(kLogger,
                    "WaitingBuf(from %s to %s) will expand, current(%d,%d), isSending(%d)--->hope(%d), realSize(%d)",
                    e.local.c_str(), e.peer.c_str(), r.capacity, r.length, r.wasSending ? 1 : 0, (int)r.need,
                    (int)r.newCapacity);
    },
    [](const Ends& e, const SendQueue::Appended& r) {
        QV_LOG_FATAL(kLogger,
                     "WaitingBuf(from %s to %s) expand failed, current(%d, %d), isSending(%d)--->hope(%d), "
                     "realSize(%d)",
                     e.local.c_str(), e.peer.c_str(), r.capacity, r.length, r.wasSending ? 1 : 0, (int)r.need,
                     (int)r.newCapacity);
    },
    [](const Ends& e, const Ec& ec) {
        QV_LOG_ERROR(kLogger, "call handleSendData(from %s to %s), error:%d, msg:%s", e.local.c_str(), e.peer.c_str(),
                     ec.value(), ec.message().c_str());
    },
    [](const Ends& e, int seconds, int bytes) {
        QV_LOG_ERROR(kLogger, "socket aysnc_write delay(from %s to %s) %d sec, sendingSize(%d)", e.local.c_str(),
                     e.peer.c_str(), seconds, bytes);
    },
    true,
    true,
    [](const Ends& e, const NetLogTexts::HeartbeatState& s) {
        QV_LOG_INFO(kLogger,
                    "send a heartbeat(from %s to %s), waitingBuf(%d,%d), isSending(%d), sendingSize(%d), "
                    "isConnected(%d), lastSendTime(%s), lastRecvTime(%s)",
                    e.local.c_str(), e.peer.c_str(), s.waitingCapacity, s.waitingLen, s.isSending ? 1 : 0,
                    s.sendingSize, s.connected ? 1 : 0, beiJing(s.lastSendWall).c_str(),
                    beiJing(s.lastRecvWall).c_str());
    },
    [](const Ends& e, int, int limitSeconds, std::int32_t nowWall, std::int32_t lastWall) {
        QV_LOG_WARN(kLogger, "recv data timeout(from %s to %s), current setting:%d sec, now:%s, last:%s",
                    e.local.c_str(), e.peer.c_str(), limitSeconds, beiJing(nowWall).c_str(), beiJing(lastWall).c_str());
    },
};

// TradeGate's texts.
const NetLogTexts kTradeGate = {
    [](const void* self) {
        QV_LOG_DEBUG(kLogger, "Connection construct, ptr: %lld", (long long)(std::intptr_t)self);
    },
    [](const void* self, const Ends& e) {
        QV_LOG_DEBUG(kLogger, "Connection deconstruct, ptr: %lld, peer: %s", (long long)(std::intptr_t)self,
                     e.peer.c_str());
    },
    [](const Ends& e, bool connected, const Ec& ec) {
        QV_LOG_WARN(kLogger, "Handle connection error, peer: %s, local: %s, is_connected:%d, err_id:%d, err_msg:%s",
                    e.peer.c_str(), e.local.c_str(), connected ? 1 : 0, ec.value(), ec.message().c_str());
    },
    [](bool remote, const Ec& ec) {
        QV_LOG_ERROR(kLogger, "Failed to get %s in onConnected, error: %d, msg: %s",
                     remote ? "remote_endpoint" : "local_endpoint", ec.value(), ec.message().c_str());
    },
    [](const Ends& e, const void*) {
        QV_LOG_DEBUG(kLogger, "On connected, peer: %s, local: %s", e.peer.c_str(), e.local.c_str());
    },
    [](const Ends& e, const Ec& ec) {
        QV_LOG_DEBUG(kLogger, "On disconnected, peer: %s, local: %s, err_id:%d, err_msg:%s", e.peer.c_str(),
                     e.local.c_str(), ec.value(), ec.message().c_str());
    },
    [](const Ends& e) {
        QV_LOG_WARN(kLogger, "Exception occurred in calling async_read_some, peer: %s", e.peer.c_str());
    },
    [](const Ends& e, const Ec& ec) {
        QV_LOG_WARN(kLogger, "Handle recv data error, peer: %s, local: %s, err_id: %d, err_msg: %s", e.peer.c_str(),
                    e.local.c_str(), ec.value(), ec.message().c_str());
    },
    [](const Ends& e, std::uint32_t length) {
        QV_LOG_WARN(kLogger, "Package length is not normal %d", static_cast<int>(length));
        QV_LOG_WARN(kLogger, "Connection (%s, %s) package len error", e.local.c_str(), e.peer.c_str());
    },
    [](const Ends& e, std::uint32_t peerSeconds) {
        QV_LOG_DEBUG(kLogger, "Recv a heartbeat from [%s], time: %d, delay: %d (sec)", e.peer.c_str(),
                     static_cast<int>(peerSeconds), NetClock::wallSeconds() - static_cast<std::int32_t>(peerSeconds));
    },
    [](const Ends& e, int type, int length) {
        QV_LOG_ERROR(kLogger, "Decompress failed, comp_type: %d, org_len: %d, peer: %s", type, length, e.peer.c_str());
    },
    [](const Ends& e, const SendQueue::Appended& r, std::int64_t limit) {
        QV_LOG_ERROR(kLogger,
                     "Required buffer size exceeds the limit (max) value, peer: %s, cur: %d/%d, need_size: %d, "
                     "max_size: %d, is_sending: %d",
                     e.peer.c_str(), r.length, r.capacity, (int)r.need, (int)limit, r.wasSending ? 1 : 0);
    },
    [](const Ends& e, const SendQueue::Appended& r) {
        QV_LOG_DEBUG(kLogger, "Expand waiting buf, peer: %s, cur: %d/%d, need_size: %d, dest_size: %d, is_sending: %d",
                     e.peer.c_str(), r.length, r.capacity, (int)r.need, (int)r.newCapacity, r.wasSending ? 1 : 0);
    },
    [](const Ends& e, const SendQueue::Appended& r) {
        QV_LOG_FATAL(kLogger,
                     "Failed to expand waiting buf, peer: %s, cur: %d/%d, need_size: %d, dest_size: %d, "
                     "is_sending: %d",
                     e.peer.c_str(), r.length, r.capacity, (int)r.need, (int)r.newCapacity, r.wasSending ? 1 : 0);
    },
    [](const Ends& e, const Ec& ec) {
        QV_LOG_WARN(kLogger, "Handle send data error, peer: %s, local: %s, err_id: %d, err_msg: %s", e.peer.c_str(),
                    e.local.c_str(), ec.value(), ec.message().c_str());
    },
    [](const Ends& e, int seconds, int bytes) {
        QV_LOG_WARN(kLogger, "Socket async_write delay up to %d sec, peer: %s, local: %s, sent_size: %d", seconds,
                    e.peer.c_str(), e.local.c_str(), bytes);
    },
    false,
    false,
    [](const Ends& e, const NetLogTexts::HeartbeatState& s) {
        QV_LOG_DEBUG(kLogger, "Send a heartbeat to [%s], last_send_time: %d, last_recv_time: %d, is_connected: %d",
                     e.peer.c_str(), s.lastSendWall, s.lastRecvWall, s.connected ? 1 : 0);
    },
    [](const Ends& e, int intervalSeconds, int, std::int32_t nowWall, std::int32_t lastWall) {
        QV_LOG_WARN(kLogger, "Recv data timeout, peer: %s, interval: %d (seconds), now: %d, last: %d", e.peer.c_str(),
                    intervalSeconds, nowWall, lastWall);
    },
};

} // namespace

const NetLogTexts& NetLogTexts::of(NetConnectionSettings::LogTexts flavour)
{
    return flavour == NetConnectionSettings::LogTexts::TradeGate ? kTradeGate : kFramework;
}

} // namespace Rpc
} // namespace Base
} // namespace QV
