#pragma once

// The iAsia protocol's code tables in one place: instrument code texts, login refusal codes,
// order status texts, currencies, the 14-digit time field and the password field.
// Pure functions; any thread.

#include <QV/Base/Adapter/TradeRecords.h>

#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// The adapter logs to the root logger.
constexpr const char* kIAsiaLog = "";

namespace iAsiaCodes {

// "market;board;code" into an instrument key; fewer than 3 parts: exchange 0, empty code
// (and `ok` false).
InstrumentKey toAdapterInstrumentKey(const std::string& text, bool* ok = nullptr);
// The code text of the new order line for an instrument key.
std::string instrumentText(const InstrumentKey& key);

// The message of a login refusal code ("S", "N" ...); empty for an unknown code.
std::string loginErrorText(const std::string& code);

// Status of an order query row ("Waiting" 2, "Filled" 6 ...; 0 for other texts).
OrderStatus statusFromText(const std::string& text);

// "HKD" 2, "CNY" 1, "USD" 3, else 0.
Currency currencyFromText(const std::string& text);

// yyyymmdd and hhmmss of a 14-digit time text; false (both 0) when it is shorter or not digits.
bool dayAndTime(const std::string& text, int& day, int& time);

// Decimal numbers of answer fields: text that is not a number reads as 0.
double number(const std::string& text);
int integer(const std::string& text);
// Sums and differences of quantities a peer sent, kept inside int (a peer may send any digits).
int clampInt(long long value);

// The 64 characters the password field's substitution starts from.
extern const char* const kBaseAlphabet;
// The substitution table used when the configuration names none.
extern const char* const kDefaultTable;
// A usable substitution table: 64 distinct printable characters, none of them TAB, CR or LF.
bool validTable(const std::string& table);
// The key taken from "/operWay": its decimal value modulo 64 in 0..63 (0 when not a number).
int passwordKey(const std::string& operWay);
// The password field: each character of the base alphabet replaced by table[(i + key) % 64],
// any other character by a blank.
std::string scramblePassword(const std::string& password, int key, const std::string& table);

} // namespace iAsiaCodes
} // namespace Adapter
} // namespace Base
} // namespace QV
