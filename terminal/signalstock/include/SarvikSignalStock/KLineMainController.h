#pragma once

#include <SarvikSignalStock/Export.h>
#include <SarvikSignalStock/KLineType.h>

#include <SarvikBLL/KLineSendData.h>
#include <SarvikBLL/StockSearch.h>
#include <SarvikBLL/TargetArgCache.h>

#include <KLineViewKit/KLineRecords.h>
#include <KLineViewKit/NewsRecords.h>
#include <KLineViewKit/TargetRecords.h>

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>

#include <boost/signals2/connection.hpp>

#include <map>
#include <memory>

class QThread;
class StockKLineChannel;

// The data side of one K-line chart: turns the chart's wishes into requests for a K-line
// channel that runs on a thread of its own, and passes on only the answers that still belong
// to the stock, period and ex-rights mode shown. All public operations and slots: the GUI
// thread.
class SARVIKSIGNALSTOCK_API KLineMainController : public QObject {
    Q_OBJECT
public:
    explicit KLineMainController(QObject* parent = nullptr);
    ~KLineMainController() override;

    void setCurrentStock(StockSearch stock);
    void setStockType(KLineType type);
    void setStockRight(int right);
    void setKLineCount(int count) { kLineCount = count; }

    void getCurrentMap(const QDateTime& start, int count, QMap<QDateTime, KLineData>& bars);
    void getTarget(TargetTypeEnum type, const QDateTime& start, int count, QList<MapTargetData>& out);
    void uiGetMinInformation(const std::map<QDateTime, int>& times);

    const QString& getWebKLineType() const { return kLineType.code; }
    const StockSearch& getCurrentStockSearch() const { return currentStock; }
    int getStockRight() const { return stockRight; }
    const KLineType& getKLineType() const { return kLineType; }

    // Ends the K-line push of the current stock (a hidden page); the next setCurrentStock,
    // even with the same stock, loads and subscribes again.
    void unSubCurrentStock();

    // The channel, for tests that count its subscriptions.
    StockKLineChannel* klineChannel() const { return channel; }

public slots:
    void dyLoadData(const QDateTime& oldest, int count);
    void stockChangedCallback(KLineSendData request, QList<QDateTime> times);
    void dyLoadStockData(KLineSendData request, QList<QDateTime> times);
    void getMineNews(KLineSendData request, QMap<QDateTime, QList<InformationNewsData>> news);
    bool newsChanged(const QString& key) const;

signals:
    void sendClearUI();
    void sendStockChanged(KLineSendData request);
    void sendDyLoadData(KLineSendData request);
    void sendInitTimeList(const QList<QDateTime>& times);
    void sendDyTimeList(const QList<QDateTime>& times);
    void sendMineNews(KLineSendData request, std::map<QDateTime, int> times);
    void sendToUIMineNews(const QMap<QDateTime, QList<InformationNewsData>>& news);

private slots:
    void getDataCenterDy(KLineSendData request, int count);
    void reloadAfterStatus();

private:
    struct StatusGuard;

    KLineSendData baseRequest() const;
    bool hasCode() const { return !currentStock.code.isNull() && !currentStock.code.isEmpty(); }
    bool matches(const KLineSendData& answer, bool withRight) const;
    void getAllTime();
    void clearData() { emit sendClearUI(); }

    QDateTime requestTime;
    StockSearch currentStock;
    StockKLineChannel* channel = nullptr;
    std::map<QDateTime, int> lastNewsTimes;
    bool newsLoaded = false;
    QThread* channelThread = nullptr;
    KLineType kLineType;
    int stockRight = 0;
    int kLineCount = 0;
    bool subscribed = false;
    std::shared_ptr<StatusGuard> statusGuard;
    boost::signals2::scoped_connection statusConnection;
};
