#include "UfxSubCallback.h"

#include "UfxLog.h"

#include <QV/Base/Common/LogMacros.h>

#include <boost/make_shared.hpp>

#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {


UfxSubCallback::UfxSubCallback() = default;

UfxSubCallback::~UfxSubCallback()
{
    Finish();
    m_sigSubscriber.disconnect_all_slots();
}

CErrorInfo UfxSubCallback::Init()
{
    CErrorInfo r;
    Finish();
    do {
        m_config = NewConfig();
        if (!m_config) {
            r = CErrorInfo{-1, "NewConfig fail."};
            break;
        }
        m_config->AddRef();
        m_config->SetString("t2sdk", "servers", m_servers.c_str());
        m_config->SetString("t2sdk", "login_name", m_operatorNo.c_str());
        m_config->SetString("t2sdk", "writedata", "1");

        m_subscribeParam = NewSubscribeParam();
        if (!m_subscribeParam) {
            r = CErrorInfo{-1, "NewSubscribeParam fail."};
            break;
        }
        m_subscribeParam->AddRef();
        m_subscribeParam->SetTopicName("ufx_topic");
        m_subscribeParam->SetFromNow(true);
        m_subscribeParam->SetReplace(true);
        // Nine bytes go out: a shorter setting is padded with zeros, never read past its end.
        char appData[9] = {0};
        std::memcpy(appData, m_appData.data(), std::min<std::size_t>(9, m_appData.size()));
        m_subscribeParam->SetAppData(appData, 9);
        m_subscribeParam->SetFilter("operator_no", m_operatorNo.c_str());
        m_subscribeParam->SetFilter("market_no", m_marketNoFilter.c_str());
        m_subscribeParam->SetSendInterval(0);

        m_conn = NewConnection(m_config);
        if (!m_conn) {
            r = CErrorInfo{-1, "NewConnection fail."};
            break;
        }
        m_conn->AddRef();
        if (m_conn->Create2BizMsg(this) != 0) {
            r = CErrorInfo{-1, "Create2BizMsg fail."};
            break;
        }
        const int c = m_conn->Connect(1000);
        if (c != 0) {
            r = CErrorInfo{c, std::string("Connect fail. ") + m_conn->GetErrorMsg(c)};
            break;
        }
        m_subscriber = m_conn->NewSubscriber(this, m_subscribeName.c_str(), 1000, 256, 512);
        if (!m_subscriber) {
            r = CErrorInfo{-1, std::string("NewSubscriber fail. ") + m_conn->GetMCLastError()};
            break;
        }
        m_subscriber->AddRef();

        IF2Packer* login = NewPacker(2);
        if (!login) {
            r = CErrorInfo{-1, "NewPacker fail."};
            break;
        }
        login->AddRef();
        PackerGuard guard(login);
        login->BeginPack();
        login->AddField("login_operator_no", 'S', 16, 0);
        login->AddField("password", 'S', 32, 0);
        login->AddStr(m_operatorNo.c_str());
        login->AddStr(m_password.c_str());
        login->EndPack();
        IF2UnPacker* answer = nullptr;
        const int index = m_subscriber->SubscribeTopic(m_subscribeParam, 1000, &answer, login);
        QV_LOG_DEBUG(kLog, "SubscribeTopic,ret=%d,", index);
        if (answer) answer->Release();
        if (index > 0) m_subscribeIndex = index;
        else r = CErrorInfo{-1, std::string("SubscribeTopic fail. ") + m_conn->GetErrorMsg(index)};
    } while (false);
    QV_LOG_DEBUG(kLog, "CSubCallback::Init, ErrorCode=%d, ErrorMsg=%s", r.ErrorCode, r.ErrorMsg.c_str());
    if (r.ErrorCode != 0) Finish();
    return r;
}

void UfxSubCallback::Finish()
{
    if (m_subscriber) {
        if (m_subscribeIndex > 0) {
            const int c = m_subscriber->CancelSubscribeTopic(m_subscribeIndex);
            const std::string msg = m_conn ? m_conn->GetErrorMsg(c) : "m_conn不存在.";
            if (c != 0) QV_LOG_ERROR(kLog, "CancelSubscribeTopic,ret=%d,msg=%s,", c, msg.c_str());
            m_subscribeIndex = 0;
        }
        m_subscriber->Release();
        m_subscriber = nullptr;
    }
    if (m_conn) {
        m_conn->Close(); // returns once the kit's thread has delivered its last callback
        m_conn->Release();
        m_conn = nullptr;
    }
    if (m_subscribeParam) {
        m_subscribeParam->Release();
        m_subscribeParam = nullptr;
    }
    if (m_config) {
        m_config->Release();
        m_config = nullptr;
    }
}

void UfxSubCallback::OnReceived(CSubscribeInterface*, int, const void* data, int length, tagSubscribeRecvData*)
{
    if (m_pushSink) {
        m_pushSink(static_cast<const char*>(data), data ? length : 0);
        return;
    }
    readPush(data, length);
}

void UfxSubCallback::readPush(const void* data, int length)
{
    try {
        if (Common::Log::isDebugEnabled(kLog)) {
            // Traced: the push goes through its own holder, whose lines tell its life.
            RwIF2UnPacker holder("OnReceived");
            holder.LoadIF2UnPackerPackBuf(data, length);
            deliver(holder.GetIF2UnPacker());
            return;
        }
        // Otherwise the kit's bytes are read where they lie (they last for the callback): a
        // push costs no copy of its bytes.
        IF2UnPacker* u = data && length > 0 ? NewUnPacker(const_cast<void*>(data), static_cast<unsigned int>(length)) : nullptr;
        if (u) u->AddRef();
        struct Release {
            IF2UnPacker* u;
            ~Release()
            {
                if (u) u->Release();
            }
        } release{u};
        deliver(u);
    } catch (const std::exception& e) {
        QV_LOG_ERROR(kLog, "CCallback::OnReceived,exception=%s", e.what());
    }
}

void UfxSubCallback::deliver(IF2UnPacker* u)
{
    if (!u) {
        QV_LOG_WARN(kLog, "CCallback::OnReceived, nullptr==lpUnPack");
        return;
    }
    if (u->IsEOF()) {
        QV_LOG_WARN(kLog, "CCallback::OnReceived, lpUnPack->IsEOF()==%d", u->IsEOF());
        return;
    }
    UfxApi::LogUnPacker(u, "OnReceived");
    // The record is used again for the next push unless a slot kept it.
    if (!m_record || m_record.use_count() != 1) m_record = boost::make_shared<UfxSubscriber>();
    m_columns.update(u);
    ReadSubscriber(u, *m_record, m_columns.indexes());
    m_sigSubscriber(m_record);
}

void UfxSubCallback::OnConnect(CConnectionInterface*) { QV_LOG_DEBUG(kLog, "UfxSubCallback::OnConnect."); }
void UfxSubCallback::OnSafeConnect(CConnectionInterface*) { QV_LOG_DEBUG(kLog, "UfxSubCallback::OnSafeConnect."); }
void UfxSubCallback::OnRegister(CConnectionInterface*) { QV_LOG_DEBUG(kLog, "UfxSubCallback::OnRegister."); }

void UfxSubCallback::OnClose(CConnectionInterface* connection)
{
    m_subscribeIndex = -1;
    QV_LOG_INFO(kLog, "UfxSubCallback::OnClose, with connection status=%d",
                connection ? connection->GetConnectStatus() : 0);
}

} // namespace Adapter
} // namespace Base
} // namespace QV
