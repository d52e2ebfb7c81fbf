// The readers of the synchronous agent's answer wrappers: the first byte picks the wrapper,
// the rest is the "ret" document, checked by the BSON library first as every received
// document is. Hostile list lengths and index keys come in through the list bodies.
#include <QV/Agent/SyncDocuments.h>

#include <cstdint>

using namespace QV::Base::Adapter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    if (!bson::BSONObj::validate(data + 1, size - 1)) return 0;
    try {
        const bson::BSONObj doc = bson::BSONObj::fromBuffer(data + 1, size - 1);
        bson::BSONObjBuilder b;
        b.append("ret", doc);
        const bson::BSONObj outer = b.obj();
        const bson::BSONElement ret = outer.getField("ret");
        switch (data[0] % 27) {
        case 0: { UserLoginRspExWithHeader w; fromBsonWrapper(ret, w); break; }
        case 1: { AccountQryRspExWithHeader w; fromBsonWrapper(ret, w, false); break; }
        case 2: { PositionQryRspExWithHeader w; fromBsonWrapper(ret, w, true); break; }
        case 3: { OrderInsertExWithHeader w; fromBsonWrapper(ret, w); break; }
        case 4: { OrderCancelExWithHeader w; fromBsonWrapper(ret, w); break; }
        case 5: { OrderUpdateExWithHeader w; fromBsonWrapper(ret, w); break; }
        case 6: { TradeQryRspExWithHeader w; fromBsonWrapper(ret, w, true); break; }
        case 7: { OrderQryRspExWithHeader w; fromBsonWrapper(ret, w, true); break; }
        case 8: { BankInfoQryRspWithHeader w; fromBsonWrapper(ret, w, false); break; }
        case 9: { BankTransferQryRspWithHeader w; fromBsonWrapper(ret, w, true); break; }
        case 10: { BankTransferRspWithHeader w; fromBsonWrapper(ret, w); break; }
        case 11: { SettlementQryRspWithHeader w; fromBsonWrapper(ret, w, true); break; }
        case 12: { NewStockQuotaQryRspWithHeader w; fromBsonWrapper(ret, w, false); break; }
        case 13: { NewStockListQryRspWithHeader w; fromBsonWrapper(ret, w, false); break; }
        case 14: { NewStockMatchQryRspWithHeader w; fromBsonWrapper(ret, w, false); break; }
        case 15: { NewStockHitQryRspWithHeader w; fromBsonWrapper(ret, w, false); break; }
        case 16: { CollateralTransferRspWithHeader w; fromBsonWrapper(ret, w); break; }
        case 17: { MaxBuyCountQryRspWithHeader w; fromBsonWrapper(ret, w); break; }
        case 18: { RepaymentRspWithHeader w; fromBsonWrapper(ret, w); break; }
        case 19: { IPOListQryRspExWithHeader w; fromBsonWrapper(ret, w, false); break; }
        case 20: { IPOApplyRspExWithHeader w; fromBsonWrapper(ret, w); break; }
        case 21: { IPOCancelExWithHeader w; fromBsonWrapper(ret, w); break; }
        case 22: { IPOOrderQryRspExWithHeader w; fromBsonWrapper(ret, w, false); break; }
        case 23: { ChangePasswordRspExWithHeader w; fromBsonWrapper(ret, w); break; }
        case 24: { FundTransferRspExWithHeader w; fromBsonWrapper(ret, w); break; }
        case 25: { ReleaseHoldOrderRspExWithHeader w; fromBsonWrapper(ret, w); break; }
        case 26: { TransferSerialRspExWithHeader w; fromBsonWrapper(ret, w, false); break; }
        default: break;
        }
    } catch (const bson::BSONException&) {
    }
    return 0;
}
