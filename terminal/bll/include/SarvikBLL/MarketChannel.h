#pragma once

#include <SarvikBLL/Export.h>
#include <SarvikBLL/MetaTypeNames.h>
#include <SarvikBLL/SarvikQuoteTableData.h>
#include <SarvikBLL/quotedata/IQuoteDataCenter.h>

#include <SarvikCommon/ReceiveStockSort.h>
#include <SarvikCommon/ResponseListDataTemplate.h>

#include <QList>
#include <QObject>
#include <QVector>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// The data side of the market table: one block list or the watch list, a page of rows at a
// time. Page calls arrive queued on the channel's thread; the centre's lists arrive on its
// producer thread, which reads the mode and window under the channel's lock.
class SARVIKBLL_API MarketChannel : public QObject {
    Q_OBJECT
public:
    explicit MarketChannel(IQuoteDataCenter* centre = IQuoteDataCenter::instance());
    ~MarketChannel() override;

    // Any thread: ends the centre's list notifications and waits for one still running, so
    // that nothing reaches the channel's receivers afterwards. The destructor calls it too.
    void closePushes();
    // Any thread. A closing page stops the channel: calls still queued for it (a sort for the
    // web, a page of rows) are dropped, and the answer of a web sort in flight is not passed on.
    void stop() { m_stopped.store(true); }
    bool stopped() const { return m_stopped.load(); }

    // Channel thread.
    void setCurrentBlock(const QString& block, int column, Qt::SortOrder order, int start, int count,
                         std::vector<Market::Quote::InstrumentKey>& keys);
    void setMarketActive(bool active, bool unused = false);
    void slotSetActive(bool marketMode, bool unused = false);

    // Pure helpers.
    static int columnToSort(int column, int previous);
    static int orderToDirect(Qt::SortOrder order) { return order == Qt::DescendingOrder ? 2 : 1; }
    static SarvikQuoteTableDataPtr createQuoteTableDataPtr(const ExtQuote& quote);
    static void fillQuoteTableData(const ExtQuote& quote, SarvikQuoteTableData& row);
    // Strict weak ordering of rows by a page column (0 … 14); other columns compare equal.
    static bool compareQuoteRows(const SarvikQuoteTableData& a, const SarvikQuoteTableData& b, int column);

public slots:
    void SlotNewSort(QVector<QString> params);
    void slotSelfsort(int column, int start, int count, Market::Quote::Exchange exchange, Qt::SortOrder order);
    void slotSelfupdated();

signals:
    void sigMarketQuote(QString block, int column, Qt::SortOrder order, int start, QList<SarvikQuoteTableDataPtr> rows);
    void sigOptionQuote(int start, int column, Qt::SortOrder order, QList<SarvikQuoteTableDataPtr> rows);
    void SigReturnSort(ResponseListDataTemplate<ReceiveStockSort> list);
    void sigSelfsort(std::vector<Market::Quote::InstrumentKey> keys);
    void Sigmarketsort(std::vector<Market::Quote::InstrumentKey> keys);

private:
    void requestMarket(std::vector<Market::Quote::InstrumentKey>& keys);
    void selfStockfuntion();
    void getSortColunmList(std::vector<ExtQuote>& quotes);
    void getOptionStockList(std::vector<ExtQuote>& quotes);

    IQuoteDataCenter* m_centre;
    mutable std::mutex m_mutex;
    QString m_blockCode;
    int m_marketSort = 0;
    int m_marketDirect = 1;
    int m_selfSort = 0;
    int m_selfDirect = 1;
    Qt::SortOrder m_marketOrder = Qt::AscendingOrder;
    Qt::SortOrder m_selfOrder = Qt::AscendingOrder;
    int m_selfExchange = 0;
    int m_marketStart = 0;
    int m_marketColumn = -1;
    int m_marketCount = 0;
    int m_selfStart = 0;
    int m_selfCount = 0;
    int m_selfColumn = -1;
    bool m_active = false;
    // Set while the page is left (and until it is shown again): the centre's list pushes,
    // which other pages' lists raise too, are not turned into rows for a page nobody sees.
    bool m_paused = false;
    bool m_marketMode = false;
    bool m_selfMode = false;
    std::vector<boost::signals2::scoped_connection> m_connections;
    // Held by every list notification while it runs; closed once by closePushes.
    struct PushGate {
        std::mutex mutex;
        bool open = true;
    };
    std::shared_ptr<PushGate> m_gate = std::make_shared<PushGate>();
    std::atomic<bool> m_stopped{false};
};
