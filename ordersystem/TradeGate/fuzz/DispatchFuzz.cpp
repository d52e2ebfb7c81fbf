// Feeds arbitrary package bodies through the trade client's dispatch: decoding, record views,
// log texts and callbacks. The callbacks read every byte of the records they get, so a record
// that reaches past its item or the body shows up under AddressSanitizer.
#include "PackageDispatcher.h"

#include <ordersystem/Comm/MessageId.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

template <class R>
void touch(const R* r)
{
    if (!r) return;
    volatile unsigned sum = 0;
    const auto* b = reinterpret_cast<const unsigned char*>(r);
    for (size_t i = 0; i < sizeof(R); ++i) sum += b[i];
    (void)sum;
}

class ReadingSpi : public QV::TradeSpi {
public:
    void onRspError(int, bool, QV::RspInfoField* s) override { touch(s); }
    void onRspUserLogin(int, bool, QV::RspUserLoginField* r, QV::RspInfoField* s) override { touch(r), touch(s); }
    void onRspQryOrder(int, bool, QV::OrderField* r, QV::RspInfoField* s) override { touch(r), touch(s); }
    void onRspQryAccount(int, bool, QV::AccountField* r, QV::RspInfoField* s) override { touch(r), touch(s); }
    void onRspOrderCancel(int, bool, QV::OrderCancelField* r, QV::RspInfoField* s) override { touch(r), touch(s); }
    void onRspQryIPOInstrumentQty(int, bool, QV::IPOInstrumentQtyField* r, QV::RspInfoField* s) override
    {
        touch(r), touch(s);
    }
    void onRtnOrder(QV::OrderField* r) override { touch(r); }
    void onRtnTrade(QV::TradeField* r) override { touch(r); }
    void onRtnPosition(QV::PositionField* r) override { touch(r); }
    void onRtnForcedUserLogout(QV::ForcedUserLogout* r) override { touch(r); }
    void onRtnIPOOrder(QV::IPOOrderField* r) override { touch(r); }
    void onRspCondOrderInsert(int, const QV::RspInfoField* s, const QV::RespCondOrderInsert* r) override
    {
        touch(r), touch(s);
    }
    void onRspQueryCondOrderDetail(int, const QV::RspInfoField* s,
        const std::vector<QV::ConditionOrderDetail*>& list) override
    {
        touch(s);
        for (auto* d : list) touch(d);
    }
    void onRtnConditionOrderDetail(const QV::ConditionOrderDetail* r) override { touch(r); }
    void onRspModifyPassword(int, bool, const QV::RespModifyPassword* r, const QV::RspInfoField* s) override
    {
        touch(r), touch(s);
    }
    void onRspStockLoanOrderInsert(int, bool, const QV::RespStockLoanOrderInsert* r, const QV::RspInfoField* s) override
    {
        touch(r), touch(s);
    }
    void onRspQueryStockLoanOrder(int, bool, const QV::StockLoanOrder* r, const QV::RspInfoField* s) override
    {
        touch(r), touch(s);
    }
    void onRtnStockLoanOrderCancelError(const QV::StockLoanOrderCancelError* r) override { touch(r); }
};

// Message ids worth steering the fuzzer to: the first input byte picks one.
const int32_t kIds[] = {QV::MSG_ERROR, QV::MSG_RSP_USER_LOGIN, QV::MSG_RSP_QRY_ORDER, QV::MSG_RSP_QRY_ACCOUNT,
    QV::MSG_RSP_ORDER_CANCEL, QV::MSG_RSP_QRY_IPO_INSTRUMENT_QTY, QV::MSG_RTN_ORDER, QV::MSG_RTN_TRADE,
    QV::MSG_RTN_POSITION, QV::MSG_RTN_FORCED_USER_LOGOUT, QV::MSG_RTN_IPO_ORDER, QV::MSG_RSP_COND_ORDER_INSERT,
    QV::MSG_RSP_QUERY_COND_ORDER_DETAIL, QV::MSG_RTN_COND_ORDER_DETAIL, QV::MSG_RSP_MODIFY_PASSWORD,
    QV::MSG_RSP_STOCK_LOAN_ORDER_INSERT, QV::MSG_RSP_QUERY_STOCK_LOAN_ORDER,
    QV::MSG_RTN_STOCK_LOAN_ORDER_CANCEL_ERROR};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ReadingSpi spi;
    QV::PackageDispatcher dispatcher(&spi);
    std::vector<unsigned char> body(data, data + size);
    if (size > 32 && (data[0] & 0x80)) {
        const int32_t id = kIds[data[0] % (sizeof kIds / sizeof kIds[0])];
        std::memcpy(&body[28], &id, sizeof id);
    }
    dispatcher.handlePackage(body.data(), static_cast<uint32_t>(body.size()));
    return 0;
}
