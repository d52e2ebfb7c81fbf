#pragma once

#include <SarvikBLL/Export.h>
#include <SarvikBLL/IWebServices.h>
#include <SarvikBLL/MarketTypes.h>
#include <SarvikBLL/StockSearch.h>

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QVector>

#include <vector>

class RequestEditOptionStockOrderList;

// The process's copy of the user's watch list (kept on the web server), in the server's order.
// It lives on its own thread; loadData, sendReloadData and dealStockListChange run on the
// market data centre's threads, the slots on the cache's thread, the rest on the caller's.
// Web requests are made with no lock held; the list is replaced only by a successful answer.
class SARVIKBLL_API OptionStockCache : public QObject {
    Q_OBJECT
public:
    explicit OptionStockCache(QObject* parent = nullptr);

    // Full load: empties the list and fills it from the server; emits sigInitStockOver. A failed
    // request keeps the list it had.
    void loadData();
    // The server announced a change: re-query and tell what changed.
    void dealStockListChange();
    int getNewStockList(OptionStockListAnswer& answer, bool refresh);
    void sendReloadData();
    void getOptionStockByExchange(QList<StockSearch>& out, Market::Quote::Exchange exchange);
    void getAllInskey(std::vector<Market::Quote::InstrumentKey>& out);
    bool isOptionStockExist(const QString& code, int exchange);
    bool addOptionStock(const QString& code, int exchange);
    bool removeOptionStock(const QString& code, int exchange);

    QList<StockSearch> list() const;

signals:
    void sigAddOptionStock(const QString& code, int exchange);
    void sigDelOptionStock(const QString& code, int exchange);
    void sigOptionStockChange(int kind, const QVector<StockSearch>& records);
    void sigReloadOptionStock();
    void sigInitStockOver();

public slots:
    void slotCommitOptionStockOrder(QStringList texts);
    void slotOptionOrder(RequestEditOptionStockOrderList& order);
    void slotTopStock(const QString& code, int exchange);
    void slotDragStock(const QString& code, int exchange, const QString& targetCode, int targetExchange, int unused);

private:
    // One answer into records (skipping unknown and repeated stocks) and its log text.
    QList<StockSearch> readAnswer(const OptionStockListAnswer& answer, QString& logText);
    bool request(OptionStockListAnswer& answer, bool refresh);
    void quaryStock();
    void sendOrder(RequestEditOptionStockOrderList& order);

    mutable QMutex m_mutex;
    QList<StockSearch> m_list;
};
