#pragma once

// Helpers of the broker bridge's tests: a thread-safe record of what a channel emitted, and
// the order manager pointed at a loopback order-management server.

#include <SarvikBLL/OMSManager.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/SystemSingleton.h>

#include <SarvikCommon/ReceiveLoginData.h>

#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brokertest {

// Emissions seen on any thread, as (name, text) pairs, with a bounded wait.
class Events {
public:
    void add(const std::string& name, const QString& text = QString())
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.emplace_back(name, text);
        m_cv.notify_all();
    }
    size_t count(const std::string& name) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t n = 0;
        for (const auto& e : m_events) n += e.first == name;
        return n;
    }
    // The texts of every event of that name, oldest first.
    QStringList all(const std::string& name) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QStringList texts;
        for (const auto& e : m_events)
            if (e.first == name) texts << e.second;
        return texts;
    }
    // The text of the last event of that name.
    QString last(const std::string& name) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_events.rbegin(); it != m_events.rend(); ++it) {
            if (it->first == name) return it->second;
        }
        return QString();
    }
    bool waitFor(const std::string& name, size_t n = 1, std::chrono::milliseconds limit = std::chrono::seconds(10)) const
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, limit, [&] {
            size_t k = 0;
            for (const auto& e : m_events) k += e.first == name;
            return k >= n;
        });
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    std::vector<std::pair<std::string, QString>> m_events;
};

// Waits until `pred` holds, polling; false after the limit.
inline bool eventually(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Makes SystemSingleton's order-system address (and funds account) what a test needs.
inline void setOmsUrl(const QString& url)
{
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/config.ini");
    {
        QSettings ini(path, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Service"));
        ini.setValue(QStringLiteral("OMSUrlDay"), url);
        ini.endGroup();
        ini.sync();
    }
    SystemSingleton::getInstance()->loadConfig(path);
}

inline void setFundsAccount(const QString& account, const QString& type = QStringLiteral("1"))
{
    ReceiveLoginData data = SystemSingleton::getInstance()->getUserInfo();
    data.funds_info.funds_account = account;
    data.funds_info.type = type;
    SystemSingleton::getInstance()->setUserInfo(data);
}

} // namespace brokertest
