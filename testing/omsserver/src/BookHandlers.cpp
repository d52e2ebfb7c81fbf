// The order book: orders, changes and cancels, queries, condition orders, lending orders and
// fills, with the order and trade reports they push.
#include "Handlers.h"
#include "OmsServerImpl.h"
#include "OmsSession.h"
#include "Records.h"

#include <future>

namespace QV {
namespace Testing {

namespace {

void orderInsert(const Request& q)
{
    OmsServer::Impl& srv = q.server;
    OrderInsertField req{};
    itemOf(q.pkg, OrderInsertField::StructId, req);
    auto r = replyOf(MSG_RSP_ORDER_INSERT, q.rid);
    r->add(req);
    OrderField o;
    std::memset(&o, 0, sizeof o);
    std::memcpy(o.Acct, req.Acct, sizeof o.Acct);
    o.Exch = req.Exch;
    std::memcpy(o.Code, req.Code, sizeof o.Code);
    setText(o.User, q.session->user);
    setText(o.OrdID, srv.nextId("O"));
    o.OpenClose = req.OpenClose;
    o.Side = req.Side;
    o.Volume = req.Volume;
    o.Vol = req.Volume;
    o.Price = req.Price;
    o.OrdType = req.OrdType;
    o.TIF = req.TIF;
    o.PriceLevel = req.PriceLevel;
    // Dated by the server's clock, so the day's orders show in the web's history too.
    o.TradingDay = o.InsertDate = srv.today();
    o.InsertTime = srv.timeOfDayMs();
    if (req.Volume <= 0) {
        r->add(status(OmsServer::kInvalidVolume, "invalid volume"));
        o.Status = ORDER_STATUS_REJECTED;
        o.ExecType = EXEC_INSERT_REJECT;
        o.ErrorID = OmsServer::kInvalidVolume;
        setText(o.OrdStatusInfo, "invalid volume");
    } else {
        r->add(status(0, ""));
        o.Status = ORDER_STATUS_NEW;
        o.ExecType = EXEC_NEW;
        std::lock_guard<std::mutex> lock(srv.mutex);
        srv.book.orders[text(o.OrdID)] = OrderBook::Order{o, q.session};
    }
    q.send(*r);
    auto p = pushOf(MSG_RTN_ORDER);
    p->add(o);
    q.report(*p);
}

void orderCancelOrUpdate(const Request& q)
{
    OmsServer::Impl& srv = q.server;
    const bool cancel = q.msg == MSG_REQ_ORDER_CANCEL;
    OrderCancelField c{};
    OrderUpdateField u{};
    std::string id;
    if (cancel) {
        itemOf(q.pkg, OrderCancelField::StructId, c);
        id = text(c.OrdID);
    } else {
        itemOf(q.pkg, OrderUpdateField::StructId, u);
        id = text(u.OrdID);
    }
    OrderField o{};
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(srv.mutex);
        auto it = srv.book.orders.find(id);
        // The working orders: the client offers cancel and change for a PENDING order as well.
        const auto status = it != srv.book.orders.end() ? it->second.rec.Status : 0;
        if (status == ORDER_STATUS_PENDING || status == ORDER_STATUS_NEW || status == ORDER_STATUS_PARTIALLY_FILLED) {
            found = true;
            OrderField& rec = it->second.rec;
            if (cancel) {
                rec.Status = ORDER_STATUS_CANCELED;
                rec.ExecType = EXEC_CANCELED;
            } else {
                rec.Price = u.Price;
                rec.Volume = u.Volume;
                rec.Vol = u.Volume;
                rec.ExecType = EXEC_REPLACED;
            }
            o = rec;
        }
    }
    auto r = replyOf(cancel ? MSG_RSP_ORDER_CANCEL : MSG_RSP_ORDER_UPDATE, q.rid);
    if (cancel) {
        r->add(c);
    } else {
        r->add(u);
    }
    r->add(found ? status(0, "") : status(OmsServer::kOrderNotFound, "order not found or not open"));
    q.send(*r);
    if (found) {
        auto p = pushOf(MSG_RTN_ORDER);
        p->add(o);
        q.report(*p);
    }
}

template <class T>
void addRow(std::vector<std::vector<unsigned char>>& rows, const T& rec)
{
    auto b = reinterpret_cast<const unsigned char*>(&rec);
    rows.emplace_back(b, b + sizeof(T));
}

void queryOrders(const Request& q)
{
    std::vector<std::vector<unsigned char>> rows;
    {
        std::lock_guard<std::mutex> lock(q.server.mutex);
        for (const auto& kv : q.server.book.orders) {
            if (text(kv.second.rec.User) == q.session->user) addRow(rows, kv.second.rec);
        }
    }
    sendRows(q, MSG_RSP_QRY_ORDER, OrderField::StructId, rows);
}

void queryTrades(const Request& q)
{
    std::vector<std::vector<unsigned char>> rows;
    {
        std::lock_guard<std::mutex> lock(q.server.mutex);
        for (const auto& t : q.server.book.trades) {
            if (text(t.User) == q.session->user) addRow(rows, t);
        }
    }
    sendRows(q, MSG_RSP_QRY_TRADE, TradeField::StructId, rows);
}

// Positions summed from the user's trades, one per code.
void queryPositions(const Request& q)
{
    std::vector<std::vector<unsigned char>> rows;
    {
        std::lock_guard<std::mutex> lock(q.server.mutex);
        std::map<std::string, PositionField> pos;
        for (const auto& t : q.server.book.trades) {
            if (text(t.User) != q.session->user) continue;
            PositionField& p = pos[text(t.Code)];
            std::memcpy(p.Code, t.Code, sizeof p.Code);
            p.Exch = t.Exch;
            const int v = t.Side == DIRECTION_SELL ? -t.TradeVolume : t.TradeVolume;
            p.Position += v;
            p.Vol += v;
            p.CanCloseVol += v;
        }
        for (const auto& kv : pos) addRow(rows, kv.second);
    }
    sendRows(q, MSG_RSP_QRY_POSITION, PositionField::StructId, rows);
}

void queryAccount(const Request& q)
{
    AccountField a;
    std::memset(&a, 0, sizeof a);
    QryAccountField req{};
    itemOf(q.pkg, QryAccountField::StructId, req);
    std::memcpy(a.Acct, req.Acct, sizeof req.Acct);
    a.CurrencyID = CURRENCY_HKD;
    a.CurrencyExchangeRate = 1;
    a.AvailableFund = 1000000;
    auto r = replyOf(MSG_RSP_QRY_ACCOUNT, q.rid);
    r->add(a);
    r->add(status(0, ""));
    q.send(*r);
}

void condOrderInsertOrUpdate(const Request& q)
{
    OmsServer::Impl& srv = q.server;
    const bool insert = q.msg == MSG_REQ_COND_ORDER_INSERT;
    ReqCondOrderInsert req{};
    if (!itemOf(q.pkg, insert ? ReqCondOrderInsert::StructId : ReqCondOrderInsert::UpdateStructId, req)) {
        return q.fail(q.msg + 1, OmsServer::kOrderNotFound, "no condition order record");
    }
    const std::string id = insert ? srv.nextId("C") : text(req.OrdID);
    ConditionOrderDetail d;
    bool changeable = false;
    // Read before the lock, which the clock's readers take themselves.
    const int date = srv.today();
    const int time = srv.timeOfDay();
    {
        std::lock_guard<std::mutex> lock(srv.mutex);
        // Only a waiting condition order of the asking user can be changed.
        auto found = srv.book.condOrders.find(id);
        changeable = insert || (found != srv.book.condOrders.end() && found->second.Status == COND_STATUS_WAITING
                                   && text(found->second.User) == q.session->user);
        if (changeable) {
            ConditionOrderDetail& rec = srv.book.condOrders[id];
            // A change keeps the order's placing time; both carry the time they were made, in the
            // order system's zone.
            const int placedDate = insert ? date : rec.StampDate1;
            const int placedTime = insert ? time : rec.StampTime1;
            std::memset(&rec, 0, sizeof rec);
            std::memcpy(&rec, &req, 60); // common head
            setText(rec.User, q.session->user);
            rec.StampDate1 = placedDate;
            rec.StampTime1 = placedTime;
            rec.StampDate2 = date;
            rec.StampTime2 = time;
            rec.BeginDate = req.BeginDate;
            rec.BeginTime = req.BeginTime;
            rec.EndDate = req.EndDate;
            rec.EndTime = req.EndTime;
            rec.PriceType = req.PriceType;
            rec.CompareOp = req.CompareOp;
            rec.TargetPrice = req.TargetPrice;
            std::memcpy(rec.RefID, req.RefID, sizeof rec.RefID);
            setText(rec.OrdID, id);
            rec.Status = COND_STATUS_WAITING;
            rec.Exch = req.Exch;
            std::memcpy(rec.Code, req.Code, sizeof rec.Code);
            rec.Dir = req.Dir;
            rec.Vol = req.Vol;
            rec.Price = req.Price;
            rec.OrdType = req.OrdType;
            rec.CondOrdType = req.CondOrdType;
            // The rest of the order as placed: a sell that closes stays a close, a trailing
            // stop keeps its trail.
            rec.OpenClose = req.OpenClose;
            rec.TIF = req.TIF;
            rec.PriceLevel = req.PriceLevel;
            rec.Trailing = req.Trailing;
            rec.OffsetType = req.OffsetType;
            rec.OffsetVal = req.OffsetVal;
            std::memcpy(rec.Remark, req.Remark, sizeof rec.Remark);
            d = rec;
        }
    }
    if (!changeable) return q.fail(q.msg + 1, OmsServer::kOrderNotFound, "condition order not found");
    RespCondOrderInsert rsp;
    std::memset(&rsp, 0, sizeof rsp);
    std::memcpy(&rsp, &req, 60);
    std::memcpy(rsp.RefID, req.RefID, sizeof rsp.RefID);
    setText(rsp.OrdID, id);
    auto r = replyOf(q.msg + 1, q.rid);
    r->add(insert ? RespCondOrderInsert::InsertReplyStructId : RespCondOrderInsert::UpdateReplyStructId, rsp);
    r->add(status(0, ""));
    q.send(*r);
    auto p = pushOf(MSG_RTN_COND_ORDER_DETAIL);
    p->add(d);
    q.report(*p);
}

void condOrderCancel(const Request& q)
{
    OmsServer::Impl& srv = q.server;
    RespCondOrderInsert req{};
    itemOf(q.pkg, RespCondOrderInsert::StructId, req);
    ConditionOrderDetail d{};
    bool found = false;
    const int date = srv.today();
    const int time = srv.timeOfDay();
    {
        std::lock_guard<std::mutex> lock(srv.mutex);
        auto it = srv.book.condOrders.find(text(req.OrdID));
        if (it != srv.book.condOrders.end() && it->second.Status == COND_STATUS_WAITING
            && text(it->second.User) == q.session->user) {
            it->second.Status = COND_STATUS_CANCELED;
            it->second.StampDate2 = date;
            it->second.StampTime2 = time;
            d = it->second;
            found = true;
        }
    }
    auto r = replyOf(MSG_RSP_COND_ORDER_CANCEL, q.rid);
    if (!found) {
        r->add(status(OmsServer::kOrderNotFound, "condition order not found"));
        return q.send(*r);
    }
    r->add(RespCondOrderInsert::CancelReplyStructId, req);
    r->add(status(0, ""));
    q.send(*r);
    auto p = pushOf(MSG_RTN_COND_ORDER_DETAIL);
    p->add(d);
    q.report(*p);
}

void queryCondOrders(const Request& q)
{
    auto r = replyOf(MSG_RSP_QUERY_COND_ORDER_DETAIL, q.rid);
    {
        std::lock_guard<std::mutex> lock(q.server.mutex);
        for (const auto& kv : q.server.book.condOrders) r->add(kv.second);
    }
    r->add(status(0, ""));
    q.send(*r);
}

void loanOrderInsert(const Request& q)
{
    OmsServer::Impl& srv = q.server;
    ReqStockLoanOrderInsert req{};
    itemOf(q.pkg, ReqStockLoanOrderInsert::StructId, req);
    if (req.Vol <= 0) {
        StockLoanOrderInsertError e;
        std::memset(&e, 0, sizeof e);
        std::memcpy(&e, &req, sizeof req);
        e.ErrID = OmsServer::kInvalidVolume;
        setText(e.ErrMsg, "invalid volume");
        q.fail(MSG_RSP_STOCK_LOAN_ORDER_INSERT, OmsServer::kInvalidVolume, "invalid volume");
        auto p = pushOf(MSG_RTN_STOCK_LOAN_ORDER_INSERT_ERROR);
        p->add(e);
        return q.send(*p);
    }
    StockLoanOrder o;
    std::memset(&o, 0, sizeof o);
    std::memcpy(&o, &req, 96);
    std::memcpy(o.ClOrdID, req.ClOrdID, sizeof o.ClOrdID);
    const std::string id = srv.nextId("L");
    setText(o.OrdID, id);
    o.Vol = req.Vol;
    o.TIF = req.TIF;
    o.Status = ORDER_STATUS_NEW;
    o.ExecType = EXEC_NEW;
    // Dated by the server's clock; the stamp is what the terminal shows with the order.
    o.TradingDay = o.InsertDate = o.StampDate = srv.today();
    o.InsertTime = o.StampTime = srv.timeOfDay();
    {
        std::lock_guard<std::mutex> lock(srv.mutex);
        srv.book.loanOrders[id] = o;
    }
    RespStockLoanOrderInsert rsp{};
    setText(rsp.OrdID, id);
    auto r = replyOf(MSG_RSP_STOCK_LOAN_ORDER_INSERT, q.rid);
    r->addItem(305, &rsp, sizeof rsp);
    r->add(status(0, ""));
    q.send(*r);
    auto p = pushOf(MSG_RTN_STOCK_LOAN_ORDER);
    p->add(o);
    q.report(*p);
}

void loanOrderCancel(const Request& q)
{
    OmsServer::Impl& srv = q.server;
    ReqStockLoanOrderCancel req{};
    itemOf(q.pkg, ReqStockLoanOrderCancel::StructId, req);
    StockLoanOrder o{};
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(srv.mutex);
        auto it = srv.book.loanOrders.find(text(req.OrdID));
        if (it != srv.book.loanOrders.end() && it->second.Status == ORDER_STATUS_NEW) {
            it->second.Status = ORDER_STATUS_CANCELED;
            it->second.ExecType = EXEC_CANCELED;
            o = it->second;
            found = true;
        }
    }
    if (!found) {
        StockLoanOrderCancelError e;
        std::memset(&e, 0, sizeof e);
        std::memcpy(&e, &req, sizeof req);
        e.ErrID = OmsServer::kOrderNotFound;
        setText(e.ErrMsg, "borrow order not found");
        q.fail(MSG_RSP_STOCK_LOAN_ORDER_CANCEL, OmsServer::kOrderNotFound, "borrow order not found");
        auto p = pushOf(MSG_RTN_STOCK_LOAN_ORDER_CANCEL_ERROR);
        p->add(e);
        return q.send(*p);
    }
    RespStockLoanOrderCancel rsp{};
    std::memcpy(rsp.OrdID, req.OrdID, sizeof rsp.OrdID);
    auto r = replyOf(MSG_RSP_STOCK_LOAN_ORDER_CANCEL, q.rid);
    r->addItem(307, &rsp, sizeof rsp);
    r->add(status(0, ""));
    q.send(*r);
    auto p = pushOf(MSG_RTN_STOCK_LOAN_ORDER);
    p->add(o);
    q.report(*p);
}

void queryLoanOrders(const Request& q)
{
    std::vector<std::vector<unsigned char>> rows;
    {
        std::lock_guard<std::mutex> lock(q.server.mutex);
        for (const auto& kv : q.server.book.loanOrders) addRow(rows, kv.second);
    }
    sendRows(q, MSG_RSP_QUERY_STOCK_LOAN_ORDER, StockLoanOrder::StructId, rows);
}

// Reference queries, IPO requests and the rest: an empty, successful last answer.
void emptyAnswer(const Request& q)
{
    auto r = replyOf(q.msg + 1, q.rid);
    r->add(status(0, ""));
    q.send(*r);
}

} // namespace

