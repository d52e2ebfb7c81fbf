#pragma once

// The CQG API control's interfaces as the CQG adapter calls them, named by role. Every object
// is reference-counted (AddRef/Release, balanced by the caller for every object it is handed);
// every call returns a result code (0 success, negative failure) and, after a failure, the
// object may describe it (GetErrorDescription; some failures have no description). Texts are
// UTF-16; date-times carry a validity flag. The control answers only on the thread that made
// it: a call from another thread fails with CQG_E_WRONG_THREAD, and events are raised on that
// thread, inside ProcessEvents, which the owner calls whenever the control's notifier asks.

#include <cstdint>
#include <string>

#define CQG_API_EXPORT __attribute__((visibility("default")))

namespace CQG {

using Result = int32_t;
constexpr Result CQG_S_OK = 0;
constexpr Result CQG_E_FAIL = -2147467259;         // 0x80004005
constexpr Result CQG_E_INVALIDARG = -2147024809;   // 0x80070057
constexpr Result CQG_E_WRONG_THREAD = -2147417842; // 0x8001010E
constexpr Result CQG_E_POINTER = -2147467261;      // 0x80004003

struct DateTime {
    bool valid = false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

class CQG_API_EXPORT ICQGObject {
public:
    virtual unsigned long AddRef() = 0;
    virtual unsigned long Release() = 0;
    // The description of this object's last failed call; false when it has none.
    virtual bool GetErrorDescription(std::u16string& description) = 0;

protected:
    ~ICQGObject() = default;
};

class ICQGAccount;

class CQG_API_EXPORT ICQGAccountSummary : public ICQGObject {
public:
    virtual Result get_Currency(std::u16string& currency) = 0;
    // index 0: the balance, 1: the previous balance.
    virtual Result get_Balance(int index, double& balance) = 0;
};

class CQG_API_EXPORT ICQGAccountSummaries : public ICQGObject {
public:
    virtual Result get_Count(int& count) = 0;
    virtual Result get_Item(int index, ICQGAccountSummary*& item) = 0;
};

class CQG_API_EXPORT ICQGPosition : public ICQGObject {
public:
    virtual Result get_InstrumentName(std::u16string& fullName) = 0;
    virtual Result get_AveragePrice(double& price) = 0;
    virtual Result get_Quantity(int& quantity) = 0;
    virtual Result get_Side(int& side) = 0; // 1 long, 2 short
    virtual Result get_ProfitLoss(double& value) = 0;
    virtual Result get_OTE(double& value) = 0;
    virtual Result get_UPL(double& value) = 0;
};

class CQG_API_EXPORT ICQGPositions : public ICQGObject {
public:
    virtual Result get_Count(int& count) = 0;
    virtual Result get_Item(int index, ICQGPosition*& item) = 0;
};

class CQG_API_EXPORT ICQGAccount : public ICQGObject {
public:
    virtual Result get_GWAccountID(int& id) = 0;
    virtual Result get_GWAccountName(std::u16string& name) = 0;
    virtual Result get_Summaries(ICQGAccountSummaries*& summaries) = 0;
    virtual Result get_Positions(ICQGPositions*& positions) = 0;
    virtual Result get_LastStatementDate(DateTime& value) = 0;
    virtual Result get_ServerTimestamp(DateTime& value) = 0;
    virtual Result put_AutoSubscription(int value) = 0;        // the adapter sets -1
    virtual Result put_SubscriptionLevel(int value) = 0;       // the adapter sets 2
};

class CQG_API_EXPORT ICQGAccounts : public ICQGObject {
public:
    virtual Result get_Count(int& count) = 0;
    virtual Result get_Item(int index, ICQGAccount*& item) = 0;
};

class CQG_API_EXPORT ICQGFill : public ICQGObject {
public:
    virtual Result get_FillID(std::u16string& id) = 0;
    virtual Result get_FillPrice(int index, double& price) = 0;
    virtual Result get_FillQuantity(int index, int& quantity) = 0;
};

class CQG_API_EXPORT ICQGError : public ICQGObject {
public:
    virtual Result get_Description(std::u16string& description) = 0;
};

class CQG_API_EXPORT ICQGOrder : public ICQGObject {
public:
    virtual Result get_Account(ICQGAccount*& account) = 0;
    virtual Result get_InstrumentName(std::u16string& fullName) = 0;
    virtual Result get_Side(int& side) = 0;   // 1 buy, 2 sell
    virtual Result get_Type(int& type) = 0;   // 1 market, 2 limit, 3 stop, 4 stop-limit
    virtual Result get_Status(int& status) = 0;
    virtual Result get_RemainingQuantity(int& quantity) = 0;
    virtual Result get_FilledQuantity(int& quantity) = 0;
    virtual Result get_OriginalOrderID(std::u16string& id) = 0;
    virtual Result get_LimitPrice(double& price) = 0;
    virtual Result get_StopPrice(double& price) = 0;
    virtual Result get_Quantity(int& quantity) = 0;
    virtual Result get_PlacedTime(DateTime& value) = 0;     // the first of the order's two date-times
    virtual Result get_LastChangeTime(DateTime& value) = 0; // the second
    virtual Result get_AvgFillPrice(double& price) = 0;
    // A text attribute; isText false when the attribute holds no text.
    virtual Result get_UserAttribute(const std::u16string& name, std::u16string& value, bool& isText) = 0;
    virtual Result put_UserAttribute(const std::u16string& name, const std::u16string& value) = 0;
    virtual Result put_GWOrderOption(int value) = 0; // the adapter sets 1 on a new order
    virtual Result Place() = 0;
    virtual Result Cancel() = 0;
    virtual Result get_CanBeCanceled(bool& value) = 0;
};

class CQG_API_EXPORT ICQGOrders : public ICQGObject {
public:
    virtual Result get_Count(int& count) = 0;
    virtual Result get_Item(int index, ICQGOrder*& item) = 0;
};

class CQG_API_EXPORT ICQGOrdersQuery : public ICQGObject {
public:
    virtual Result get_Status(int& status) = 0; // 1 complete
    virtual Result get_Orders(ICQGOrders*& orders) = 0;
};

class CQG_API_EXPORT ICQGInstrument : public ICQGObject {};

class CQG_API_EXPORT ICQGAPIConfig : public ICQGObject {
public:
    // The configuration values by their place in the control's table.
    virtual Result put_Value(int position, int value) = 0;
};

// The control's events, by their dispatch id. Raised on the owner thread inside ProcessEvents;
// the objects live for the call (AddRef to keep one).
class CQG_API_EXPORT ICQGCELEvents {
public:
    virtual void OnGWConnectionStatusChanged(int status) = 0;                                      // 2
    virtual void OnDataConnectionStatusChanged(int status) = 0;                                    // 3
    virtual void OnInstrumentSubscribed(const std::u16string& symbol, ICQGInstrument* instrument) = 0; // 4
    virtual void OnAccountChanged(int change, ICQGAccount* account, ICQGPosition* position) = 0;   // 7
    virtual void OnDataError(ICQGObject* object, const std::u16string& description) = 0;           // 10
    virtual void OnIncorrectSymbol(const std::u16string& symbol) = 0;                              // 12
    virtual void OnQueryProgress(ICQGOrdersQuery* query, ICQGError* error) = 0;                    // 16
    virtual void OnOrderChanged(int change, ICQGOrder* order, ICQGObject* properties, ICQGFill* fill,
                                ICQGError* error) = 0;                                             // 17

protected:
    ~ICQGCELEvents() = default;
};

// Told, on any thread, that events wait: the owner then calls ProcessEvents on its thread.
class CQG_API_EXPORT ICQGNotify {
public:
    virtual void EventsPending() = 0;

protected:
    ~ICQGNotify() = default;
};

class CQG_API_EXPORT ICQGCEL : public ICQGObject {
public:
    virtual Result get_Accounts(ICQGAccounts*& accounts) = 0;
    virtual Result put_AccountSubscriptionLevel(int value) = 0; // the adapter sets 3 when the gateway is up
    virtual Result get_APIConfiguration(ICQGAPIConfig*& config) = 0;
    virtual Result Startup() = 0;
    virtual Result QueryOrders(ICQGAccount* account, int a, int b, const DateTime& from, int c,
                               ICQGOrdersQuery*& query) = 0;
    virtual Result CreateOrderByInstrumentName(int type, const std::u16string& fullName, ICQGAccount* account,
                                               int quantity, int side, double limitPrice, double stopPrice,
                                               const std::u16string& text, ICQGOrder*& order) = 0;
    // Connects the event sink (refused when one is connected) and disconnects it.
    virtual Result Advise(ICQGCELEvents* sink) = 0;
    virtual Result Unadvise() = 0;
    virtual Result SetNotify(ICQGNotify* notify) = 0;
    virtual Result ProcessEvents() = 0;
};

} // namespace CQG

extern "C" {
// Makes the control on the calling thread (its owner). CQG_E_FAIL when it cannot be made.
CQG_API_EXPORT CQG::Result CreateCQGCEL(CQG::ICQGCEL** control);
}
