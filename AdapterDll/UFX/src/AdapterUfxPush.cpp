// AdapterUfx_Trade: pushed order states and fills, and the delivery on the strand.
#include "AdapterUfx_Trade.h"

#include "UfxCodes.h"
#include "UfxPushRules.h"

#include "UfxLog.h"

#include <QV/Base/Common/LogMacros.h>

#include <boost/make_shared.hpp>

#include <chrono>
#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

namespace {

bool marketFits(int apiType, int exchange)
{
    if (apiType == 1) return exchange == 5 || exchange == 6;
    if (apiType == 2) return exchange >= 1 && exchange <= 4;
    return true;
}
} // namespace

bool AdapterUfx_Trade::isFinalEntrustState(char s)
{
    bool known = false;
    const bool final = isFinalUfxEntrustState(s, known);
    if (!known) QV_LOG_ERROR(kLog, "m_apiDesc=%s,isFinalEntrustState,unknown entrustState=%c", m_apiDesc.c_str(), s ? s : ' ');
    return final;
}

void AdapterUfx_Trade::onRecvSubscriber(const boost::shared_ptr<UfxSubscriber>& sub)
{
    if (!sub || m_closing) return;
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    const bool marketOk = marketFits(m_apiType, fromUfxMarketNo(sub->market_no));
    const auto t1 = Clock::now();
    boost::shared_ptr<OrderInsert> order;
    boost::shared_ptr<UfxEntrust> entrust;
    const bool found = m_pendingOrders.findData(sub->third_reff, order, entrust);
    const auto t2 = Clock::now();
    if (!found) {
        if (marketOk)
            QV_LOG_DEBUG(kLog, "m_apiDesc=%s,unkonwon entrust_no=%d,cancel_entrust_no=%d", m_apiDesc.c_str(),
                         sub->entrust_no, sub->cancel_entrust_no);
    } else {
        applyOrderState(order, entrust, *sub);
    }
    const auto t3 = Clock::now();
    auto ms = [](Clock::duration d) {
        return static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(d).count() / 1000);
    };
    QV_LOG_DEBUG(kLog, "m_apiDesc=%s,msgtype=%c,third_reff=%s,entrust_no=%d,cancel_entrust_no=%d,section1=%d,sectionLock=%d,section2=%d,sectionTotal=%d",
                 m_apiDesc.c_str(), sub->msgtype ? sub->msgtype : ' ', sub->third_reff, sub->entrust_no,
                 sub->cancel_entrust_no, ms(t1 - t0), ms(t2 - t1), ms(t3 - t2), ms(t3 - t0));
}

