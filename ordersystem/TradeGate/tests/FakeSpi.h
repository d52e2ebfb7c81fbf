#pragma once

#include <ordersystem/TradeGate/TradeSpi.h>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Records every callback as one short text line; tests wait for and inspect the lines.
class FakeSpi : public QV::TradeSpi {
public:
    struct Event {
        std::string name;
        int requestId = 0;
        bool isLast = false;
        bool hasRecord = false;
        bool hasStatus = false;
        int errorId = 0;
        std::string errorMsg;
        std::vector<unsigned char> record; // copy of the record bytes (record size)
        size_t count = 0;                  // list sizes
    };

    std::vector<Event> events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<Event> take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Event> out;
        out.swap(m_events);
        return out;
    }
    // Waits until `n` events named `name` have arrived (at most `ms`).
    bool waitFor(const std::string& name, size_t n = 1, int ms = 3000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return countLocked(name) >= n; });
    }
    size_t count(const std::string& name) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return countLocked(name);
    }

    template <class R>
    void add(const char* name, int requestId, bool isLast, const R* rec, const QV::RspInfoField* status,
        size_t count = 0)
    {
        Event e;
        e.name = name;
        e.requestId = requestId;
        e.isLast = isLast;
        e.hasRecord = rec != nullptr;
        if (rec) e.record.assign(reinterpret_cast<const unsigned char*>(rec), reinterpret_cast<const unsigned char*>(rec) + sizeof(R));
        e.hasStatus = status != nullptr;
        if (status) {
            e.errorId = status->ErrorID;
            e.errorMsg.assign(status->ErrorMsg, strnlen(status->ErrorMsg, sizeof status->ErrorMsg));
        }
        e.count = count;
        push(std::move(e));
    }
    void addPlain(const char* name, int value = 0)
    {
        Event e;
        e.name = name;
        e.requestId = value;
        push(std::move(e));
    }

    void onConnected() override { addPlain("onConnected"); }
    void onDisconnected(int reason) override { addPlain("onDisconnected", reason); }
    void onRspError(int id, bool last, QV::RspInfoField* info) override
    {
        add<QV::RspInfoField>("onRspError", id, last, nullptr, info);
    }
    void onRspUserLogin(int id, bool last, QV::RspUserLoginField* r, QV::RspInfoField* s) override
    {
        add("onRspUserLogin", id, last, r, s);
    }
    void onRspUserLogout(int id, bool last, QV::UserLogoutField* r, QV::RspInfoField* s) override
    {
        add("onRspUserLogout", id, last, r, s);
    }
    void onRspQryParam(int id, bool last, QV::ParamField* r, QV::RspInfoField* s) override
    {
        add("onRspQryParam", id, last, r, s);
    }
    void onRspQryAccount(int id, bool last, QV::AccountField* r, QV::RspInfoField* s) override
    {
        add("onRspQryAccount", id, last, r, s);
    }
    void onRspQryPosition(int id, bool last, QV::PositionField* r, QV::RspInfoField* s) override
    {
        add("onRspQryPosition", id, last, r, s);
    }
    void onRspQryOrder(int id, bool last, QV::OrderField* r, QV::RspInfoField* s) override
    {
        add("onRspQryOrder", id, last, r, s);
    }
    void onRspQryTrade(int id, bool last, QV::TradeField* r, QV::RspInfoField* s) override
    {
        add("onRspQryTrade", id, last, r, s);
    }
    void onRspOrderInsert(int id, bool last, QV::OrderInsertField* r, QV::RspInfoField* s) override
    {
        add("onRspOrderInsert", id, last, r, s);
    }
    void onRspOrderUpdate(int id, bool last, QV::OrderUpdateField* r, QV::RspInfoField* s) override
    {
        add("onRspOrderUpdate", id, last, r, s);
    }
    void onRspOrderCancel(int id, bool last, QV::OrderCancelField* r, QV::RspInfoField* s) override
    {
        add("onRspOrderCancel", id, last, r, s);
    }
    void onRspQryIPOInstrumentQty(int id, bool last, QV::IPOInstrumentQtyField* r, QV::RspInfoField* s) override
    {
        add("onRspQryIPOInstrumentQty", id, last, r, s);
    }
    void onRtnOrder(QV::OrderField* r) override { add<QV::OrderField>("onRtnOrder", 0, false, r, nullptr); }
    void onRtnTrade(QV::TradeField* r) override { add<QV::TradeField>("onRtnTrade", 0, false, r, nullptr); }
    void onRtnPosition(QV::PositionField* r) override
    {
        add<QV::PositionField>("onRtnPosition", 0, false, r, nullptr);
    }
    void onRspCondOrderInsert(int id, const QV::RspInfoField* s, const QV::RespCondOrderInsert* r) override
    {
        add("onRspCondOrderInsert", id, false, r, s);
    }
    void onRspCondOrderCancel(int id, const QV::RspInfoField* s, const QV::RespCondOrderInsert* r) override
    {
        add("onRspCondOrderCancel", id, false, r, s);
    }
    void onRspCondOrderUpdate(int id, const QV::RspInfoField* s, const QV::RespCondOrderInsert* r) override
    {
        add("onRspCondOrderUpdate", id, false, r, s);
    }
    void onRspQueryCondOrderDetail(int id, const QV::RspInfoField* s,
        const std::vector<QV::ConditionOrderDetail*>& list) override
    {
        add<QV::ConditionOrderDetail>("onRspQueryCondOrderDetail", id, false, list.empty() ? nullptr : list.front(), s,
            list.size());
    }
    void onRtnConditionOrderDetail(const QV::ConditionOrderDetail* r) override
    {
        add<QV::ConditionOrderDetail>("onRtnConditionOrderDetail", 0, false, r, nullptr);
    }
    void onRspModifyPassword(int id, bool last, const QV::RespModifyPassword* r, const QV::RspInfoField* s) override
    {
        add("onRspModifyPassword", id, last, r, s);
    }
    void onRspStockLoanOrderInsert(int id, bool last, const QV::RespStockLoanOrderInsert* r,
        const QV::RspInfoField* s) override
    {
        add("onRspStockLoanOrderInsert", id, last, r, s);
    }
    void onRspQueryStockLoanPosition(int id, bool last, const QV::StockLoanPosition* r,
        const QV::RspInfoField* s) override
    {
        add("onRspQueryStockLoanPosition", id, last, r, s);
    }
    void onRtnStockLoanPosition(const QV::StockLoanPosition* r) override
    {
        add<QV::StockLoanPosition>("onRtnStockLoanPosition", 0, false, r, nullptr);
    }
    void onRtnStockLoanOrderInsertError(const QV::StockLoanOrderInsertError* r) override
    {
        add<QV::StockLoanOrderInsertError>("onRtnStockLoanOrderInsertError", 0, false, r, nullptr);
    }

    // The callbacks no test above looks into: recorded by name so that dispatch can be checked.
    void onRspQryCurrency(int id, bool last, QV::CurrencyField* r, QV::RspInfoField* s) override
    {
        add("onRspQryCurrency", id, last, r, s);
    }
    void onRspQryCurrencyExchangeRate(int id, bool last, QV::CurrencyExchangeRateField* r, QV::RspInfoField* s) override
    {
        add("onRspQryCurrencyExchangeRate", id, last, r, s);
    }
    void onRspQryExchange(int id, bool last, QV::ExchangeField* r, QV::RspInfoField* s) override
    {
        add("onRspQryExchange", id, last, r, s);
    }
    void onRspQryInstrument(int id, bool last, QV::InstrumentField* r, QV::RspInfoField* s) override
    {
        add("onRspQryInstrument", id, last, r, s);
    }
    void onRspQryStatement(int id, bool last, QV::StatementField* r, QV::RspInfoField* s) override
    {
        add("onRspQryStatement", id, last, r, s);
    }
    void onRspQryFundTransfer(int id, bool last, QV::FundTransferDetail* r, QV::RspInfoField* s) override
    {
        add("onRspQryFundTransfer", id, last, r, s);
    }
    void onRspQryPositionTransfer(int id, bool last, QV::PositionTransferField* r, QV::RspInfoField* s) override
    {
        add("onRspQryPositionTransfer", id, last, r, s);
    }
    void onRspOrderInsertEx(int id, bool last, void* r, QV::RspInfoField* s) override
    {
        add<char>("onRspOrderInsertEx", id, last, static_cast<const char*>(r), s);
    }
    void onRspQryIPOInstrument(int id, bool last, QV::IPOInstrumentField* r, QV::RspInfoField* s) override
    {
        add("onRspQryIPOInstrument", id, last, r, s);
    }
    void onRspQryIPOOrder(int id, bool last, QV::IPOOrderField* r, QV::RspInfoField* s) override
    {
        add("onRspQryIPOOrder", id, last, r, s);
    }
    void onRspIPOOrderInsert(int id, bool last, QV::IPOOrderInsertField* r, QV::RspInfoField* s) override
    {
        add("onRspIPOOrderInsert", id, last, r, s);
    }
    void onRspIPOOrderCancel(int id, bool last, QV::IPOOrderCancelField* r, QV::RspInfoField* s) override
    {
        add("onRspIPOOrderCancel", id, last, r, s);
    }
    void onRspIPOOrderAction(int id, bool last, void* r, QV::RspInfoField* s) override
    {
        add<char>("onRspIPOOrderAction", id, last, static_cast<const char*>(r), s);
    }
    void onRtnForcedUserLogout(QV::ForcedUserLogout* r) override
    {
        add<QV::ForcedUserLogout>("onRtnForcedUserLogout", 0, false, r, nullptr);
    }
    void onRtnFundTransfer(QV::FundTransferDetail* r) override
    {
        add<QV::FundTransferDetail>("onRtnFundTransfer", 0, false, r, nullptr);
    }
    void onRtnMsg210005(void* r) override { add<char>("onRtnMsg210005", 0, false, static_cast<const char*>(r), nullptr); }
    void onRtnIPOOrder(QV::IPOOrderField* r) override { add<QV::IPOOrderField>("onRtnIPOOrder", 0, false, r, nullptr); }
    void onRspStockLoanOrderCancel(int id, bool last, const QV::RespStockLoanOrderCancel* r,
        const QV::RspInfoField* s) override
    {
        add("onRspStockLoanOrderCancel", id, last, r, s);
    }
    void onRspQueryStockLoanOrder(int id, bool last, const QV::StockLoanOrder* r, const QV::RspInfoField* s) override
    {
        add("onRspQueryStockLoanOrder", id, last, r, s);
    }
    void onRspQueryStockLoanTrade(int id, bool last, const QV::StockLoanTrade* r, const QV::RspInfoField* s) override
    {
        add("onRspQueryStockLoanTrade", id, last, r, s);
    }
    void onRtnStockLoanOrder(const QV::StockLoanOrder* r) override
    {
        add<QV::StockLoanOrder>("onRtnStockLoanOrder", 0, false, r, nullptr);
    }
    void onRtnStockLoanTrade(const QV::StockLoanTrade* r) override
    {
        add<QV::StockLoanTrade>("onRtnStockLoanTrade", 0, false, r, nullptr);
    }
    void onRtnStockLoanOrderCancelError(const QV::StockLoanOrderCancelError* r) override
    {
        add<QV::StockLoanOrderCancelError>("onRtnStockLoanOrderCancelError", 0, false, r, nullptr);
    }

    // Runs on the dispatch thread after each event is recorded; set before start.
    std::function<void(const Event&)> hook;

protected:
    virtual void push(Event e)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events.push_back(e);
        }
        m_cv.notify_all();
        if (hook) hook(e);
    }

private:
    size_t countLocked(const std::string& name) const
    {
        size_t n = 0;
        for (const Event& e : m_events) n += e.name == name;
        return n;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Event> m_events;
};
