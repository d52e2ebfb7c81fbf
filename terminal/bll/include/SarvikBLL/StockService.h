#pragma once

#include <SarvikBLL/Export.h>
#include <SarvikBLL/communication/QuoteDef.h>

#include <SarvikCommon/StockProfile.h>

#include <QList>
#include <QString>
#include <QVector>

#include <vector>

class OptionMarket;
class ReceiveAreaInfoData;
class ReceiveKLineData;
class ReceiveLoanStockInfo;
class ReceiveNomalHeader;
class ReceiveOptionStockData;
class ReceiveStockSort;
class ReceiveTimerData;
class ReceiveTradeCalendar;
class RequestEditOptionStockOrderList;
class ResponseBottomIndex;
class SendCanLoanStockList;
class SendKLineData;
class SendOptionStockData;
class SendTimerData;
class SendTransactionData;
struct StockRelateInfo;
template <typename Header, typename Body> class ResponseJsonTemplate;
template <typename T> class ResponseListDataTemplate;

// Basic trading data of a stock (getStockBasicInfo).
struct ServiceStockInfo {
    bool valid = false;
    double impawnRatio = 0.0;
    int tickType = 1; // 1 penny_all, 2 penny_3, 3 nickel
    double lastPrice = 0.0;
    bool isMargin = false;
    QString lombardRate;
    double marginImpawnRate = 0.0;
    QString minLocateFee = QStringLiteral("--");
    QString locateFee = QStringLiteral("--");
};

// The market-data web API. Each operation is one blocking request on the calling thread
// (any thread); results go into what the caller passes (see each operation).
class SARVIKBLL_API StockService {
public:
    StockService() = delete;

    static void getTimer(const SendTimerData& request, ResponseListDataTemplate<ReceiveTimerData>& points);
    static void getTransaction(const SendTransactionData& request, QVector<Market::QuoteDef::Transaction>& deals);
    static void getTransaction(const SendTransactionData& request,
                               QVector<Market::QuoteDef::TimeSharingTrade>& trades);
    static void getStockKLine(const SendKLineData& request, ResponseListDataTemplate<ReceiveKLineData>& lines);
    static void getCurrentUserOptionStockList(
        const SendOptionStockData& request,
        ResponseJsonTemplate<ReceiveNomalHeader, ResponseListDataTemplate<ReceiveOptionStockData>>& response);
    // Appends the answer's areas, whatever the response code.
    static void getAreaInfo(std::vector<ReceiveAreaInfoData>& areas);
    static bool addOrDeleteOptionStock(QString code, QString exchange, int flag);
    static void editOptionStockOrder(RequestEditOptionStockOrderList& order);
    static void getStockStatus(QString code, QString exchange, StockRelateInfo* relate);
    static void getStockPreClosePrice(QString code, QString exchange, double& preClose);
    static ServiceStockInfo getStockBasicInfo(QString code, QString exchange);
    static void GetStockSort(const QVector<QString>& params,
                             ResponseJsonTemplate<ReceiveNomalHeader, ResponseListDataTemplate<ReceiveStockSort>>& response);
    static void getMentStockSort(
        const QVector<QString>& params,
        ResponseJsonTemplate<ReceiveNomalHeader, ResponseListDataTemplate<ReceiveStockSort>>& response);
    static void getIndexList(const QString& market, ResponseJsonTemplate<ReceiveNomalHeader, ResponseBottomIndex>& response);
    static void getStockProfile(StockProfile* profile, QString code, QString exchange);
    static void getTradeCalendar(const QString& code, const QString& exchange,
                                 ResponseJsonTemplate<ReceiveNomalHeader, ReceiveTradeCalendar>& response);
    static void getOptionData(const QString& underlying, const QString& expiry, QList<OptionMarket>& calls,
                              QList<OptionMarket>& puts);
    static void getPretradeData(QString& hint);
    static void getCanLoanStockList(
        SendCanLoanStockList request,
        ResponseJsonTemplate<ReceiveNomalHeader, ResponseListDataTemplate<ReceiveLoanStockInfo>>& response);
    static void getCanLoanTip(QString& tip);
    // The HKD/CNH rate; false (rate untouched) when the request failed or carried no rate.
    static bool getExrate(double& rate);
};
