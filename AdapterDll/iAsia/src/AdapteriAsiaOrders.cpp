// AdapteriAsia_Trade: order entry, cancel and the order pushes.
#include "AdapteriAsia_Trade.h"

#include "iAsiaCodes.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/LogMacros.h>

#include <cstdio>

namespace QV {
namespace Base {
namespace Adapter {

namespace {

std::string priceText(double price)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", price);
    return text;
}

bool isOpen(const std::string& s)
{
    return s == "Submitting" || s == "Waiting" || s == "In Market" || s == "Partially Filled";
}
} // namespace

int AdapteriAsia_Trade::reqOrderInsert(const OrderInsert* req, int requestId)
{
    if (!req) return -1;
    const unsigned run = m_run.load();
    auto order = std::make_shared<OrderInsert>(*req);
    if (m_state.load() != READY) {
        QV_LOG_WARN(kIAsiaLog, "iAsia adapter is not readdy ,can't reqOrderInsert ,AdapterStatus is %d", m_state.load());
        auto i = info(requestId, -1, "adapter is not ready");
        postFinal([this, order, i] { sigOrderInsert(order.get(), i.get()); });
        return -1;
    }
    iAsiaOrder entry;
    entry.order = *req;
    entry.requestId = requestId;
    entry.code = iAsiaCodes::instrumentText(req->m_instrumentKey);
    entry.side = req->m_direction == Direction::Buy ? "Buy" : "Sell";
    entry.orderKind = "E";
    entry.statusText = "Submitting";
    const std::string ref = textOf(req->m_orderLocalRef);
    const std::vector<std::string> line{m_lineTag, ref, "New", "", m_params.m_userID, entry.code, entry.side,
                                        priceText(req->m_price), std::to_string(req->m_volume), passwordField(),
                                        m_params.m_userID, "E"};
    {
        std::lock_guard<std::mutex> lock(m_orderMutex);
        if (!m_orders.emplace(ref, entry).second) {
            QV_LOG_WARN(kIAsiaLog, "iAsia ReqOrderInsert failed, duplicated orderRef [%s]", ref.c_str());
            auto i = info(requestId, -1, "订单ID重复");
            post(run, [this, order, i] { sigOrderInsert(order.get(), i.get()); });
            return -1;
        }
    }
    if (!sendRequest(line, 9)) {
        {
            std::lock_guard<std::mutex> lock(m_orderMutex);
            m_orders.erase(ref);
        }
        auto i = info(requestId, -1, "the order could not be sent: the link is down");
        post(run, [this, order, i] { sigOrderInsert(order.get(), i.get()); });
        return -1;
    }
    return 0;
}

int AdapteriAsia_Trade::reqOrderCancel(const OrderCancel* req, int requestId)
{
    if (!req) return -1;
    const unsigned run = m_run.load();
    auto cancel = std::make_shared<OrderCancel>(*req);
    auto refuse = [&](int code, const std::string& message) {
        auto i = info(requestId, code, message);
        postFinal([this, cancel, i] { sigOrderCancel(cancel.get(), i.get()); });
        return code;
    };
    if (m_state.load() != READY) {
        QV_LOG_WARN(kIAsiaLog, "iAsia adapter is not readdy ,can't reqOrderCancel ,AdapterStatus is %d", m_state.load());
        return refuse(-1, "adapter is not ready");
    }
    const std::string ref = textOf(req->m_orderLocalRef);
    std::vector<std::string> line;
    {
        std::lock_guard<std::mutex> lock(m_orderMutex);
        const auto it = m_orders.find(ref);
        if (it == m_orders.end()) return refuse(-1, "can't find your orderRef " + ref);
        const iAsiaOrder& e = it->second;
        if (e.sysID.empty())
            return refuse(-2, "not yet reveive your orerRtn,please cancel after receive,orderRef is :" + ref);
        line = {m_lineTag,        ref,
                "Cancel",         e.sysID,
                m_params.m_userID, e.code,
                e.side,           priceText(e.order.m_price),
                std::to_string(e.order.m_volume), passwordField(),
                m_params.m_userID};
    }
    (void)run;
    if (!sendRequest(line, 9)) return refuse(-1, "the cancel could not be sent: the link is down");
    return 0;
}

void AdapteriAsia_Trade::enterOrder(const OrderInsert& order, const std::string& sysID)
{
    iAsiaOrder entry;
    entry.order = order;
    entry.code = iAsiaCodes::instrumentText(order.m_instrumentKey);
    entry.side = order.m_direction == Direction::Buy ? "Buy" : "Sell";
    entry.orderKind = "E";
    entry.statusText = sysID.empty() ? "Submitting" : "Waiting";
    entry.sysID = sysID;
    std::lock_guard<std::mutex> lock(m_orderMutex);
    m_orders[textOf(order.m_orderLocalRef)] = entry;
}

void AdapteriAsia_Trade::handlePush(const std::vector<std::string>& f)
{
    if (f.size() < 28 || f[2] != "Load Order") return;
    std::shared_ptr<OrderRtn> report;
    std::shared_ptr<TradeRtn> fill;
    std::shared_ptr<OrderInsert> refused;
    std::shared_ptr<RspInfo> refusal;
    {
        std::lock_guard<std::mutex> lock(m_orderMutex);
        const auto it = m_orders.find(f[21]);
        if (it == m_orders.end()) {
            QV_LOG_WARN(kIAsiaLog, "NOT find orderRef [%s]", f[21].c_str());
            return;
        }
        iAsiaOrder& e = it->second;
        const std::string old = e.statusText;
        const std::string& now = f[13];
        bool remove = false;
        auto makeReport = [&] {
            report = std::make_shared<OrderRtn>();
            if (!iAsiaReaders::orderRtnFrom_iAsia(f, e, old, *report)) report.reset();
        };
        // The broker's number comes with the first push that has one; a cancel needs it.
        if (e.sysID.empty() && f[3] != " ") e.sysID = f[3];
        if (now == "Waiting" || now == "Approval Required") {
            if (old == "Submitting") {
                makeReport();
                e.statusText = "Waiting";
            }
        } else if (now == "In Market") {
            e.statusText = "In Market";
        } else if (now == "Cancel" || now == "Market Close Cancel") {
            if (isOpen(old)) {
                makeReport();
                e.statusText = "Cancel";
                remove = true;
            }
        } else if (now == "Partially Filled" || now == "Filled") {
            if (isOpen(old)) {
                // A fill pushed again (same trade ID) is counted and reported once.
                const bool fresh = f[4] == " " || e.tradeIDs.insert(f[4]).second;
                if (fresh) {
                    makeReport();
                    fill = std::make_shared<TradeRtn>();
                    if (!iAsiaReaders::tradeRtnFrom_iAsia(f, e, *fill)) fill.reset();
                    e.tradedTotal = iAsiaCodes::clampInt(static_cast<long long>(e.tradedTotal) + iAsiaCodes::integer(f[11]));
                    if (report && now == "Partially Filled") {
                        report->m_tradeVolume = e.tradedTotal;
                        report->m_remainVolume = iAsiaCodes::clampInt(static_cast<long long>(e.order.m_volume) - e.tradedTotal);
                    }
                }
                e.statusText = now;
                remove = now == "Filled";
            } else {
                QV_LOG_ERROR(kIAsiaLog, "order status logic error, %s--->%s", old.c_str(), now.c_str());
            }
        } else if (now == "Reject") {
            if (old == "Waiting") {
                makeReport();
                e.statusText = "Reject";
                remove = true;
            } else if (old == "Submitting" || old == "In Market") {
                refused = std::make_shared<OrderInsert>(e.order);
                std::string message = "insert order fail,reason is :" + f[14];
                if (message.size() > 127) message.resize(127);
                refusal = info(e.requestId, -1, message);
                remove = true;
            } else if (old == "Filled" || old == "Partially Filled") {
                QV_LOG_ERROR(kIAsiaLog, "order status logic error,this order is reject after filled/partFilled, %s--->%s",
                             old.c_str(), now.c_str());
            } else {
                QV_LOG_ERROR(kIAsiaLog, "order status logic error, %s--->%s", old.c_str(), now.c_str());
            }
        } else {
            QV_LOG_ERROR(kIAsiaLog, "received an unknown status: %s. ,please debug it", now.c_str());
        }
        if (remove) m_orders.erase(it);
    }
    if (report) sigOrderRtn(report.get());
    if (fill) sigTradeRtn(fill.get());
    if (refused) sigOrderInsert(refused.get(), refusal.get());
}

void AdapteriAsia_Trade::answerNew(const std::vector<std::string>& f)
{
    // Progress comes from the pushes; the answer matters when the broker refuses the line
    // itself, which no push follows.
    if (f[2] != "Reject New") return;
    OrderRtn rtn;
    iAsiaReaders::orderRtnFrom_iAsiaAPI(f, rtn);
    std::shared_ptr<OrderInsert> order;
    std::shared_ptr<RspInfo> i;
    {
        std::lock_guard<std::mutex> lock(m_orderMutex);
        const auto it = m_orders.find(f[1]);
        if (it == m_orders.end() || it->second.statusText != "Submitting") return;
        order = std::make_shared<OrderInsert>(it->second.order);
        i = info(it->second.requestId, -1, "insert order fail,reason is :Reject New");
        m_orders.erase(it);
    }
    sigOrderInsert(order.get(), i.get());
}

void AdapteriAsia_Trade::answerSysMsg(const std::vector<std::string>& f)
{
    QV_LOG_ERROR(kIAsiaLog, "\tAnother user login this account %s,%s", f[1].c_str(), f[2].c_str());
    setState(CLOSING);
    std::shared_ptr<OrderInsert> order;
    std::shared_ptr<RspInfo> i;
    {
        std::lock_guard<std::mutex> lock(m_orderMutex);
        const auto it = m_orders.find(f[1]);
        if (it != m_orders.end()) {
            order = std::make_shared<OrderInsert>(it->second.order);
            i = info(it->second.requestId, -1, "Another user login this account");
            m_orders.erase(it);
        }
    }
    if (order) {
        sigOrderInsert(order.get(), i.get());
        return;
    }
    failQueries("Another user login this account", false);
}

} // namespace Adapter
} // namespace Base
} // namespace QV
