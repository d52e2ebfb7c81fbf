#include "UfxEntrustMap.h"

#include "UfxCodes.h"

#include <algorithm>

namespace QV {
namespace Base {
namespace Adapter {

bool UfxEntrustMap::insertData(const boost::shared_ptr<OrderInsert>& order, const boost::shared_ptr<UfxEntrust>& entrust)
{
    if (!order || !entrust) return false;
    const std::string key = order->m_orderLocalRef;
    if (key.empty() || key != entrust->third_reff) return false;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_map.emplace(key, Entry(order, entrust)).second;
}

bool UfxEntrustMap::findData(const std::string& key, boost::shared_ptr<OrderInsert>& order,
                             boost::shared_ptr<UfxEntrust>& entrust)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_map.find(key);
    if (it == m_map.end()) return false;
    order = it->second.first;
    entrust = it->second.second;
    return true;
}

std::vector<UfxEntrustMap::Entry> UfxEntrustMap::openOrders()
{
    std::vector<std::pair<const std::string*, Entry>> open;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    {
        std::lock_guard<std::mutex> records(m_recordMutex);
        for (auto& kv : m_map) {
            bool known = false;
            if (kv.second.second->entrust_no != 0 && !isFinalUfxEntrustState(kv.second.second->entrust_state, known))
                open.emplace_back(&kv.first, kv.second);
        }
    }
    std::sort(open.begin(), open.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
    std::vector<Entry> out;
    out.reserve(open.size());
    for (auto& o : open) out.push_back(std::move(o.second));
    return out;
}

std::size_t UfxEntrustMap::size()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_map.size();
}

void UfxEntrustMap::clear()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_map.clear();
}

} // namespace Adapter
} // namespace Base
} // namespace QV
