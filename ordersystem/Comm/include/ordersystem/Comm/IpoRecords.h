#pragma once

#include <ordersystem/Comm/TradeEnums.h>

#include <cstddef>
#include <cstdint>

// IPO subscription and reference-data records. The client interprets none of them beyond
// their struct id and size (and the IPO quantity query it logs); their bytes are the server's.
namespace QV {

#pragma pack(push, 1)

#define QV_OPAQUE_RECORD(Name, Id, Size) \
    struct Name {                        \
        static constexpr uint16_t StructId = Id; \
        unsigned char Data[Size];        \
    }

QV_OPAQUE_RECORD(QryCurrencyField, 18, 4);
QV_OPAQUE_RECORD(QryCurrencyExchangeRateField, 59, 8);
QV_OPAQUE_RECORD(QryExchangeField, 16, 4);
QV_OPAQUE_RECORD(QryParamField, 6, 1);
QV_OPAQUE_RECORD(QryInstrumentField, 12, 36);
QV_OPAQUE_RECORD(QryStatementField, 24, 43);
QV_OPAQUE_RECORD(QryFundTransferField, 22, 140);
QV_OPAQUE_RECORD(QryPositionTransferField, 82, 27);
QV_OPAQUE_RECORD(OrderInsertExField, 34, 1776);
QV_OPAQUE_RECORD(QryIPOInstrumentField, 61, 40);
QV_OPAQUE_RECORD(IPOOrderInsertField, 65, 512);
QV_OPAQUE_RECORD(IPOOrderCancelField, 66, 520);
QV_OPAQUE_RECORD(IPOOrderActionField, 332, 560);
QV_OPAQUE_RECORD(QryIPOOrderField, 67, 100);

QV_OPAQUE_RECORD(CurrencyField, 19, 28);
QV_OPAQUE_RECORD(CurrencyExchangeRateField, 60, 32);
QV_OPAQUE_RECORD(ExchangeField, 17, 44);
QV_OPAQUE_RECORD(ParamField, 7, 52);
QV_OPAQUE_RECORD(InstrumentField, 13, 200);
QV_OPAQUE_RECORD(StatementField, 25, 540);
QV_OPAQUE_RECORD(FundTransferDetail, 23, 240);
QV_OPAQUE_RECORD(PositionTransferField, 83, 240);
QV_OPAQUE_RECORD(IPOInstrumentField, 62, 264);
QV_OPAQUE_RECORD(IPOOrderField, 68, 744);

#undef QV_OPAQUE_RECORD

struct QryIPOInstrumentQtyField {
    static constexpr uint16_t StructId = 63;
    ExchangeIDType Exch;
    char Code[32];
    char Reserved1[4];
};

struct IPOInstrumentQtyField {
    static constexpr uint16_t StructId = 64;
    unsigned char Data[48];
};

#pragma pack(pop)

static_assert(sizeof(QryParamField) == 1 && sizeof(QryStatementField) == 43 && sizeof(OrderInsertExField) == 1776
        && sizeof(IPOOrderActionField) == 560 && sizeof(IPOOrderField) == 744, "wire size");
static_assert(sizeof(QryIPOInstrumentQtyField) == 40 && sizeof(IPOInstrumentQtyField) == 48, "wire size");

} // namespace QV