void AdapterUfx_Trade::applyOrderState(const boost::shared_ptr<OrderInsert>& order,
                                       const boost::shared_ptr<UfxEntrust>& entrust, const UfxSubscriber& sub,
                                       bool draining)
{
    // Built on the stack and copied into the strand's queue: no allocation per report.
    OrderRtn orderRtn;
    TradeRtn tradeRtn;
    bool withOrderRtn = false, withTradeRtn = false;
    {
        std::lock_guard<std::mutex> lock(m_pendingOrders.recordMutex());
        if (!draining && m_entering.count(order->m_orderLocalRef)) {
            m_heldPushes[order->m_orderLocalRef].push_back(sub);
            m_holding.store(static_cast<int>(m_heldPushes.size()), std::memory_order_relaxed);
            return;
        }
        if (!pushMatchesEntrust(*entrust, sub)) {
            QV_LOG_ERROR(kLog, "m_apiDesc=%s,checkDataFail,third_reff=%s,ufxSub_entrust_no=%d,entrust_entrust_no=%d,market_no=[%s;%s],stock_code=[%s;%s],entrust_amount=[%d;%d]",
                         m_apiDesc.c_str(), sub.third_reff, sub.entrust_no, entrust->entrust_no, sub.market_no,
                         entrust->market_no, sub.stock_code, entrust->stock_code, sub.entrust_amount,
                         entrust->entrust_amount);
            return;
        }
        if (sub.msgtype == 'g' && sub.deal_no[0] && !m_seenDeals.insert(sub.deal_no).second)
            return; // the same fill pushed again: raised once
        if (entrust->entrust_no == 0 && !m_unknownOutcome.empty()) learnEntrustNo(*order, *entrust, sub.entrust_no);
        entrust->entrust_state = sub.entrust_state;
        entrust->total_deal_amount = sub.total_deal_amount;
        entrust->cancel_amount = sub.cancel_amount;
        entrust->deal_price = sub.deal_price;
        entrust->deal_amount = sub.deal_amount;
        std::memcpy(entrust->deal_no, sub.deal_no, sizeof entrust->deal_no);

        const bool known = sub.msgtype >= 'a' && sub.msgtype <= 'g';
        if (!known)
            QV_LOG_DEBUG(kLog, "m_apiDesc=%s,unknown msgtype=%c", m_apiDesc.c_str(), sub.msgtype ? sub.msgtype : ' ');
        const UfxPushReports reports = pushReports(sub.msgtype, sub.msgtype == 'g' && isFinalEntrustState(sub.entrust_state));
        if (reports.orderRtn) {
            withOrderRtn = true;
            std::memset(&orderRtn, 0, sizeof(OrderRtn));
            orderRtn.m_orderInsert = *order;
            orderRtn.m_remainVolume = entrust->entrust_amount - entrust->cancel_amount - entrust->total_deal_amount;
            orderRtn.m_tradeVolume = entrust->total_deal_amount;
            orderRtn.m_status = static_cast<OrderStatus>(fromUfxEntrustState(entrust->entrust_state));
        }
        if (reports.tradeRtn) {
            withTradeRtn = true;
            std::memset(&tradeRtn, 0, sizeof(TradeRtn));
            tradeRtn.m_orderInsert = *order;
            tradeRtn.m_tradePrice = entrust->deal_price;
            tradeRtn.m_tradeVolume = entrust->deal_amount;
            copyField(tradeRtn.m_tradeID, std::string(sub.deal_no));
            tradeRtn.m_tradeDay = sub.deal_date;
            tradeRtn.m_tradeTime = sub.deal_time;
        }
    }
    if (withOrderRtn || withTradeRtn) raiseReports(withOrderRtn ? &orderRtn : nullptr, withTradeRtn ? &tradeRtn : nullptr);
}

void AdapterUfx_Trade::releaseHeldPushes(const boost::shared_ptr<OrderInsert>& order,
                                         const boost::shared_ptr<UfxEntrust>& entrust)
{
    const std::string key = order->m_orderLocalRef;
    for (;;) {
        std::vector<UfxSubscriber> held;
        {
            std::lock_guard<std::mutex> lock(m_pendingOrders.recordMutex());
            auto it = m_heldPushes.find(key);
            if (it == m_heldPushes.end() || it->second.empty()) {
                m_heldPushes.erase(key);
                m_holding.store(static_cast<int>(m_heldPushes.size()), std::memory_order_relaxed);
                m_entering.erase(key);
                return;
            }
            held.swap(it->second);
        }
        for (const UfxSubscriber& sub : held) applyOrderState(order, entrust, sub, true);
    }
}

void AdapterUfx_Trade::raiseOrderInsertRsp(const boost::shared_ptr<OrderInsert>& order, const boost::shared_ptr<RspInfo>& info)
{
    post([this, order, info] { sigOrderInsert(order.get(), info.get()); });
}

void AdapterUfx_Trade::raiseOrderCancelRsp(const boost::shared_ptr<OrderCancel>& cancel, const boost::shared_ptr<RspInfo>& info)
{
    post([this, cancel, info] { sigOrderCancel(cancel.get(), info.get()); });
}

} // namespace Adapter
} // namespace Base
} // namespace QV
