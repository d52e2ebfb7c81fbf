// The kit's configuration, subscription parameters and subscriber, and the five entry points.
#include "T2Connection.h"
#include "T2Known.h"
#include "T2Pack.h"
#include "T2Subscriber.h"

#include <map>
#include <utility>
#include <vector>

namespace t2_standin {

IF2Packer* makePacker();
IF2UnPacker* makeUnPacker(void* buffer, unsigned int length);
IF2UnPacker* makeReadUnPacker(void* buffer, unsigned int length);

std::atomic<int>& liveObjects()
{
    static std::atomic<int> count{0};
    return count;
}

class T2Config : public Counted<CConfigInterface> {
public:
    int SetString(const char* section, const char* entry, const char* value) override
    {
        if (!section || !entry) return -1;
        m_entries[std::string(section) + "/" + entry] = value ? value : "";
        return 0;
    }
    const char* GetString(const char* section, const char* entry, const char* defaultValue) override
    {
        if (!section || !entry) return defaultValue;
        auto it = m_entries.find(std::string(section) + "/" + entry);
        return it == m_entries.end() ? defaultValue : it->second.c_str();
    }

private:
    std::map<std::string, std::string> m_entries;
};

class T2SubscribeParam : public Counted<CSubscribeParamInterface> {
public:
    void SetTopicName(const char* name) override { m_topic = name ? name : ""; }
    void SetFromNow(bool fromNow) override { m_fromNow = fromNow; }
    void SetReplace(bool replace) override { m_replace = replace; }
    void SetAppData(const void* data, int length) override
    {
        m_appData.assign(static_cast<const char*>(data), data && length > 0 ? std::size_t(length) : 0);
    }
    int SetFilter(const char* name, const char* value) override
    {
        if (!name) return -1;
        m_filters.emplace_back(name, value ? value : "");
        return 0;
    }
    void SetSendInterval(int interval) override { m_interval = interval; }

    // Parameters and the login's first row as one dataset for the gateway.
    Dataset toDataset() const
    {
        Dataset d;
        auto add = [&d](const std::string& name, const std::string& value) {
            d.columns.push_back(Column{name, 'S', 0, 0});
            d.cells.push_back(value);
        };
        add("topic_name", m_topic);
        add("from_now", m_fromNow ? "1" : "0");
        add("replace", m_replace ? "1" : "0");
        add("app_data", m_appData);
        add("send_interval", std::to_string(m_interval));
        for (const auto& f : m_filters) add("filter." + f.first, f.second);
        d.rows = 1;
        return d;
    }

private:
    std::string m_topic;
    bool m_fromNow = false;
    bool m_replace = false;
    std::string m_appData;
    std::vector<std::pair<std::string, std::string>> m_filters;
    int m_interval = 0;
};

T2Subscriber::T2Subscriber(T2Connection* connection, CSubCallbackInterface* callback)
    : m_connection(connection), m_callback(callback)
{
}

T2Subscriber::~T2Subscriber() { m_connection->detach(this); }

int T2Subscriber::SubscribeTopic(CSubscribeParamInterface* param, unsigned int timeoutMs, IF2UnPacker** answer,
                                 IF2Packer* login)
{
    if (answer) *answer = nullptr;
    auto* p = dynamic_cast<T2SubscribeParam*>(param);
    if (!p) return T2_ERR_ARGUMENT;
    std::vector<Dataset> sets{p->toDataset()};
    if (login && login->GetPackLen() > 0) {
        std::vector<Dataset> loginSets;
        if (!decodePacked(static_cast<const uint8_t*>(login->GetPackBuf()), std::size_t(login->GetPackLen()), loginSets))
            return T2_ERR_ARGUMENT;
        if (!loginSets.empty()) sets.push_back(loginSets[0]);
    }
    std::string reply;
    const int index = m_connection->subscribe(encodePacked(sets), timeoutMs, reply);
    if (index > 0) m_connection->attach(index, this);
    if (answer && !reply.empty()) {
        m_answerBytes = reply;
        *answer = makeUnPacker(&m_answerBytes[0], static_cast<unsigned int>(m_answerBytes.size()));
        if (*answer) (*answer)->AddRef();
    }
    return index;
}

int T2Subscriber::CancelSubscribeTopic(int subscribeIndex)
{
    m_connection->detach(this);
    return m_connection->cancel(subscribeIndex);
}

void T2Subscriber::deliver(int index, const char* data, int length)
{
    tagSubscribeRecvData recv{};
    m_callback->OnReceived(this, index, data, length, &recv);
}

} // namespace t2_standin

using namespace t2_standin;

T2SDK_API CConfigInterface* NewConfig() { return new T2Config; }

T2SDK_API CConnectionInterface* NewConnection(CConfigInterface* config)
{
    if (!config) return nullptr;
    return new T2Connection(config->GetString("t2sdk", "servers", ""), config->GetString("t2sdk", "login_name", ""));
}

T2SDK_API IF2Packer* NewPacker(int version) { return version == 2 ? makePacker() : nullptr; }

// A caller's unpacker is read at once: one pass over the buffer both checks and reads it.
T2SDK_API IF2UnPacker* NewUnPacker(void* buffer, unsigned int length) { return makeReadUnPacker(buffer, length); }

T2SDK_API CSubscribeParamInterface* NewSubscribeParam() { return new T2SubscribeParam; }

T2SDK_API int T2Standin_LiveObjects() { return liveObjects().load(); }
