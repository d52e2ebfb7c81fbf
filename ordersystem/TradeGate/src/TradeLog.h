#pragma once

#include <ordersystem/Comm/CondOrderRecords.h>
#include <ordersystem/Comm/IpoRecords.h>
#include <ordersystem/Comm/StockLoanRecords.h>
#include <ordersystem/Comm/TradeRecords.h>

#include <QV/Base/Common/LogMacros.h>

#include <atomic>
#include <string>

namespace QV {

// Text forms of the records for the "[TRADE-GATE]" log lines. Text fields are read at most to
// their width; secrets never appear.
std::string recordText(const RspInfoField& r);
std::string recordText(const ReqModifyPassword& r);
std::string recordText(const RespModifyPassword& r);
std::string recordText(const PositionField& r);
std::string recordText(const OrderField& r);
std::string recordText(const TradeField& r);
std::string recordText(const QryIPOInstrumentQtyField& r);
std::string recordText(const ReqCondOrderInsert& r);
std::string recordText(const RespCondOrderInsert& r);
std::string recordText(const ReqQueryCondOrderDetail& r);
std::string recordText(const ConditionOrderDetail& r);
std::string recordText(const ReqStockLoanOrderInsert& r);
std::string recordText(const RespStockLoanOrderInsert& r);
std::string recordText(const RespStockLoanOrderCancel& r);
std::string recordText(const ReqStockLoanOrderCancel& r);
std::string recordText(const ReqQueryStockLoanOrder& r);
std::string recordText(const ReqQueryStockLoanTrade& r);
std::string recordText(const ReqQueryStockLoanPosition& r);
std::string recordText(const StockLoanOrderInsertError& r);
std::string recordText(const StockLoanOrderCancelError& r);
std::string recordText(const StockLoanOrder& r);
std::string recordText(const StockLoanTrade& r);
std::string recordText(const StockLoanPosition& r);

// The peers' texts are GBK; a log line goes out as UTF-8. Byte sequences that are not GBK are
// dropped. The record texts above come out converted already.
std::string gbkToUtf8(const std::string& gbk);

// Writes one finished line to the root logger at INFO (the caller has checked the level).
void writeTradeInfo(const char* file, const char* function, int line, const std::string& text);

// The budget of a site reached on every push the order system sends all day (orders, fills,
// condition orders): pushLinesPerMinute() lines a minute get through, the rest are counted
// into the next line written. Any thread.
class PushLogBudget {
public:
    bool take(long long& leftOut);
    // The same at a given steady minute.
    bool takeAt(long long minute, long long& leftOut);

private:
    Base::Common::detail::LogBudget m_budget{0}; // its limit is read at each line
};
constexpr int kPushLinesPerMinute = 2;
// Tests that read every push's line raise it; any thread.
void setPushLinesPerMinute(int lines);
int pushLinesPerMinute();

} // namespace QV

// Root-logger INFO line of the trade client: check, format, write.
#define TRADE_LOG_INFO(...)                                                                    \
    do {                                                                                       \
        if (::QV::Base::Common::Log::isInfoEnabled(std::string())) {                           \
            ::QV::writeTradeInfo(::QV::Base::Common::detail::logFileName(__FILE__),            \
                __PRETTY_FUNCTION__, __LINE__, ::QV::Base::Common::Log::format(__VA_ARGS__));  \
        }                                                                                      \
    } while (0)


// The same for a push site: a few lines a minute (PushLogBudget).
#define TRADE_LOG_INFO_FEW(...)                                                                \
    do {                                                                                       \
        static ::QV::PushLogBudget tradeLogBudget_;                                            \
        long long tradeLeftOut_ = 0;                                                           \
        if (::QV::Base::Common::Log::isInfoEnabled(std::string()) && tradeLogBudget_.take(tradeLeftOut_)) { \
            ::QV::writeTradeInfo(::QV::Base::Common::detail::logFileName(__FILE__),            \
                __PRETTY_FUNCTION__, __LINE__,                                                  \
                ::QV::Base::Common::detail::withLeftOut(                                        \
                    ::QV::Base::Common::Log::format(__VA_ARGS__), tradeLeftOut_));              \
        }                                                                                      \
    } while (0)
