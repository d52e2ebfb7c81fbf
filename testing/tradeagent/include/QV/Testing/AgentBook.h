#pragma once

// The book both loopback agents trade from: orders fill at once at their price unless their
// instrument code begins with "Q" (those queue until cancelled); positions and funds follow
// the fills. Thread-safe.

#include <QV/Base/Adapter/TradeRecords.h>

#include <mutex>
#include <string>
#include <vector>

namespace QV::Testing {

class AgentBook {
public:
    struct Outcome {
        int errorId = 0;
        std::string errorMsg;
        std::vector<Base::Adapter::OrderRtn> orders; // reports to push, in order
        std::vector<Base::Adapter::TradeRtn> trades;
    };

    AgentBook();

    Outcome insert(const Base::Adapter::OrderInsert& order);
    Outcome cancel(const Base::Adapter::OrderCancel& cancel);

    std::vector<Base::Adapter::OrderQryRsp> orders();
    std::vector<Base::Adapter::TradeQryRsp> trades();
    std::vector<Base::Adapter::PositionQryRsp> positions();
    std::vector<Base::Adapter::PositionDetailsQryRsp> details();
    Base::Adapter::AccountQryRsp account();

    void setAccount(const std::string& user, const std::string& account);
    void setAvailable(double available);
    // Empties every list (orders, fills, positions); funds stay.
    void clear();

private:
    std::mutex m_mutex;
    std::string m_user, m_account;
    std::vector<Base::Adapter::OrderRtn> m_orders;
    std::vector<Base::Adapter::TradeRtn> m_trades;
    std::vector<Base::Adapter::PositionStatics> m_positions;
    std::vector<Base::Adapter::PositionDetail> m_details;
    double m_available = 1000000.0;
    int m_nextOrder = 1;
    int m_nextTrade = 1;
};

} // namespace QV::Testing
