#include "OrderRefMap.h"

namespace QV {
namespace Base {
namespace Adapter {

void OrderRefMap::set(const std::string& orderNo, const std::string& orderLocalRef)
{
    if (orderNo.empty()) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto inserted = m_byNumber.emplace(orderNo, Entry{});
    Entry& entry = inserted.first->second;
    if (inserted.second) entry.seen = ++m_sequence;
    if (entry.ref == orderLocalRef && !inserted.second) return;
    entry.ref = orderLocalRef;
    if (orderLocalRef.empty()) return;
    // The newest order keeps the reference: an older order's late report does not take it back.
    auto& number = m_byRef[orderLocalRef];
    if (number.empty()) {
        number = orderNo;
        return;
    }
    auto current = m_byNumber.find(number);
    if (current == m_byNumber.end() || current->second.seen <= entry.seen) number = orderNo;
}

std::string OrderRefMap::refOf(const std::string& orderNo) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_byNumber.find(orderNo);
    return it == m_byNumber.end() ? std::string() : it->second.ref;
}

std::string OrderRefMap::numberOf(const std::string& orderLocalRef) const
{
    if (orderLocalRef.empty()) return std::string();
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_byRef.find(orderLocalRef);
    if (it == m_byRef.end()) return std::string();
    // The number may since carry another reference.
    auto entry = m_byNumber.find(it->second);
    return entry != m_byNumber.end() && entry->second.ref == orderLocalRef ? it->second : std::string();
}

} // namespace Adapter
} // namespace Base
} // namespace QV
