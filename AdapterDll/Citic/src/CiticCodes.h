#pragma once

// The CITIC service's codes in the framework's terms, the log form of an answer or pushed
// row, and reading values of the current row.

#include <QV/Base/Adapter/TradeRecords.h>
#include <QV/sdk/citic/CITICs_HsT2Hlp.h>

#include <string>

namespace QV {
namespace Base {
namespace Adapter {
namespace CITIC {

enum Mode { StockMode = 1, OptionMode = 2, CreditMode = 3 };

// By the first character of entrust_status.
OrderStatus toOrderStatus(char entrustStatus);
// By entrust_prop, the first character of entrust_bs and the instrument code.
Direction toDirection(const std::string& entrustProp, char entrustBs, const std::string& code);
// exchange_type by its first character: "1" SSE, "2" SZSE, else NA.
Exchange toExchange(const std::string& exchangeType);
// "1" for SSE, "2" for SZSE, null for any other market.
const char* toExchangeType(Exchange exchange);

// The values of the current row of an answer or a pushed message. A read starts from an
// empty text: a field the row lacks reads as empty (or 0), never as the field read before.
class ValueSource {
public:
    virtual ~ValueSource() = default;
    virtual std::string text(const char* key) const = 0;
    bool has(const char* key) const;
    // The leading number of the text, cut toward zero (0 when there is none).
    long long integer(const char* key) const;
    int int32(const char* key) const;
    double decimal(const char* key) const;
    char first(const char* key) const; // '\0' for an empty text
};

// The helper's current row of `handle` (and of `msg` when given).
class HelperValues : public ValueSource {
public:
    HelperValues(HSHLPHANDLE handle, LPMSG_CTRL msg) : m_handle(handle), m_msg(msg) {}
    std::string text(const char* key) const override;
    bool present(const char* key) const;

private:
    HSHLPHANDLE m_handle;
    LPMSG_CTRL m_msg;
};

long long leadingInteger(const std::string& text);
double leadingDecimal(const std::string& text);
int clampInt(long long value);

// The body line of a row: " {'rowNum':n ,'curRow':r,'name':'value',...}". Line breaks in
// error_info become blanks; the values of user_token and of any column whose name holds
// "password" are left out.
std::string msgBody(HSHLPHANDLE handle, LPMSG_CTRL msg, int curRow, int rowCount, int colCount);
// Writes the title, error and body lines of a row to the CITIC loggers.
void showMsg(LPMSG_CTRL msg, HSHLPHANDLE handle, int curRow, int rowCount, int colCount);

} // namespace CITIC
} // namespace Adapter
} // namespace Base
} // namespace QV
