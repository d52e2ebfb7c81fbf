#pragma once

#include <SarvikBLL/Export.h>

#include <QString>

class ReceiveNomalHeader;
class ReceiveOptionStockData;
class RequestEditOptionStockOrderList;
class SendOptionStockData;
template <typename Header, typename Body> class ResponseJsonTemplate;
template <typename T> class ResponseListDataTemplate;

using OptionStockListAnswer = ResponseJsonTemplate<ReceiveNomalHeader, ResponseListDataTemplate<ReceiveOptionStockData>>;

// What the foundation asks of the web services and the system state (the logged-in user,
// the stock service, the logout, the quote-line choice). The web services install themselves
// at start-up; until then the foundation sees no user and every request fails. Calls block on
// the network: callers never make them while holding a lock or, except the quote-line choice
// of the line-selection view, on the GUI thread.
class SARVIKBLL_API IWebServices {
public:
    virtual ~IWebServices();

    // The current login's user name; empty before a login.
    virtual QString userName() = 0;
    // The logged-in user's id and area country code, for the watch-list request.
    virtual int userId() = 0;
    virtual QString areaCountryCode() = 0;
    // Tick-size class of a US stock: 1 penny_all, 2 penny_3, 3 nickel (1 on failure).
    virtual int stockTickClass(const QString& code, const QString& webExchange) = 0;
    // Transport error code: 0 when the HTTP exchange succeeded.
    virtual int getCurrentUserOptionStockList(const SendOptionStockData& request, OptionStockListAnswer& answer) = 0;
    // flag 1 adds, 0 deletes; true when the answer's response code is 0.
    virtual bool addOrDeleteOptionStock(const QString& code, const QString& webExchange, int flag) = 0;
    virtual void editOptionStockOrder(RequestEditOptionStockOrderList& order) = 0;
    virtual void loginOut() = 0;
    // The system state's quote-line choice: the current line's name, making a line current
    // (which derives the quote-server address from it) and that address, "tcp://host:port".
    virtual QString currentLinkName() = 0;
    virtual void setQuoteServer(const QString& lineName) = 0;
    virtual QString quoteServer() = 0;

    static IWebServices* instance();
    static void install(IWebServices* services);
};
