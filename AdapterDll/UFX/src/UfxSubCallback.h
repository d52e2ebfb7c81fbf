#pragma once

// UfxSubCallback: the push link, its own T2 connection with a subscription of "ufx_topic"
// filtered to the adapter's operator and markets. Init and Finish: the adapter's serialised
// lifecycle calls only (start, stop, the heartbeat); the callbacks run on the kit's thread.

#include "UfxApi.h"
#include "UfxRecords.h"

#include <QV/sdk/t2sdk/t2sdk_interface.h>

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <functional>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

class UfxSubCallback : public CSubCallbackInterface, public CCallbackInterface {
public:
    UfxSubCallback();
    ~UfxSubCallback() override;

    CErrorInfo Init();
    void Finish();

    std::string m_servers;
    std::string m_marketNoFilter;
    std::string m_appData;
    std::string m_operatorNo;
    std::string m_password;
    std::string m_subscribeName;
    std::atomic<int> m_subscribeIndex{0};
    boost::signals2::signal<void(boost::shared_ptr<UfxSubscriber>)> m_sigSubscriber;
    // When set, a push is only handed to it as bytes on the kit's thread, and is read and
    // raised on m_sigSubscriber by readPush wherever the sink passes it on (one thread).
    std::function<void(const char* data, int length)> m_pushSink;
    void readPush(const void* data, int length);

    // IKnown (both bases): the object lives as long as the adapter, not by these counts.
    unsigned long QueryInterface(const char*, IKnown** out) override
    {
        if (out) *out = nullptr;
        return 0;
    }
    unsigned long AddRef() override { return 0; }
    unsigned long Release() override { return 0; }

    void OnReceived(CSubscribeInterface* subscriber, int subscribeIndex, const void* data, int length,
                    tagSubscribeRecvData* recvData) override;
    void OnRecvTickMsg(CSubscribeInterface*, int, const char*) override {}
    void OnConnect(CConnectionInterface* connection) override;
    void OnSafeConnect(CConnectionInterface* connection) override;
    void OnRegister(CConnectionInterface* connection) override;
    void OnClose(CConnectionInterface* connection) override;
    void OnSent(CConnectionInterface*, int, void*, void*, int) override {}
    void Reserved1(void*, void*, void*, void*) override {}
    void Reserved2(void*, void*, void*, void*) override {}
    int Reserved3() override { return 0; }
    void Reserved4() override {}
    void Reserved5() override {}
    void Reserved6() override {}
    void Reserved7() override {}
    void OnReceivedBiz(CConnectionInterface*, int, const void*, int) override {}
    void OnReceivedBizEx(CConnectionInterface*, int, void*, const void*, int) override {}
    void OnReceivedBizMsg(CConnectionInterface*, int, void*) override {}

private:
    // One push read from its unpacker (none: the bytes were not a packed buffer) and raised.
    void deliver(IF2UnPacker* unpacker);

    CConnectionInterface* m_conn = nullptr;
    CSubscribeInterface* m_subscriber = nullptr;
    CSubscribeParamInterface* m_subscribeParam = nullptr;
    CConfigInterface* m_config = nullptr;
    boost::shared_ptr<UfxSubscriber> m_record; // the kit thread's, used again while no slot keeps it
    SubscriberColumns m_columns;               // the kit thread's
};

} // namespace Adapter
} // namespace Base
} // namespace QV
