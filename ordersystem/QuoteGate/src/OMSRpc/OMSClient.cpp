#include "OMSClient.h"

#include <QV/Base/Common/LogMacros.h>

#include <ordersystem/Comm/QuoteRecordTexts.h>

#include <cstring>
#include <stdexcept>

namespace kelmos {

using QV::Base::Common::Log;

namespace {

// The records this client reads as the trade client's own types must keep the sizes the
// order system's quote service sends.
static_assert(sizeof(QV::RspUserLoginField) == 88 && sizeof(QV::UserLogoutField) == 43
        && sizeof(QV::OrderInsertField) == 560 && sizeof(QV::OrderUpdateField) == 600
        && sizeof(QV::OrderCancelField) == 592 && sizeof(QV::PositionField) == 272 && sizeof(QV::ParamField) == 52
        && sizeof(QV::CurrencyField) == 28 && sizeof(QV::AccountField) == 408 && sizeof(QV::InstrumentField) == 200
        && sizeof(QV::ExchangeField) == 44 && sizeof(QV::StatementField) == 540
        && sizeof(QV::FundTransferDetail) == 240 && sizeof(QV::RespModifyPassword) == 43
        && sizeof(QV::IPOInstrumentField) == 264 && sizeof(QV::IPOInstrumentQtyField) == 48
        && sizeof(QV::IPOOrderField) == 744 && sizeof(QV::IPOOrderInsertField) == 512
        && sizeof(QV::IPOOrderCancelField) == 520 && sizeof(QV::PositionTransferField) == 240
        && sizeof(QV::RespCondOrderInsert) == 112 && sizeof(QV::ConditionOrderDetail) == 488,
    "record sizes of the quote service");

constexpr bool kList = true;
constexpr bool kSingle = false;

template <class T>
std::string textOf(const std::shared_ptr<T>& record)
{
    return record ? toText(*record) : std::string("(no record)");
}

[[noreturn]] void unsupported(const char* what)
{
    throw std::runtime_error(Log::format("unsupported push message of func [%s]", what));
}

} // namespace

OMSClient::OMSClient(std::string name) : RPCClient(std::move(name)), m_processor(std::make_shared<BaseMsgProcessor>()) {}

void OMSClient::init(const std::string& host, unsigned short port)
{
    try {
        m_processor->setHandlers(getMsgHandlers());
        RPCClient::init(host, port);
        QV_LOG_INFO("", "[%s] Init SUCCESS", name().c_str());
    } catch (const std::exception& e) {
        throw std::runtime_error(Log::format("failed to init %s, error: { %s }", name().c_str(), e.what()));
    }
}

void OMSClient::onPackage(const void* data, unsigned length, const NetConnectionPtr& conn)
{
    m_processor->onPackage(data, length, conn);
}

template <class T>
void OMSClient::addReply(MessageHandlers& table, int32_t msgId, uint16_t structId, bool list)
{
    table[msgId] = [this, msgId, structId, list](int64_t seq, const Items& items, char chain, const NetConnectionPtr&) {
        ReplyPiece piece;
        piece.msgId = msgId;
        piece.chain = chain;
        piece.rsp = kelmos::findStructData<QV::RspInfoField>(items, QV::RspInfoField::StructId);
        if (list) {
            for (auto& r : kelmos::findStructDataList<T>(items, structId)) piece.records.push_back(std::move(r));
        } else {
            piece.record = kelmos::findStructData<T>(items, structId);
        }
        onResp(seq, piece);
    };
}

template <class T>
void OMSClient::addPush(MessageHandlers& table, int32_t msgId, const char* what, uint16_t structId,
    void (OMSClient::*push)(const std::shared_ptr<T>&))
{
    // The record of the last push is used again when nobody kept it, so a stream of pushes
    // costs no allocation per record.
    auto spare = std::make_shared<Spare<T>>();
    table[msgId] = [this, msgId, what, structId, push, spare](int64_t, const Items& items, char, const NetConnectionPtr&) {
        const proto::StructData* item = nullptr;
        for (const proto::StructData& it : items) {
            if (it.head->structId == structId) {
                item = &it;
                break;
            }
        }
        if (!item) {
            throw std::runtime_error(
                Log::format("push data is null of func [%s - %d] by struct id [%d]", what, msgId, structId));
        }
        if (spare->busy.exchange(true, std::memory_order_acquire)) {
            // Another thread is in this handler (never with the engine's one thread).
            (this->*push)(proto::copyStructData<T>(item->data, item->head->length));
            return;
        }
        struct Release {
            std::atomic<bool>& busy;
            ~Release() { busy.store(false, std::memory_order_release); }
        } release{spare->busy};
        std::shared_ptr<T>& record = spare->record;
        if (record && record.use_count() == 1) {
            // Whoever held it last is done with it: see their last use before writing.
            std::atomic_thread_fence(std::memory_order_acquire);
            const size_t n = item->head->length < sizeof(T) ? item->head->length : sizeof(T);
            std::memcpy(static_cast<void*>(record.get()), item->data, n);
            if (n < sizeof(T)) std::memset(reinterpret_cast<unsigned char*>(record.get()) + n, 0, sizeof(T) - n);
        } else {
            record = proto::copyStructData<T>(item->data, item->head->length);
        }
        (this->*push)(record);
    };
}

MessageHandlers OMSClient::getMsgHandlers()
{
    MessageHandlers t;
    // Replies: message id, record type, struct id, shape.
    addReply<QV::RspUserLoginField>(t, QV::MSG_RSP_USER_LOGIN, 3, kSingle);
    addReply<QV::UserLogoutField>(t, QV::MSG_RSP_USER_LOGOUT, 4, kSingle);
    addReply<QV::OrderInsertField>(t, QV::MSG_RSP_ORDER_INSERT, 26, kSingle);
    addReply<QV::OrderUpdateField>(t, QV::MSG_RSP_ORDER_UPDATE, 30, kSingle);
    addReply<QV::OrderCancelField>(t, QV::MSG_RSP_ORDER_CANCEL, 28, kSingle);
    addReply<QV::PositionField>(t, QV::MSG_RSP_QRY_POSITION, 15, kList);
    addReply<OpaqueRecord<704>>(t, QV::MSG_RSP_QRY_ORDER, 9, kList);
    addReply<OpaqueRecord<384>>(t, QV::MSG_RSP_QRY_TRADE, 21, kList);
    addReply<QV::ParamField>(t, QV::MSG_RSP_QRY_PARAM, 7, kList);
    addReply<QV::CurrencyField>(t, QV::MSG_RSP_QRY_CURRENCY, 19, kList);
    addReply<QV::AccountField>(t, QV::MSG_RSP_QRY_ACCOUNT, 11, kList);
    addReply<QV::InstrumentField>(t, QV::MSG_RSP_QRY_INSTRUMENT, 13, kList);
    addReply<QV::ExchangeField>(t, QV::MSG_RSP_QRY_EXCHANGE, 17, kList);
    addReply<OpaqueRecord<304>>(t, 0x100129, 37, kList);  // investors
    addReply<QV::StatementField>(t, QV::MSG_RSP_QRY_STATEMENT, 25, kList);
    addReply<QV::FundTransferDetail>(t, QV::MSG_RSP_QRY_FUND_TRANSFER, 23, kList);
    addReply<OpaqueRecord<48>>(t, 0x100201, 53, kList);   // account binding templates
    addReply<OpaqueRecord<4>>(t, 0x101089, 43, kSingle);  // login of a user session
    addReply<OpaqueRecord<4>>(t, 0x101091, 44, kSingle);  // its logout
    addReply<OpaqueRecord<91>>(t, 0x101101, 33, kSingle); // fund in
    addReply<OpaqueRecord<40>>(t, QV::MSG_RSP_QRY_CURRENCY_EXCHANGE_RATE, 60, kList);
    addReply<QV::RespModifyPassword>(t, QV::MSG_RSP_MODIFY_PASSWORD, 41, kSingle);
    addReply<OpaqueRecord<43>>(t, 0x101115, 46, kSingle);  // password reset
    addReply<OpaqueRecord<91>>(t, 0x101117, 129, kSingle); // fund out: apply, confirm, cancel
    addReply<OpaqueRecord<91>>(t, 0x101119, 131, kSingle);
    addReply<OpaqueRecord<91>>(t, 0x101121, 133, kSingle);
    addReply<OpaqueRecord<32>>(t, 0x101123, 135, kSingle); // users: add, update, remove
    addReply<OpaqueRecord<32>>(t, 0x101125, 137, kSingle);
    addReply<OpaqueRecord<32>>(t, 0x101127, 145, kSingle);
    addReply<OpaqueRecord<16>>(t, 0x101129, 147, kSingle); // accounts: add, remove, parameters, investor
    addReply<OpaqueRecord<16>>(t, 0x101131, 149, kSingle);
    addReply<OpaqueRecord<16>>(t, 0x101133, 151, kSingle);
    addReply<OpaqueRecord<16>>(t, 0x101135, 153, kSingle);
    addReply<QV::IPOInstrumentField>(t, QV::MSG_RSP_QRY_IPO_INSTRUMENT, 62, kList);
    addReply<QV::IPOInstrumentQtyField>(t, QV::MSG_RSP_QRY_IPO_INSTRUMENT_QTY, 64, kList);
    addReply<QV::IPOOrderField>(t, QV::MSG_RSP_QRY_IPO_ORDER, 68, kList);
    addReply<QV::IPOOrderInsertField>(t, QV::MSG_RSP_IPO_ORDER_INSERT, 65, kSingle);
    addReply<QV::IPOOrderCancelField>(t, QV::MSG_RSP_IPO_ORDER_CANCEL, 66, kSingle);
    addReply<QV::PositionTransferField>(t, QV::MSG_RSP_QRY_POSITION_TRANSFER, 83, kList);
    addReply<QV::InstrumentField>(t, 0x200018, 13, kSingle); // instrument changes, one handler
    addReply<QV::InstrumentField>(t, 0x20001A, 13, kSingle);
    addReply<OpaqueRecord<304>>(t, 0x20001E, 47, kSingle); // internal IPO instruments
    addReply<OpaqueRecord<304>>(t, 0x200020, 47, kList);
    addReply<OpaqueRecord<632>>(t, 0x200022, 89, kSingle); // execution report
    addReply<OpaqueRecord<208>>(t, 0x200024, 91, kList);   // internal accounts
    addReply<OpaqueRecord<208>>(t, 0x200026, 91, kSingle);
    addReply<OpaqueRecord<176>>(t, 0x200028, 90, kList); // internal users
    addReply<OpaqueRecord<176>>(t, 0x20002C, 90, kSingle);
    addReply<OpaqueRecord<800>>(t, 0x20003E, 265, kList); // error orders
    addReply<QV::RespCondOrderInsert>(t, QV::MSG_RSP_COND_ORDER_INSERT, QV::RespCondOrderInsert::InsertReplyStructId, kSingle);
    addReply<QV::RespCondOrderInsert>(t, QV::MSG_RSP_COND_ORDER_UPDATE, QV::RespCondOrderInsert::UpdateReplyStructId, kSingle);
    addReply<QV::RespCondOrderInsert>(t, QV::MSG_RSP_COND_ORDER_CANCEL, QV::RespCondOrderInsert::CancelReplyStructId, kSingle);
    addReply<QV::ConditionOrderDetail>(t, QV::MSG_RSP_QUERY_COND_ORDER_DETAIL, 102, kList);
    addReply<RespSubscribeQuote>(t, QV::MSG_RSP_SUBSCRIBE_QUOTE, RespSubscribeQuote::StructId, kSingle);
    addReply<RespSubscribeMarketStatus>(t, QV::MSG_RSP_SUBSCRIBE_MARKET_STATUS, RespSubscribeMarketStatus::StructId, kSingle);
    addReply<RespUnsubscribeQuote>(t, QV::MSG_RSP_UNSUBSCRIBE_QUOTE, RespUnsubscribeQuote::StructId, kSingle);
    addReply<RespUnsubscribeMarketStatus>(t, QV::MSG_RSP_UNSUBSCRIBE_MARKET_STATUS, RespUnsubscribeMarketStatus::StructId, kSingle);

    // Pushes: message id, name, struct id, operation.
    addPush(t, QV::MSG_RTN_COND_ORDER_DETAIL, "RtnCondOrderDetail", 102, &OMSClient::onPushRtnCondOrderDetail);
    addPush(t, QV::MSG_RTN_ORDER, "RtnOrder", 9, &OMSClient::onPushRtnOrder);
    addPush(t, 0x100033, "RtnTradeAndOrder", 9, &OMSClient::onPushRtnTradeAndOrder);
    addPush(t, 0x210008, "RtnInstrumentStatus", 88, &OMSClient::onPushRtnInstrumentStatus);
    addPush(t, QV::MSG_RTN_IPO_ORDER, "RtnIPOOrder", 68, &OMSClient::onPushRtnIPOOrder);
    addPush(t, 0x210007, "RtnInstrument", 13, &OMSClient::onPushRtnInstrument);
    addPush(t, QV::MSG_RTN_FUND_TRANSFER, "RtnFundTransfer", 23, &OMSClient::onPushRtnFundTransfer);
    addPush(t, QV::MSG_RTN_MARKET_STATUS, "RtnMarketStatus", MarketStatus::StructId, &OMSClient::onPushRtnMarketStatus);
    addPush(t, QV::MSG_RTN_QUOTE_DATA, "RtnQuoteData", QuoteData::StructId, &OMSClient::onPushRtnQuoteData);
    addPush(t, QV::MSG_RTN_TRADE_DATA, "RtnTradeData", TradeData::StructId, &OMSClient::onPushRtnTradeData);
    addPush(t, 0x21000A, "RtnInternalAccount", 91, &OMSClient::onPushRtnInternalAccount);
    addPush(t, 0x210003, "RtnInternalIPOInstrument", 47, &OMSClient::onPushRtnInternalIPOInstrument);
    addPush(t, 0x210010, "RtnErrorOrder", 265, &OMSClient::onPushRtnErrorOrder);
    return t;
}

void OMSClient::onPushRtnCondOrderDetail(const std::shared_ptr<QV::ConditionOrderDetail>&) { unsupported("RtnCondOrderDetail"); }
void OMSClient::onPushRtnOrder(const std::shared_ptr<OpaqueRecord<704>>&) { unsupported("RtnOrder"); }
void OMSClient::onPushRtnTradeAndOrder(const std::shared_ptr<OpaqueRecord<704>>&) { unsupported("RtnTradeAndOrder"); }
void OMSClient::onPushRtnInstrumentStatus(const std::shared_ptr<OpaqueRecord<40>>&) { unsupported("RtnInstrumentStatus"); }
void OMSClient::onPushRtnIPOOrder(const std::shared_ptr<QV::IPOOrderField>&) { unsupported("RtnIPOOrder"); }
void OMSClient::onPushRtnInstrument(const std::shared_ptr<QV::InstrumentField>&) { unsupported("RtnInstrument"); }
void OMSClient::onPushRtnFundTransfer(const std::shared_ptr<QV::FundTransferDetail>&) { unsupported("RtnFundTransfer"); }
void OMSClient::onPushRtnMarketStatus(const std::shared_ptr<MarketStatus>&) { unsupported("RtnMarketStatus"); }
void OMSClient::onPushRtnQuoteData(const std::shared_ptr<QuoteData>&) { unsupported("RtnQuoteData"); }
void OMSClient::onPushRtnTradeData(const std::shared_ptr<TradeData>&) { unsupported("RtnTradeData"); }
void OMSClient::onPushRtnInternalAccount(const std::shared_ptr<OpaqueRecord<208>>&) { unsupported("RtnInternalAccount"); }
void OMSClient::onPushRtnInternalIPOInstrument(const std::shared_ptr<OpaqueRecord<304>>&)
{
    unsupported("RtnInternalIPOInstrument");
}
void OMSClient::onPushRtnErrorOrder(const std::shared_ptr<OpaqueRecord<800>>&) { unsupported("RtnErrorOrder"); }

template <class Req, class Rsp>
void OMSClient::request(int32_t msgId, int32_t replyMsgId, const char* what, const std::shared_ptr<Req>& req,
    const ReplyFunction<Rsp>& reply, const std::shared_ptr<QV::SessionField>& session)
{
    const std::string client = name();
    auto ctx = newContext(replyMsgId, [client, what, reply](int64_t seq, const ReplyPiece& piece) {
        auto record = std::const_pointer_cast<Rsp>(std::static_pointer_cast<const Rsp>(piece.record));
        if (Log::isInfoEnabled("")) {
            const std::string text = piece.rsp && piece.rsp->ErrorID != 0 ? toText(*piece.rsp) : textOf(record);
            QV_LOG_INFO("", "--> [%s] [RESP] [%s] [Seq|%lld] - { %s }", client.c_str(), what,
                static_cast<long long>(seq), text.c_str());
        }
        if (reply) reply(piece.rsp, record);
    });
    const int64_t seq = ctx->sequence;
    try {
        QV_LOG_INFO("", "--> [%s] [REQ ] [%s] [Seq|%lld] - { %s }", client.c_str(), what, static_cast<long long>(seq),
            textOf(req).c_str());
        auto enc = QV::Encoder::create(msgId, seq);
        if (req) enc->add(*req);
        if (session) enc->add(*session);
        struct Wipe {
            QV::Encoder& enc;
            ~Wipe() { enc.wipe(); } // the login's password must not linger in freed memory
        } wipe{*enc};
        send(enc->data(), static_cast<int>(enc->size()));
    } catch (const std::exception& e) {
        auto rsp = std::make_shared<QV::RspInfoField>();
        std::memset(rsp.get(), 0, sizeof *rsp);
        rsp->ErrorID = 1;
        std::strncpy(rsp->ErrorMsg, e.what(), sizeof rsp->ErrorMsg - 1);
        ReplyPiece piece;
        piece.msgId = replyMsgId;
        piece.rsp = rsp;
        piece.chain = 'L';
        try {
            onResp(seq, piece);
        } catch (const std::exception&) {
            // The loss of the link answered the request meanwhile.
        }
    }
}

void OMSClient::__reqUserLogin(const std::shared_ptr<QV::ReqUserLoginField>& req,
    const ReplyFunction<QV::RspUserLoginField>& reply, const std::shared_ptr<QV::SessionField>& session)
{
    request(QV::MSG_REQ_USER_LOGIN, QV::MSG_RSP_USER_LOGIN, "UserLogin", req, reply, session);
    if (req) explicit_bzero(req->Password, sizeof req->Password);
}

void OMSClient::__reqSubscribeQuote(const std::shared_ptr<ReqSubscribeQuote>& req,
    const ReplyFunction<RespSubscribeQuote>& reply, const std::shared_ptr<QV::SessionField>& session)
{
    request(QV::MSG_REQ_SUBSCRIBE_QUOTE, QV::MSG_RSP_SUBSCRIBE_QUOTE, "SubscribeQuote", req, reply, session);
}

void OMSClient::__reqUnsubscribeQuote(const std::shared_ptr<ReqUnsubscribeQuote>& req,
    const ReplyFunction<RespUnsubscribeQuote>& reply, const std::shared_ptr<QV::SessionField>& session)
{
    request(QV::MSG_REQ_UNSUBSCRIBE_QUOTE, QV::MSG_RSP_UNSUBSCRIBE_QUOTE, "UnsubscribeQuote", req, reply, session);
}

} // namespace kelmos
