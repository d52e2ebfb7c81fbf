#include "PackageDispatcher.h"

#include "TradeLog.h"

#include <ordersystem/Comm/MessageId.h>

#include <QV/Base/Common/LogMacros.h>

#include <cstring>
#include <exception>
#include <memory>
#include <type_traits>

namespace QV {

struct PackageDispatcher::Context {
    int32_t msgId = 0;
    int32_t requestId = 0;
    bool isLast = false;
    const proto::StructData* data = nullptr;   // last item whose struct id is not 1
    const proto::StructData* status = nullptr; // last item with struct id 1
    const std::vector<proto::StructData>* items = nullptr;
    proto::RawRecords holder; // zero-padded copies of items shorter than their record
};

namespace {

template <class R>
constexpr size_t recordSize()
{
    if constexpr (std::is_void_v<R>) {
        return 0;
    } else {
        return sizeof(R);
    }
}

// A record pointer that may be read to the full record size: in place, or a padded copy.
template <class R>
R* recordOf(const proto::StructData* item, proto::RawRecords& holder)
{
    if (!item) return nullptr;
    return static_cast<R*>(const_cast<void*>(holder.pad(*item, recordSize<std::remove_const_t<R>>())));
}

RspInfoField freshStatus(const std::shared_ptr<RspInfoField>& status)
{
    RspInfoField fresh;
    std::memset(&fresh, 0, sizeof fresh);
    if (status) {
        fresh.ErrorID = status->ErrorID;
        std::memcpy(fresh.ErrorMsg, status->ErrorMsg, strnlen(status->ErrorMsg, sizeof fresh.ErrorMsg - 1));
    }
    return fresh;
}

} // namespace

void PackageDispatcher::handlePackage(const unsigned char* body, uint32_t length)
{
    try {
        proto::Package* const pkg = &m_package;
        proto::decodePackage(body, length, *pkg);
        Context c;
        c.msgId = pkg->header->msgId;
        c.requestId = pkg->requestId;
        c.isLast = pkg->header->last == proto::LAST_PACKAGE;
        c.items = &pkg->items;
        for (const proto::StructData& it : pkg->items) {
            if (it.head->structId == RspInfoField::StructId) {
                c.status = &it;
            } else {
                c.data = &it;
            }
        }
        notify(c);
    } catch (const std::exception& e) {
        QV_LOG_WARN("", "[SERVICE] Failed to handle communicator package, error: %s", e.what());
    }
}

template <class R, class S>
void PackageDispatcher::reply(Context& c, void (TradeSpi::*fn)(int, bool, R*, S*))
{
    (m_spi->*fn)(c.requestId, c.isLast, recordOf<R>(c.data, c.holder), recordOf<S>(c.status, c.holder));
}

template <class R, class S>
void PackageDispatcher::loggedReply(Context& c, const char* word, void (TradeSpi::*fn)(int, bool, R*, S*))
{
    R* rec = recordOf<R>(c.data, c.holder);
    S* status = recordOf<S>(c.status, c.holder);
    std::string result;
    if (status && status->ErrorID != 0) {
        result = Base::Common::Log::format("FAILED - { %s }", recordText(*status).c_str());
    } else {
        result = Base::Common::Log::format("SUCC - { %s }", rec ? recordText(*rec).c_str() : "empty resp");
    }
    TRADE_LOG_INFO("[TRADE-GATE] [RESP] [%s] [Seq|%d] [Last|%s] %s", word, c.requestId, c.isLast ? "Y" : "N",
        result.c_str());
    (m_spi->*fn)(c.requestId, c.isLast, rec, status);
}

template <class R>
void PackageDispatcher::push(Context& c, void (TradeSpi::*fn)(R*))
{
    (m_spi->*fn)(recordOf<R>(c.data, c.holder));
}

template <class R>
void PackageDispatcher::loggedPush(Context& c, const char* word, void (TradeSpi::*fn)(R*))
{
    R* rec = recordOf<R>(c.data, c.holder);
    if (!rec) {
        // Nothing to show or deliver; treated like a typed push without its record.
        TRADE_LOG_INFO("[TRADE-GATE] [PUSH] [%s] - { %s }", word, "null data");
        return;
    }
    // Order and fill reports come several a second all day: a few lines a minute are kept.
    TRADE_LOG_INFO_FEW("[TRADE-GATE] [PUSH] [%s] - { %s }", word, recordText(*rec).c_str());
    (m_spi->*fn)(rec);
}

template <class R>
void PackageDispatcher::typedPush(Context& c, const char* word, void (TradeSpi::*fn)(const R*))
{
    std::shared_ptr<R> rec = proto::findStructData<R>(*c.items, R::StructId);
    if (!rec) {
        TRADE_LOG_INFO("[TRADE-GATE] [PUSH] [%s] - { %s }", word, "null data");
        return;
    }
    TRADE_LOG_INFO("[TRADE-GATE] [PUSH] [%s] - { %s }", word, recordText(*rec).c_str());
    (m_spi->*fn)(rec.get());
}

void PackageDispatcher::condOrderReply(Context& c, const char* word, uint16_t structId,
    void (TradeSpi::*fn)(int, const RspInfoField*, const RespCondOrderInsert*))
{
    auto status = proto::findStructData<RspInfoField>(*c.items, RspInfoField::StructId);
    auto rec = proto::findStructData<RespCondOrderInsert>(*c.items, structId);
    RspInfoField fresh = freshStatus(status);
    if (fresh.ErrorID == 0 && !rec) {
        fresh.ErrorID = -1001;
        std::strcpy(fresh.ErrorMsg, "resp is null");
    }
    std::string result = fresh.ErrorID != 0
        ? Base::Common::Log::format("FAILED, %s", recordText(fresh).c_str())
        : Base::Common::Log::format("%s SUCC", recordText(*rec).c_str());
    TRADE_LOG_INFO("[TRADE-GATE] [RESP] [%s] [Seq|%d] %s", word, c.requestId, result.c_str());
    (m_spi->*fn)(c.requestId, &fresh, rec.get());
}

void PackageDispatcher::condOrderDetailReply(Context& c)
{
    auto status = proto::findStructData<RspInfoField>(*c.items, RspInfoField::StructId);
    std::vector<std::shared_ptr<ConditionOrderDetail>> rows;
    proto::collectStructData(*c.items, ConditionOrderDetail::StructId, rows);
    RspInfoField fresh = freshStatus(status);
    std::vector<ConditionOrderDetail*> list;
    std::string result;
    if (fresh.ErrorID != 0) {
        result = Base::Common::Log::format("FAILED, %s", recordText(fresh).c_str());
    } else {
        result = Base::Common::Log::format("[RecNum|%d] SUCC", static_cast<int>(rows.size()));
        for (const auto& r : rows) list.push_back(r.get());
    }
    TRADE_LOG_INFO("[TRADE-GATE] [RESP] [QUERY-COND-ORDER-DETAIL] [Seq|%d] %s", c.requestId, result.c_str());
    m_spi->onRspQueryCondOrderDetail(c.requestId, &fresh, list);
}

void PackageDispatcher::condOrderDetailPush(Context& c)
{
    auto rec = proto::findStructData<ConditionOrderDetail>(*c.items, ConditionOrderDetail::StructId);
    if (!rec) {
        TRADE_LOG_INFO("[TRADE-GATE] [PUSH] [COND-ORDER-DETAIL] - { %s }", "null data");
        return;
    }
    TRADE_LOG_INFO_FEW("[TRADE-GATE] [PUSH] [COND-ORDER-DETAIL] - { %s }", recordText(*rec).c_str());
    m_spi->onRtnConditionOrderDetail(rec.get());
}

void PackageDispatcher::ipoQtyReply(Context& c)
{
    auto* status = const_cast<RspInfoField*>(
        proto::findRawStructData<RspInfoField>(*c.items, RspInfoField::StructId, c.holder));
    std::vector<const IPOInstrumentQtyField*> rows;
    proto::collectRawStructData(*c.items, IPOInstrumentQtyField::StructId, rows, c.holder);
    if (status && status->ErrorID != 0) {
        TRADE_LOG_INFO("[TRADE-GATE] [RESP] [QryIPOInstrumentQty] [Seq|%d] FAILED, { %s }", c.requestId,
            recordText(*status).c_str());
        m_spi->onRspQryIPOInstrumentQty(c.requestId, c.isLast, nullptr, status);
        return;
    }
    TRADE_LOG_INFO("[TRADE-GATE] [RESP] [QryIPOInstrumentQty] [Seq|%d] SUCC, { [RecNum|%d] }", c.requestId,
        static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool last = c.isLast && i + 1 == rows.size();
        m_spi->onRspQryIPOInstrumentQty(c.requestId, last, const_cast<IPOInstrumentQtyField*>(rows[i]), status);
    }
}

void PackageDispatcher::notify(Context& c)
{
    switch (c.msgId) {
    case MSG_ERROR:
        m_spi->onRspError(c.requestId, c.isLast, recordOf<RspInfoField>(c.status, c.holder));
        break;
    case MSG_RSP_USER_LOGIN: reply(c, &TradeSpi::onRspUserLogin); break;
    case MSG_RSP_USER_LOGOUT: reply(c, &TradeSpi::onRspUserLogout); break;
    case MSG_RSP_ORDER_INSERT: reply(c, &TradeSpi::onRspOrderInsert); break;
    case MSG_RSP_ORDER_UPDATE: reply(c, &TradeSpi::onRspOrderUpdate); break;
    case MSG_RSP_ORDER_CANCEL: reply(c, &TradeSpi::onRspOrderCancel); break;
    case MSG_RSP_ORDER_INSERT_EX: reply(c, &TradeSpi::onRspOrderInsertEx); break;
    case MSG_RTN_ORDER: loggedPush(c, "Order", &TradeSpi::onRtnOrder); break;
    case MSG_RTN_TRADE: loggedPush(c, "Trade", &TradeSpi::onRtnTrade); break;
    case MSG_RTN_FUND_TRANSFER: push(c, &TradeSpi::onRtnFundTransfer); break;
    case MSG_RTN_POSITION: {
        auto rec = proto::findStructData<PositionField>(*c.items, PositionField::StructId);
        if (!rec) {
            TRADE_LOG_INFO("[TRADE-GATE] [PUSH] [%s] - { %s }", "Position", "null data");
            break;
        }
        TRADE_LOG_INFO("[TRADE-GATE] [PUSH] [%s] - { %s }", "Position", recordText(*rec).c_str());
        m_spi->onRtnPosition(rec.get());
        break;
    }
    case MSG_RSP_QRY_POSITION: reply(c, &TradeSpi::onRspQryPosition); break;
    case MSG_RSP_QRY_ORDER: reply(c, &TradeSpi::onRspQryOrder); break;
    case MSG_RSP_QRY_TRADE: reply(c, &TradeSpi::onRspQryTrade); break;
    case MSG_RSP_QRY_PARAM: reply(c, &TradeSpi::onRspQryParam); break;
    case MSG_RSP_QRY_CURRENCY: reply(c, &TradeSpi::onRspQryCurrency); break;
    case MSG_RSP_QRY_ACCOUNT: reply(c, &TradeSpi::onRspQryAccount); break;
    case MSG_RSP_QRY_INSTRUMENT: reply(c, &TradeSpi::onRspQryInstrument); break;
    case MSG_RSP_QRY_EXCHANGE: reply(c, &TradeSpi::onRspQryExchange); break;
    case MSG_RSP_QRY_STATEMENT: reply(c, &TradeSpi::onRspQryStatement); break;
    case MSG_RSP_QRY_FUND_TRANSFER: reply(c, &TradeSpi::onRspQryFundTransfer); break;
    case MSG_RSP_QRY_CURRENCY_EXCHANGE_RATE: reply(c, &TradeSpi::onRspQryCurrencyExchangeRate); break;
    case MSG_RSP_MODIFY_PASSWORD: loggedReply(c, "ModifyPassword", &TradeSpi::onRspModifyPassword); break;
    case MSG_RSP_QRY_IPO_INSTRUMENT: reply(c, &TradeSpi::onRspQryIPOInstrument); break;
    case MSG_RSP_QRY_IPO_INSTRUMENT_QTY: ipoQtyReply(c); break;
    case MSG_RSP_QRY_IPO_ORDER: reply(c, &TradeSpi::onRspQryIPOOrder); break;
    case MSG_RSP_IPO_ORDER_INSERT: reply(c, &TradeSpi::onRspIPOOrderInsert); break;
    case MSG_RSP_IPO_ORDER_CANCEL: reply(c, &TradeSpi::onRspIPOOrderCancel); break;
    case MSG_RSP_QRY_POSITION_TRANSFER: reply(c, &TradeSpi::onRspQryPositionTransfer); break;
    case MSG_RSP_STOCK_LOAN_ORDER_INSERT:
        loggedReply(c, "StockLoanOrderInsert", &TradeSpi::onRspStockLoanOrderInsert);
        break;
    case MSG_RSP_STOCK_LOAN_ORDER_CANCEL:
        loggedReply(c, "StockLoanOrderCancel", &TradeSpi::onRspStockLoanOrderCancel);
        break;
    case MSG_RSP_QUERY_STOCK_LOAN_ORDER:
        loggedReply(c, "QueryStockLoanOrder", &TradeSpi::onRspQueryStockLoanOrder);
        break;
    case MSG_RSP_QUERY_STOCK_LOAN_TRADE:
        loggedReply(c, "QueryStockLoanTrade", &TradeSpi::onRspQueryStockLoanTrade);
        break;
    case MSG_RSP_QUERY_STOCK_LOAN_POSITION:
        loggedReply(c, "QueryStockLoanPosition", &TradeSpi::onRspQueryStockLoanPosition);
        break;
    case MSG_RTN_STOCK_LOAN_ORDER: typedPush(c, "StockLoanOrder", &TradeSpi::onRtnStockLoanOrder); break;
    case MSG_RTN_STOCK_LOAN_TRADE: typedPush(c, "StockLoanTrade", &TradeSpi::onRtnStockLoanTrade); break;
    case MSG_RTN_STOCK_LOAN_POSITION: typedPush(c, "StockLoanPosition", &TradeSpi::onRtnStockLoanPosition); break;
    case MSG_RTN_STOCK_LOAN_ORDER_INSERT_ERROR:
        typedPush(c, "StockLoanOrderInsertError", &TradeSpi::onRtnStockLoanOrderInsertError);
        break;
    case MSG_RTN_STOCK_LOAN_ORDER_CANCEL_ERROR:
        typedPush(c, "StockLoanOrderCancelError", &TradeSpi::onRtnStockLoanOrderCancelError);
        break;
    case MSG_RSP_IPO_ORDER_ACTION: reply(c, &TradeSpi::onRspIPOOrderAction); break;
    case MSG_RTN_IPO_ORDER: push(c, &TradeSpi::onRtnIPOOrder); break;
    case MSG_RTN_210005: push(c, &TradeSpi::onRtnMsg210005); break;
    case MSG_RTN_FORCED_USER_LOGOUT: push(c, &TradeSpi::onRtnForcedUserLogout); break;
    case MSG_RSP_COND_ORDER_INSERT:
        condOrderReply(c, "COND-ORDER-INSERT", RespCondOrderInsert::InsertReplyStructId, &TradeSpi::onRspCondOrderInsert);
        break;
    case MSG_RSP_COND_ORDER_UPDATE:
        condOrderReply(c, "COND-ORDER-UPDATE", RespCondOrderInsert::UpdateReplyStructId, &TradeSpi::onRspCondOrderUpdate);
        break;
    case MSG_RSP_COND_ORDER_CANCEL:
        condOrderReply(c, "COND-ORDER-CANCEL", RespCondOrderInsert::CancelReplyStructId, &TradeSpi::onRspCondOrderCancel);
        break;
    case MSG_RTN_COND_ORDER_DETAIL: condOrderDetailPush(c); break;
    case MSG_RSP_QUERY_COND_ORDER_DETAIL: condOrderDetailReply(c); break;
    default: break; // not ours: ignored without a line
    }
}

} // namespace QV
