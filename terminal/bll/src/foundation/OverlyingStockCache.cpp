#include <SarvikBLL/OverlyingStockCache.h>

#include <SarvikBLL/IStockDataCenter.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/StockOverlayBLL.h>
#include <SarvikBLL/TimerKLineSendData.h>
#include <SarvikBLL/Utility.h>

#include <algorithm>
#include <mutex>
#include <shared_mutex>

namespace {

void subscribeTimeShare(const QString& code, int exchange)
{
    IStockDataCenter* centre = IStockDataCenter::instance();
    if (!centre) return;
    TimerKLineSendData request;
    request.code = code;
    request.exchange = exchange;
    request.dayCount = 1;
    QDateTime first;
    centre->processTimerLine(request, first);
}

} // namespace

OverlyingStockCache::OverlyingStockCache(QObject* parent) : QObject(parent) {}

std::vector<Market::Quote::InstrumentKey> OverlyingStockCache::getAllKeys() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_keys;
}

void OverlyingStockCache::addKey(const QString& code, int exchange)
{
    {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        const Market::Quote::InstrumentKey key = Utility::convertKey(code, exchange);
        if (std::find(m_keys.begin(), m_keys.end(), key) != m_keys.end()) return;
        m_keys.push_back(key);
        subscribeTimeShare(code, exchange);
        LocalMemoryCache::getInstance()->getStockOverlayBLL()->addStruct(code, exchange);
    }
    emit sigAddKey();
}

void OverlyingStockCache::clearKeys()
{
    {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        if (IStockDataCenter* centre = IStockDataCenter::instance())
            for (const auto& key : m_keys) centre->unsubTimerLine(key);
        m_keys.clear();
        LocalMemoryCache::getInstance()->getStockOverlayBLL()->clearTable();
    }
    emit sigClearKey();
}

void OverlyingStockCache::intit()
{
    const std::vector<overlayStruct> rows = LocalMemoryCache::getInstance()->getStockOverlayBLL()->getAll();
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_keys.clear();
    for (const overlayStruct& row : rows) {
        m_keys.push_back(Utility::convertKey(row.code, row.exchange));
        subscribeTimeShare(row.code, row.exchange);
    }
}