void addBookHandlers(HandlerTable& table)
{
    table[MSG_REQ_ORDER_INSERT] = {orderInsert, true};
    table[MSG_REQ_ORDER_CANCEL] = {orderCancelOrUpdate, true};
    table[MSG_REQ_ORDER_UPDATE] = {orderCancelOrUpdate, true};
    table[MSG_REQ_QRY_ORDER] = {queryOrders, true};
    table[MSG_REQ_QRY_TRADE] = {queryTrades, true};
    table[MSG_REQ_QRY_POSITION] = {queryPositions, true};
    table[MSG_REQ_QRY_ACCOUNT] = {queryAccount, true};
    table[MSG_REQ_COND_ORDER_INSERT] = {condOrderInsertOrUpdate, true};
    table[MSG_REQ_COND_ORDER_UPDATE] = {condOrderInsertOrUpdate, true};
    table[MSG_REQ_COND_ORDER_CANCEL] = {condOrderCancel, true};
    table[MSG_REQ_QUERY_COND_ORDER_DETAIL] = {queryCondOrders, true};
    table[MSG_REQ_STOCK_LOAN_ORDER_INSERT] = {loanOrderInsert, true};
    table[MSG_REQ_STOCK_LOAN_ORDER_CANCEL] = {loanOrderCancel, true};
    table[MSG_REQ_QUERY_STOCK_LOAN_ORDER] = {queryLoanOrders, true};
    for (int32_t msg : {MSG_REQ_QRY_CURRENCY, MSG_REQ_QRY_CURRENCY_EXCHANGE_RATE, MSG_REQ_QRY_EXCHANGE,
             MSG_REQ_QRY_PARAM, MSG_REQ_QRY_INSTRUMENT, MSG_REQ_QRY_STATEMENT, MSG_REQ_QRY_FUND_TRANSFER,
             MSG_REQ_QRY_POSITION_TRANSFER, MSG_REQ_ORDER_INSERT_EX, MSG_REQ_QRY_IPO_INSTRUMENT,
             MSG_REQ_QRY_IPO_INSTRUMENT_QTY, MSG_REQ_IPO_ORDER_INSERT, MSG_REQ_IPO_ORDER_CANCEL,
             MSG_REQ_IPO_ORDER_ACTION, MSG_REQ_QRY_IPO_ORDER, MSG_REQ_QUERY_STOCK_LOAN_TRADE,
             MSG_REQ_QUERY_STOCK_LOAN_POSITION}) {
        table[msg] = {emptyAnswer, true};
    }
}

} // namespace Testing

