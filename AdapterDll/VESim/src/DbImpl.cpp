#include <VESim/DbImpl.h>

#include <VESim/SqlTable.h>

#include <QV/Base/Persistence/SqlDB.h>

namespace QV {
namespace AdapterDll {
namespace VESim {

namespace {

using Layout = DbImpl::Layout;

std::string suffix(Layout layout) { return layout == Layout::VEAsyc ? "EX" : ""; }

std::unique_ptr<SqlTable<AccountRow>> accountTable(Layout layout)
{
    using Row = AccountRow;
    std::vector<Column<Row>> c{VESIM_TEXT("userID", userID), VESIM_TEXT("accountID", accountID)};
    if (layout == Layout::VEAsyc) c.push_back(VESIM_EMPTY("password"));
    c.insert(c.end(), {
        VESIM_INT("tradingDay", info.m_tradingDay),
        VESIM_REAL("preBalance", info.m_preBalance),
        VESIM_REAL("preMargin", info.m_preMargin),
        VESIM_REAL("premiumIncome", info.m_premiumIncome),
        VESIM_REAL("premiumPay", info.m_premiumPay),
        VESIM_REAL("available", info.m_available),
        VESIM_REAL("fetch", info.m_fetch),
        VESIM_REAL("balance", info.m_balance),
        VESIM_REAL("margin", info.m_margin),
        VESIM_REAL("closeProfit", info.m_closeProfit),
        VESIM_REAL("positionProfit", info.m_positionProfit),
        VESIM_REAL("dynamicRights", info.m_dynamicRights),
        VESIM_REAL("frozenMoney", info.m_frozenMoney),
        VESIM_REAL("frozenFee", info.m_frozenFee),
        VESIM_REAL("fee", info.m_fee),
        VESIM_REAL("frozenPremium", info.m_frozenPremium),
        VESIM_REAL("deposit", info.m_deposit),
        VESIM_REAL("withdraw", info.m_withdraw),
        VESIM_INT("currency", info.m_currency),
        VESIM_REAL("totalMV", info.m_totalMV),
        VESIM_REAL("stockMV", info.m_stockMV),
        VESIM_REAL("fundMV", info.m_fundMV),
        VESIM_REAL("reverseRepoMV", info.m_reverseRepoMV),
        VESIM_REAL("debt", info.m_debt),
        VESIM_REAL("exchangeRate", info.m_exchangeRate),
        VESIM_REAL("marginTradeEnableQuota", info.m_marginTradeEnableQuota),
        VESIM_REAL("shortSellEnableQuota", info.m_shortSellEnableQuota),
        VESIM_REAL("marginTradeInterest", info.m_marginTradeInterest),
        VESIM_REAL("shortSellInterest", info.m_shortSellInterest),
        VESIM_REAL("shortSellBalance", info.m_shortSellBalance),
    });
    if (layout == Layout::VE) c.push_back(VESIM_REAL("marginValue", info.m_marginValue));
    return std::make_unique<SqlTable<Row>>("AccountInfo" + suffix(layout), std::move(c));
}

std::unique_ptr<SqlTable<PositionRow>> positionTable(Layout layout)
{
    using Row = PositionRow;
    std::vector<Column<Row>> c{VESIM_INT("exchangeID", pos.m_instrumentKey.m_exchangeID),
                               VESIM_TEXT("instrumentID", pos.m_instrumentKey.m_instrumentID)};
    if (layout == Layout::VEAsyc) c.push_back(VESIM_EMPTY("instrumentName"));
    c.insert(c.end(), {VESIM_TEXT("userID", userID), VESIM_TEXT("accountID", accountID)});
    if (layout == Layout::VEAsyc) c.push_back(VESIM_EMPTY("password"));
    c.insert(c.end(), {
        VESIM_INT("tradingDay", pos.m_tradingDay),
        VESIM_INT("direction", pos.m_direction),
        VESIM_INT("hedgeFlag", pos.m_hedgeFlag),
        VESIM_INT("oldPosition", pos.m_oldPosition),
        VESIM_INT("position", pos.m_position),
        VESIM_INT("canCloseVol", pos.m_canCloseVol),
        VESIM_INT("frozenVol", pos.m_frozenVol),
        VESIM_INT("onRoadVol", pos.m_onRoadVol),
        VESIM_REAL("openCost", pos.m_openCost),
        VESIM_REAL("openPrice", pos.m_openPrice),
        VESIM_INT("currency", pos.m_currency),
        VESIM_REAL("positionProfit", pos.m_positionProfit),
        VESIM_INT("instrumentType", pos.m_instrumentType),
    });
    if (layout == Layout::VE) c.push_back(VESIM_REAL("marginValue", pos.m_marginValue));
    return std::make_unique<SqlTable<Row>>("PositionStatics" + suffix(layout), std::move(c));
}

std::unique_ptr<SqlTable<DetailRow>> detailTable()
{
    using Row = DetailRow;
    return std::make_unique<SqlTable<Row>>(
        "PositionDetail",
        std::vector<Column<Row>>{
            VESIM_INT("exchangeID", detail.m_instrumentKey.m_exchangeID),
            VESIM_TEXT("instrumentID", detail.m_instrumentKey.m_instrumentID),
            VESIM_TEXT("userID", userID),
            VESIM_TEXT("accountID", accountID),
            VESIM_INT("tradingDay", detail.m_tradingDay),
            VESIM_INT("openDate", detail.m_openDate),
            VESIM_TEXT("tradeID", detail.m_tradeID),
            VESIM_INT("direction", detail.m_direction),
            VESIM_INT("hedgeFlag", detail.m_hedgeFlag),
            VESIM_INT("oldPosition", detail.m_oldPosition),
            VESIM_INT("position", detail.m_position),
            VESIM_REAL("openPrice", detail.m_openPrice),
            VESIM_REAL("openCost", detail.m_openCost),
            VESIM_INT("currency", detail.m_currency),
            VESIM_REAL("lastPrice", detail.m_lastPrice),
            VESIM_INT("instrumentType", detail.m_instrumentType),
            VESIM_REAL("marginValue", detail.m_marginValue),
        });
}

// The columns of the order that order and trade rows both carry, from the password to the
// order's last field.
template <class Row>
void orderInsertColumns(std::vector<Column<Row>>& c, Layout layout)
{
    if (layout == Layout::VEAsyc) c.push_back(VESIM_EMPTY("password"));
    c.insert(c.end(), {VESIM_INT("exchangeID", rtn.m_orderInsert.m_instrumentKey.m_exchangeID),
                       VESIM_TEXT("instrumentID", rtn.m_orderInsert.m_instrumentKey.m_instrumentID)});
    if (layout == Layout::VEAsyc) c.push_back(VESIM_TEXT("instrumentName", rtn.m_instrumentName));
    c.insert(c.end(), {
        VESIM_INT("tradingDay", rtn.m_orderInsert.m_tradingDay),
        VESIM_INT("insertTime", rtn.m_orderInsert.m_insertTime),
        VESIM_INT("frontID", rtn.m_orderInsert.m_frontID),
        VESIM_INT("sessionID", rtn.m_orderInsert.m_sessionID),
        VESIM_TEXT("orderLocalRef", rtn.m_orderInsert.m_orderLocalRef),
        VESIM_TEXT("orderSysRef", rtn.m_orderInsert.m_orderSysRef),
        VESIM_INT("offsetFlag", rtn.m_orderInsert.m_offsetFlag),
        VESIM_INT("hedgeFlag", rtn.m_orderInsert.m_hedgeFlag),
        VESIM_INT("direction", rtn.m_orderInsert.m_direction),
        VESIM_REAL("price", rtn.m_orderInsert.m_price),
        VESIM_INT("volume", rtn.m_orderInsert.m_volume),
        VESIM_INT("minVolume", rtn.m_orderInsert.m_minVolume),
        VESIM_REAL("stopPrice", rtn.m_orderInsert.m_stopPrice),
        VESIM_INT("orderType", rtn.m_orderInsert.m_orderType),
        VESIM_INT("orderAttr", rtn.m_orderInsert.m_orderAttr),
    });
    if (layout == Layout::VE) {
        c.insert(c.end(), {
            VESIM_TEXT("txt", rtn.m_orderInsert.m_txt),
            VESIM_INT("gtdDate", rtn.m_orderInsert.m_gtdDate),
            VESIM_INT("gtdTime", rtn.m_orderInsert.m_gtdTime),
            VESIM_INT("condType", rtn.m_orderInsert.m_condType),
            VESIM_REAL("triggerPrice", rtn.m_orderInsert.m_triggerPrice),
            VESIM_REAL("spreadPrice", rtn.m_orderInsert.m_spreadPrice),
            VESIM_INT("condDate", rtn.m_orderInsert.m_condDate),
            VESIM_INT("condTime", rtn.m_orderInsert.m_condTime),
            VESIM_INT("currency", rtn.m_orderInsert.m_currency),
        });
    }
}

std::unique_ptr<SqlTable<OrderRow>> orderTable(Layout layout)
{
    using Row = OrderRow;
    std::vector<Column<Row>> c{VESIM_INT("interExchangeID", interExchangeID),
                               VESIM_TEXT("interOrderSysRef", interOrderSysRef), VESIM_TEXT("userID", userID),
                               VESIM_TEXT("accountID", accountID)};
    orderInsertColumns(c, layout);
    c.insert(c.end(), {
        VESIM_INT("remainVolume", rtn.m_remainVolume),
        VESIM_INT("tradeVolume", rtn.m_tradeVolume),
        VESIM_INT("status", rtn.m_status),
        VESIM_INT("updateTime", rtn.m_updateTime),
        VESIM_TEXT("statusInfo", rtn.m_statusInfo),
    });
    if (layout == Layout::VE) c.push_back(VESIM_TEXT("conditionContext", rtn.m_conditionContext));
    return std::make_unique<SqlTable<Row>>("InterOrderRtn" + suffix(layout), std::move(c));
}

std::unique_ptr<SqlTable<TradeRow>> tradeTable(Layout layout)
{
    using Row = TradeRow;
    std::vector<Column<Row>> c{VESIM_TEXT("interTradeID", interTradeID), VESIM_TEXT("userID", userID),
                               VESIM_TEXT("accountID", accountID)};
    orderInsertColumns(c, layout);
    c.insert(c.end(), {
        VESIM_REAL("tradePrice", rtn.m_tradePrice),
        VESIM_INT("tradeVolume", rtn.m_tradeVolume),
        VESIM_TEXT("tradeID", rtn.m_tradeID),
        VESIM_INT("tradeDay", rtn.m_tradeDay),
        VESIM_INT("tradeTime", rtn.m_tradeTime),
    });
    return std::make_unique<SqlTable<Row>>("InterTradeRtn" + suffix(layout), std::move(c));
}

} // namespace

DbImpl::DbImpl(Layout layout)
    : m_layout(layout),
      m_accounts(accountTable(layout)),
      m_positions(positionTable(layout)),
      m_details(layout == Layout::VE ? detailTable() : nullptr),
      m_orders(orderTable(layout)),
      m_trades(tradeTable(layout))
{
}

DbImpl::~DbImpl() = default;

int DbImpl::open(const std::string& url)
{
    if (m_pDb) return -1;
    m_pDb = P::SqlDB::open(url);
    m_db = m_pDb.get();
    return m_db ? 0 : -1;
}

std::vector<std::string> DbImpl::schema(Layout layout)
{
    if (layout == Layout::VE) {
        return {
            "create table if not exists AccountInfo(userID text, accountID text, tradingDay integer, preBalance real, "
            "preMargin real, premiumIncome real, premiumPay real, available real, fetch real, balance real, margin real, "
            "closeProfit real, positionProfit real, dynamicRights real, frozenMoney real, frozenFee real, fee real, "
            "frozenPremium real, deposit real, withdraw real, currency integer, totalMV real, stockMV real, fundMV real, "
            "reverseRepoMV real, debt real, exchangeRate real, marginTradeEnableQuota real, shortSellEnableQuota real, "
            "marginTradeInterest real, shortSellInterest real, shortSellBalance real, marginValue real, "
            "primary key(userID, accountID, tradingDay))",
            "create table if not exists PositionStatics(exchangeID integer, instrumentID text, userID text, "
            "accountID text, tradingDay integer, direction integer, hedgeFlag integer, oldPosition integer, "
            "position integer, canCloseVol integer, frozenVol integer, onRoadVol integer, openCost real, "
            "openPrice real, currency integer, positionProfit real, instrumentType integer, marginValue real, "
            "primary key(exchangeID, instrumentID, userID, accountID, direction, hedgeFlag))",
            "create table if not exists PositionDetail(exchangeID integer, instrumentID text, userID text, "
            "accountID text, tradingDay integer, openDate integer, tradeID text, direction integer, "
            "hedgeFlag integer, oldPosition integer, position integer, openPrice real, openCost real, "
            "currency integer, lastPrice real, instrumentType integer, marginValue real, "
            "primary key(exchangeID, instrumentID, userID, accountID, direction, hedgeFlag, tradeID))",
            "create table if not exists InterOrderRtn(interExchangeID integer, interOrderSysRef text primary key, "
            "userID text, accountID text, exchangeID integer, instrumentID text, tradingDay integer, "
            "insertTime integer, frontID integer, sessionID integer, orderLocalRef text, orderSysRef text, "
            "offsetFlag integer, hedgeFlag integer, direction integer, price real, volume integer, "
            "minVolume integer, stopPrice real, orderType integer, orderAttr integer, txt text, gtdDate integer, "
            "gtdTime integer, condType integer, triggerPrice real, spreadPrice real, condDate integer, "
            "condTime integer, currency integer, remainVolume integer, tradeVolume integer, status integer, "
            "updateTime integer, statusInfo text, conditionContext text)",
            "create table if not exists InterTradeRtn(interTradeID text primary key, userID text, accountID text, "
            "exchangeID integer, instrumentID text, tradingDay integer, insertTime integer, frontID integer, "
            "sessionID integer, orderLocalRef text, orderSysRef text, offsetFlag integer, hedgeFlag integer, "
            "direction integer, price real, volume integer, minVolume integer, stopPrice real, orderType integer, "
            "orderAttr integer, txt text, gtdDate integer, gtdTime integer, condType integer, triggerPrice real, "
            "spreadPrice real, condDate integer, condTime integer, currency integer, tradePrice real, "
            "tradeVolume integer, tradeID text, tradeDay integer, tradeTime integer)",
            "create index if not exists InterOrderRtnDay on InterOrderRtn(tradingDay, exchangeID)",
            "create index if not exists InterTradeRtnDay on InterTradeRtn(tradeDay, exchangeID)",
        };
    }
    return {
        "create table if not exists AccountInfoEX(userID text, accountID text, password text, tradingDay integer, "
        "preBalance real, preMargin real, premiumIncome real, premiumPay real, available real, fetch real, "
        "balance real, margin real, closeProfit real, positionProfit real, dynamicRights real, frozenMoney real, "
        "frozenFee real, fee real, frozenPremium real, deposit real, withdraw real, currency integer, totalMV real, "
        "stockMV real, fundMV real, reverseRepoMV real, debt real, exchangeRate real, "
        "marginTradeEnableQuota real, shortSellEnableQuota real, marginTradeInterest real, "
        "shortSellInterest real, shortSellBalance real, primary key(userID, accountID, tradingDay))",
        "create table if not exists PositionStaticsEX(exchangeID integer, instrumentID text, instrumentName text, "
        "userID text, accountID text, password text, tradingDay integer, direction integer, hedgeFlag integer, "
        "oldPosition integer, position integer, canCloseVol integer, frozenVol integer, onRoadVol integer, "
        "openCost real, openPrice real, currency integer, positionProfit real, instrumentType integer, "
        "primary key(exchangeID, instrumentID, userID, accountID, direction, hedgeFlag))",
        "create table if not exists InterOrderRtnEX(interExchangeID integer, interOrderSysRef text primary key, "
        "userID text, accountID text, password text, exchangeID integer, instrumentID text, instrumentName text, "
        "tradingDay integer, insertTime integer, frontID integer, sessionID integer, orderLocalRef text, "
        "orderSysRef text, offsetFlag integer, hedgeFlag integer, direction integer, price real, volume integer, "
        "minVolume integer, stopPrice real, orderType integer, orderAttr integer, remainVolume integer, "
        "tradeVolume integer, status integer, updateTime integer, statusInfo text)",
        "create table if not exists InterTradeRtnEX(interTradeID text primary key, userID text, accountID text, "
        "password text, exchangeID integer, instrumentID text, instrumentName text, tradingDay integer, "
        "insertTime integer, frontID integer, sessionID integer, orderLocalRef text, orderSysRef text, "
        "offsetFlag integer, hedgeFlag integer, direction integer, price real, volume integer, minVolume integer, "
        "stopPrice real, orderType integer, orderAttr integer, tradePrice real, tradeVolume integer, tradeID text, "
        "tradeDay integer, tradeTime integer)",
        "create index if not exists InterOrderRtnEXDay on InterOrderRtnEX(tradingDay, status)",
        "create index if not exists InterTradeRtnEXDay on InterTradeRtnEX(tradingDay)",
    };
}

int DbImpl::createTables()
{
    if (!m_db) return -1;
    for (const std::string& statement : schema(m_layout))
        if (m_db->execute(statement) != 0) return -1;
    return 0;
}

int DbImpl::begin() { return m_db ? m_db->execute("begin") : -1; }
int DbImpl::commit() { return m_db ? m_db->execute("commit") : -1; }
int DbImpl::rollback() { return m_db ? m_db->execute("rollback") : -1; }
int DbImpl::savepoint() { return m_db ? m_db->execute("savepoint sim_order") : -1; }
int DbImpl::releaseSavepoint() { return m_db ? m_db->execute("release sim_order") : -1; }
int DbImpl::rollbackToSavepoint() { return m_db ? m_db->execute("rollback to sim_order") : -1; }

int DbImpl::selectAccountInfo(const std::string& where, const P::SqlValues& args, std::vector<AccountRow>& rows)
{
    return m_accounts->select(m_db, where, args, rows);
}
int DbImpl::replaceAccountInfo(const AccountRow& row) { return m_accounts->replace(m_db, row); }

int DbImpl::selectPositionStatics(const std::string& where, const P::SqlValues& args, std::vector<PositionRow>& rows)
{
    return m_positions->select(m_db, where, args, rows);
}
int DbImpl::replacePositionStatics(const PositionRow& row) { return m_positions->replace(m_db, row); }

int DbImpl::deletePositionStatics(const PositionRow& row)
{
    if (!m_db) return -1;
    return m_db->execute("delete from " + m_positions->name() +
                             " where exchangeID=? and instrumentID=? and userID=? and accountID=? and direction=? "
                             "and hedgeFlag=?",
                         {static_cast<int>(row.pos.m_instrumentKey.m_exchangeID),
                          textOf(row.pos.m_instrumentKey.m_instrumentID), row.userID, row.accountID,
                          static_cast<int>(row.pos.m_direction), static_cast<int>(row.pos.m_hedgeFlag)});
}

int DbImpl::selectPositionDetail(const std::string& where, const P::SqlValues& args, std::vector<DetailRow>& rows)
{
    return m_details ? m_details->select(m_db, where, args, rows) : -1;
}
int DbImpl::replacePositionDetail(const DetailRow& row) { return m_details ? m_details->replace(m_db, row) : -1; }

int DbImpl::selectInterOrderRtn(const std::string& where, const P::SqlValues& args, std::vector<OrderRow>& rows)
{
    return m_orders->select(m_db, where, args, rows);
}
int DbImpl::replaceInterOrderRtn(const OrderRow& row) { return m_orders->replace(m_db, row); }

int DbImpl::selectInterTradeRtn(const std::string& where, const P::SqlValues& args, std::vector<TradeRow>& rows)
{
    return m_trades->select(m_db, where, args, rows);
}
int DbImpl::replaceInterTradeRtn(const TradeRow& row) { return m_trades->replace(m_db, row); }

std::string DbImpl::maxOf(const std::string& table, const std::string& column, const std::string& prefix)
{
    if (!m_db) return {};
    // The numbers are zero-padded to one width, so the largest text is the largest number.
    auto rs = m_db->query("select max(" + column + ") from " + table + " where substr(" + column + ",1,?)=?",
                          {static_cast<int>(prefix.size()), prefix});
    if (!rs || rs->step() != 0) return {};
    return rs->getString(0);
}

std::string DbImpl::maxOrderSysRef(const std::string& prefix)
{
    return maxOf(m_orders->name(), "interOrderSysRef", prefix);
}

std::string DbImpl::maxTradeID(const std::string& prefix) { return maxOf(m_trades->name(), "interTradeID", prefix); }

} // namespace VESim
} // namespace AdapterDll
} // namespace QV
