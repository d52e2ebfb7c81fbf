#pragma once

// The readers of KCBP answer rows: each takes the row's columns through a reader, fills one
// framework record and, when `withText`, the row's text for the debug log (a thousand-row
// page would otherwise build a thousand texts that no log shows). Column texts come from outside:
// they are copied cut into their fields, and a number column that holds no number, or one
// beyond its type, fails the row with the reason (an empty or missing column reads 0).
// Any thread; no state.

#include <QV/Base/Adapter/TradeRecords.h>

#include <cstdint>
#include <functional>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// Reads one column of the current row into `text`; false (and "" in `text`) when the row
// does not carry it.
using KCBPColumnReader = std::function<bool(const char* name, std::string& text)>;

// Decimal integer: blanks skipped, sign and digits taken, the rest ignored ("093015" 93015,
// "12:30" 12); "" reads 0; no digit or beyond 32 bits: false.
bool parseKCBPInt(const std::string& text, int32_t& value);
// Decimal number in the same way ("12.5abc" 12.5); "" reads 0; no number or not finite: false.
bool parseKCBPDouble(const std::string& text, double& value);

bool readAccountRow(const KCBPColumnReader& col, AccountQryRsp& row, std::string& rowText, std::string& error,
                    bool withText = true);
// `today`: the current-day form (its "matchamt" goes into `matchAmount`).
bool readOrderRow(const KCBPColumnReader& col, bool today, OrderQryRsp& row, double& matchAmount,
                  std::string& rowText, std::string& error, bool withText = true);
bool readTradeRow(const KCBPColumnReader& col, bool today, TradeQryRsp& row, std::string& rowText,
                  std::string& error, bool withText = true);
bool readPositionRow(const KCBPColumnReader& col, PositionQryRsp& row, std::string& rowText, std::string& error,
                     bool withText = true);

// The status row of an answer ("CODE", "LEVEL", "MSG"): `info` gets 0, or the CODE and the
// MSG; a status row without a readable CODE is an error of its own (-1). `lines` gets the
// log texts (no secrets are in a status row).
void readStatusRow(const KCBPColumnReader& col, bool haveRow, RspInfo& info, std::string& lines);

} // namespace Adapter
} // namespace Base
} // namespace QV