bool Testing::OmsServer::fill(const std::string& ordId, int volume, double price)
{
    std::promise<bool> done;
    auto impl = m_impl;
    boost::asio::post(impl->io, [impl, ordId, volume, price, &done] {
        const int now = impl->timeOfDayMs();
        OrderField o{};
        TradeField t;
        OrderBook::Order copy;
        {
            std::lock_guard<std::mutex> lock(impl->mutex);
            auto it = impl->book.orders.find(ordId);
            if (it == impl->book.orders.end() || volume <= 0
                || (it->second.rec.Status != ORDER_STATUS_NEW && it->second.rec.Status != ORDER_STATUS_PARTIALLY_FILLED)
                || it->second.rec.TradeVolume + volume > it->second.rec.Volume) {
                done.set_value(false);
                return;
            }
            OrderField& rec = it->second.rec;
            rec.TradeVolume += volume;
            rec.TrdVol = rec.TradeVolume;
            rec.TradeAmount += volume * price;
            rec.Status = rec.TradeVolume == rec.Volume ? ORDER_STATUS_FILLED : ORDER_STATUS_PARTIALLY_FILLED;
            rec.ExecType = EXEC_TRADE;
            setFillStamp(rec, rec.InsertDate, now);
            o = rec;
            std::memset(&t, 0, sizeof t);
            setText(t.TrdID, std::to_string(impl->book.nextId++));
            std::memcpy(t.OrdID, rec.OrdID, sizeof t.OrdID);
            std::memcpy(t.Acct, rec.Acct, sizeof rec.Acct);
            t.Exch = rec.Exch;
            std::memcpy(t.Code, rec.Code, sizeof t.Code);
            std::memcpy(t.User, rec.User, sizeof t.User);
            t.Side = rec.Side;
            t.DealFlag = rec.OpenClose;
            t.Price = price;
            t.TradingDay = rec.TradingDay;
            t.TradeDate = rec.InsertDate;
            t.TradeTime = now;
            t.TradeVolume = volume;
            t.Vol = volume;
            impl->book.trades.push_back(t);
            copy = it->second;
        }
        const std::string user = text(copy.rec.User);
        auto tp = pushOf(MSG_RTN_TRADE);
        tp->add(t);
        impl->report(user, *tp);
        auto op = pushOf(MSG_RTN_ORDER);
        op->add(o);
        impl->report(user, *op);
        done.set_value(true);
    });
    return done.get_future().get();
}

} // namespace QV
