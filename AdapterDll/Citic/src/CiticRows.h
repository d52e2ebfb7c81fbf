#pragma once

// The rows of the CITIC service's answers and pushes in the framework's records, by mode.

#include "CiticCodes.h"

#include <memory>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {
namespace CITIC {

// The order part of a pushed row.
struct CiticOrderPush {
    char batchNo[32];
    char code[32];
    Exchange exchangeID;
    OrderStatus status;
};

// The fill part of a pushed row.
struct CiticTradePush {
    char batchNo[32];
    char code[32];
    Exchange exchangeID;
    char businessNo[32];
    char businessTime[32];
    char businessPrice[32];
    int businessAmount;
};

enum class PushRow { Report, Skip };

// Reads one pushed row. Skip for the rows that raise no report (real_type "2" with
// real_status "2"); `trade` is set for a fill (real_type "0" with real_status "0").
PushRow readPushRow(const ValueSource& row, int mode, CiticOrderPush& order, std::shared_ptr<CiticTradePush>& trade);

// Query rows; `account` is the configured account. `cashgroupWarning` is set for a credit
// order of kind "7" whose cashgroup_prop is neither 1 nor 2.
void readOrderRow(const ValueSource& row, int mode, const std::string& account, OrderQryRsp& out, bool& cashgroupWarning);
void readTradeRow(const ValueSource& row, int mode, bool history, const std::string& account, TradeQryRsp& out);
void readPositionRow(const ValueSource& row, int mode, const std::string& account, PositionQryRsp& out);
void readPositionDetailRow(const ValueSource& row, const std::string& account, PositionDetailsQryRsp& out);
void readAccount(const ValueSource& row, int mode, const std::string& account, AccountQryRsp& out);

} // namespace CITIC
} // namespace Adapter
} // namespace Base
} // namespace QV
