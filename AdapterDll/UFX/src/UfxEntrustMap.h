#pragma once

// The pending-order map: the orders this adapter entered, by their third reference (the
// host's local order reference), with the host's order copy and the order's UfxEntrust.
// Any thread. The records themselves are read and written under recordMutex().

#include "UfxRecords.h"

#include <QV/Base/Adapter/TradeRecords.h>

#include <boost/shared_ptr.hpp>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

class UfxEntrustMap {
public:
    using Entry = std::pair<boost::shared_ptr<OrderInsert>, boost::shared_ptr<UfxEntrust>>;

    bool insertData(const boost::shared_ptr<OrderInsert>& order, const boost::shared_ptr<UfxEntrust>& entrust);
    bool findData(const std::string& key, boost::shared_ptr<OrderInsert>& order, boost::shared_ptr<UfxEntrust>& entrust);
    // Every order whose state is not final, for the catch-up after a reconnection, in the
    // order of their references.
    std::vector<Entry> openOrders();
    std::size_t size();
    void clear();
    // Guards the members of every stored OrderInsert copy and UfxEntrust.
    std::mutex& recordMutex() { return m_recordMutex; }

private:
    std::recursive_mutex m_mutex;
    // Hashed: every entry and push looks its order up, and the map holds the whole day's orders.
    std::unordered_map<std::string, Entry> m_map;
    std::mutex m_recordMutex;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
