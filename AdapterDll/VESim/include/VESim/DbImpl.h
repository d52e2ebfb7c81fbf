#pragma once

#include <VESim/SimRows.h>

#include <QV/Base/Persistence/SqlValue.h>

#include <memory>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Persistence {
class SqlDB;
}
} // namespace Base
namespace AdapterDll {
namespace VESim {

template <class Row>
class SqlTable;

// The only place where the simulated exchange's SQL is written. Two layouts: the tables of
// the signal-based adapter (AccountInfo, PositionStatics, PositionDetail, InterOrderRtn,
// InterTradeRtn) and those of the synchronous one (the same names ending in "EX", with
// password columns that are always written empty and no position details).
// Conditions are SQL text over "?" parameters whose values are bound, never spliced in.
// One thread at a time (the adapter's request strand, or the host's calling thread).
class DbImpl {
public:
    enum class Layout { VE, VEAsyc };

    explicit DbImpl(Layout layout);
    virtual ~DbImpl();
    DbImpl(const DbImpl&) = delete;
    DbImpl& operator=(const DbImpl&) = delete;

    // 0, or -1 when a database is already open or the URL cannot be opened.
    int open(const std::string& url);
    bool isOpen() const { return m_db != nullptr; }
    // The statements that create the layout's tables with the keys "replace" relies on.
    static std::vector<std::string> schema(Layout layout);
    // Runs schema(layout) ("if not exists"); 0 or -1.
    int createTables();

    // One order's writes are one transaction.
    int begin();
    int commit();
    int rollback();
    // One order inside a larger transaction: its writes stand or go together.
    int savepoint();
    int releaseSavepoint();
    int rollbackToSavepoint();

    int selectAccountInfo(const std::string& where, const Base::Persistence::SqlValues& args, std::vector<AccountRow>& rows);
    int replaceAccountInfo(const AccountRow& row);
    int selectPositionStatics(const std::string& where, const Base::Persistence::SqlValues& args, std::vector<PositionRow>& rows);
    int replacePositionStatics(const PositionRow& row);
    // Deletes the row of one position: exchange, instrument, user, account, direction, hedge flag.
    int deletePositionStatics(const PositionRow& row);
    int selectPositionDetail(const std::string& where, const Base::Persistence::SqlValues& args, std::vector<DetailRow>& rows);
    int replacePositionDetail(const DetailRow& row);
    int selectInterOrderRtn(const std::string& where, const Base::Persistence::SqlValues& args, std::vector<OrderRow>& rows);
    int replaceInterOrderRtn(const OrderRow& row);
    int selectInterTradeRtn(const std::string& where, const Base::Persistence::SqlValues& args, std::vector<TradeRow>& rows);
    int replaceInterTradeRtn(const TradeRow& row);

    // The largest stored order reference and trade ID that start with `prefix` ("" for none).
    std::string maxOrderSysRef(const std::string& prefix);
    std::string maxTradeID(const std::string& prefix);

private:
    std::string maxOf(const std::string& table, const std::string& column, const std::string& prefix);

    Layout m_layout;
    std::unique_ptr<Base::Persistence::SqlDB> m_pDb;
    Base::Persistence::SqlDB* m_db = nullptr;
    std::unique_ptr<SqlTable<AccountRow>> m_accounts;
    std::unique_ptr<SqlTable<PositionRow>> m_positions;
    std::unique_ptr<SqlTable<DetailRow>> m_details;
    std::unique_ptr<SqlTable<OrderRow>> m_orders;
    std::unique_ptr<SqlTable<TradeRow>> m_trades;
};

} // namespace VESim
} // namespace AdapterDll
} // namespace QV
