#pragma once

#include <SarvikBLL/Export.h>

#include <QString>

class ReceiveNewsData;
class ReceiveStockInfoData;
template <typename T> class ResponseListDataTemplate;

// The hot-topic web API: hot stocks and a stock's news list. On success the caller's list is
// replaced by the answer's; otherwise it is left as it was. Blocking, any thread.
class SARVIKBLL_API StockHotService {
public:
    StockHotService() = delete;

    static void GetStockInfo(int type, QString date, ResponseListDataTemplate<ReceiveStockInfoData>& stocks);
    static void GetNews(const QString& code, const QString& exchange, const QString& channel,
                        ResponseListDataTemplate<ReceiveNewsData>& news, int amount, int type);
};
