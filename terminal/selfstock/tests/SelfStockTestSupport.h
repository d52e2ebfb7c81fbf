#pragma once

// What the watch-list tests share: a web service stand-in for the watch-list calls, the
// instruments of the stock search index, pushed rows, and the panel's insides.

#include "CustomHeaderItem.h"
#include "OptionAreaStyle.h"
#include "OptionStockNodeItem.h"
#include "OptionStocksArea.h"
#include "SelfStockArea.h"
#include "SelfStockLinks.h"

#include <SarvikSelfStock/SelfStockList.h>

#include <SarvikBLL/IWebServices.h>
#include <SarvikBLL/MarketTypes.h>
#include <SarvikBLL/QuoteInstrumentInfo.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/communication/QuoteDef.h>
#include <SarvikChartLib/PRadioButton.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class SelfStockListTestAccess {
public:
    static OptionStocksArea* area(SelfStockList& p) { return p.m_area; }
    static SelfStockLinks& links(SelfStockList& p) { return *p.m_links; }
    static CustomHeaderItem* header(SelfStockList& p, int i) { return p.m_headers[i]; }
    static PRadioButton* button(SelfStockList& p, int i) { return p.m_groupButtons[i]; }
    static int group(SelfStockList& p) { return p.groupIndex(p.m_currentGroup); }
    static int sortColumn(SelfStockList& p) { return p.m_sortColumn; }
    static int sortType(SelfStockList& p) { return p.m_sortType; }
    static QMap<QString, StockSearch> rowCache(SelfStockList& p) { return p.m_rowCache; }
    static QMap<int, int> columnWidths(SelfStockList& p) { return p.m_columnWidths; }
    static QTimer& pageTimer(SelfStockList& p) { return p.m_pageTimer; }
    static SelfStockArea* scrollArea(SelfStockList& p) { return p.m_scrollArea; }
    static void pageTimeOut(SelfStockList& p) { p.slotPageTimeOut(); }
    static void refreshCommand(SelfStockList& p, int cmd) { p.onDataRefresh(cmd); }
    static bool topState(SelfStockList& p) { return p.m_topState; }
    // Delivers the queued row refresh and waits (at most a second) for the hand-over tick it
    // runs at.
    static void takeRefresh(SelfStockList& p)
    {
        QCoreApplication::processEvents();
        QElapsedTimer waited;
        waited.start();
        while (p.m_gridTick.isActive() && waited.elapsed() < 1000) QCoreApplication::processEvents();
    }
};

namespace selfstock_test {

struct WatchItem {
    QString code;
    QString exchange;  // the web's exchange text
    double preClose = 10;
    double last = 10;
};

// The web service's watch-list calls as the cache and the panel make them. Any thread: guarded
// by a standard mutex, which the thread checker sees (a contended QMutex waits inside Qt, where
// it does not).
class FakeWeb : public IWebServices {
public:
    void setItems(const QList<WatchItem>& list)
    {
        std::lock_guard<std::mutex> lock(mutex);
        items = list;
    }
    QStringList takeEdits()
    {
        std::lock_guard<std::mutex> lock(mutex);
        QStringList out = edits;
        edits.clear();
        return out;
    }
    QStringList takeOrders()
    {
        std::lock_guard<std::mutex> lock(mutex);
        QStringList out = orders;
        orders.clear();
        return out;
    }

    QString userName() override { return QStringLiteral("selfstock"); }
    int userId() override { return 7; }
    QString areaCountryCode() override { return QStringLiteral("86"); }
    int stockTickClass(const QString&, const QString&) override { return 1; }
    int getCurrentUserOptionStockList(const SendOptionStockData&, OptionStockListAnswer& answer) override;
    bool addOrDeleteOptionStock(const QString& code, const QString& exchange, int flag) override;
    void editOptionStockOrder(RequestEditOptionStockOrderList& order) override;
    void loginOut() override {}
    QString currentLinkName() override { return QString(); }
    void setQuoteServer(const QString&) override {}
    QString quoteServer() override { return QString(); }

    std::atomic<int> listCalls{0};
    std::atomic<bool> failList{false};
    std::atomic<bool> failDelete{false};
    std::atomic<int> hangMs{0};

private:
    std::mutex mutex;
    QList<WatchItem> items;
    QStringList edits;
    QStringList orders;
};

FakeWeb& web();

Market::QuoteDef::QuoteInstrumentInfo instrument(int exchange, const std::string& code, const std::string& name,
                                                 double preClose = 10.0, int state = 0, int type = 1);
// Replaces the stock search index with these instruments.
void installIndex(const std::vector<Market::QuoteDef::QuoteInstrumentInfo>& records);
// A market of n stocks: a fifth each mainland and Hong Kong, the rest US.
std::vector<Market::QuoteDef::QuoteInstrumentInfo> market(int n);
QString webExchange(int exchange);
StockSearch stock(const QString& code, int exchange);
Market::QuoteDef::NewSmallBasic push(const char* code, int exchange, double last, double preClose, int time,
                                     int phase = 0, int state = 0);
// Runs the event loop until the condition holds or about five seconds passed.
bool waitFor(const std::function<bool()>& condition, int ms = 5000);
// The numbered texts "T<n>" the tests compare with.
void loadTestTexts();
// Loads the watch list into the business library's cache from the stand-in's list.
void loadWatchList(const QList<WatchItem>& items);

} // namespace selfstock_test
