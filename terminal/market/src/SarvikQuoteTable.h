#pragma once

#include "PaintInformation.h"
#include "TierItem.h"

#include <SarvikBLL/MarketTypes.h>
#include <SarvikBLL/SarvikQuoteTableData.h>
#include <SarvikBLL/StockSearch.h>

#include <SarvikCommon/ReceiveStockSort.h>
#include <SarvikCommon/ResponseListDataTemplate.h>

#include <boost/signals2/connection.hpp>

#include <QList>
#include <QMap>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QVector>
#include <QWidget>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class EmbeddedWidget;
class IQuoteDataCenter;
class OptionStockCache;
class QAction;
class QMenu;
class QScrollBar;
class QTimer;
class RequestEditOptionStockOrderList;
class RefreshPacer;
class SarvikQuoteTableHeader;

// The quote list of the market page: a block or the watch list, painted row by row, sorted by
// the channel or the server, with flashing values. GUI thread, except slotUpdateSortedQuote,
// which the channel calls on its push thread.
class SarvikQuoteTable : public QWidget {
    Q_OBJECT
public:
    // `centre` raises the clear notice; `cache` edits the watch list (either may be null).
    explicit SarvikQuoteTable(QWidget* parent = nullptr, IQuoteDataCenter* centre = nullptr,
                              OptionStockCache* cache = nullptr);
    ~SarvikQuoteTable() override;

    // GUI thread.
    void slotBlockChanged(QString name, BlockItemPtr block, bool onlyIfNew);
    void showWatchList(int filter);
    void repaintRows(bool noData);
    void reloadFontSize();
    StockSearch firstStock() const;
    // The stock the first block shown selects in place of its first row: the one the user
    // chose before the page was last closed (none, or one the block does not list: the first
    // row). GUI thread.
    void setFirstChoice(const StockSearch& stock) { firstChoice = stock; }
    // True while the first block's own selection is being announced (sigMouclick), which is
    // the table's choice rather than the user's.
    bool selectingFirst() const { return announcingFirst; }
    void slotUpdateSortedOptionQuote(int firstRow, int column, Qt::SortOrder order, QList<SarvikQuoteTableDataPtr> list);
    void slotAddself(QString code, int exchange);
    void slotDelself(QString code, int exchange);
    void slotChaOptionStock(int kind, QVector<StockSearch> stocks);
    void SlotReturnSort(ResponseListDataTemplate<ReceiveStockSort> reply);
    void slotMarketsort(std::vector<Market::Quote::InstrumentKey> keys);
    void slotSelfsort(std::vector<Market::Quote::InstrumentKey> keys);
    void clearCacheData(int market);

    // Any thread (the channel's push thread): checks the reply against the request and keeps
    // the newest list; one queued apply on the GUI thread builds and paints the cells.
    void slotUpdateSortedQuote(QString block, int column, Qt::SortOrder order, int firstRow,
                               QList<SarvikQuoteTableDataPtr> list);
    // Stops taking pushes and waits for one in progress; the destructor calls it too.
    void closePushes();

    static QString rowKey(const QString& code, int exchange);
    static QString rowKey(const Market::Quote::InstrumentKey& key);

    // State, for the page and the tests (GUI thread).
    bool watchMode = false;
    QList<QString> keyList() const;
    int currentSortColumn() const { return sortColumn; }
    Qt::SortOrder currentSortOrder() const { return sortOrder; }
    int firstVisibleRow() const { return firstVisible; }
    int lastVisibleRow() const { return lastVisible; }
    int currentColumnSet() const { return columnSet; }
    QString currentBlockName() const { return blockName; }
    int fetchWindowFirst() const { return fetchFirst; }
    int fetchWindowEnd() const { return fetchEnd; }
    int rowHeightPixels() const { return rowHeight; }
    int rowNumberPixels() const { return rowNumberWidth; }
    EmbeddedWidget* rowStrip() const { return strip; }
    SarvikQuoteTableHeader* frozenHeader() const { return fixedHeader; }
    SarvikQuoteTableHeader* scrollingHeader() const { return scrolledHeader; }
    QScrollBar* verticalScrollBar() const { return verticalBar; }
    QScrollBar* horizontalScrollBar() const { return horizontalBar; }
    QTimer* scrollSettleTimer() const { return settleTimer; }
    QMenu* contextMenu() const { return menu; }
    SarvikQuoteTableDataPtr recordOf(const QString& key) const;
    // Applies queued so far (a benchmark reads it).
    long long queuedApplies() const { return appliesQueued.load(); }
    // The cells a record gives in the current view (without flash when `stored` is null).
    PaintCells buildRowCells(const SarvikQuoteTableData& record, const SarvikQuoteTableData* stored, int rowNumber);
    PaintCells buildPlainCells(const SarvikQuoteTableData* record, int rowNumber, bool noData);
    // Runs a pending push at once (tests and benchmarks; the queued call does the same).
    void applyPendingQuote();
    // The settle interval of scrolling (300 ms; tests shorten it).
    void setSettleInterval(int ms) { settleInterval = ms; }

signals:
    void sigMouclick(StockSearch stock);
    void sigClearStock(int market);
    void sigMarketReq(QString block, int column, Qt::SortOrder order, int firstRow, int rowCount,
                      std::vector<Market::Quote::InstrumentKey>& keys);
    void sigSelfReq(int column, int firstRow, int rowCount, Market::Quote::Exchange filter, Qt::SortOrder order);
    void SigNewSort(QVector<QString> request);
    void sigStockSearch(StockSearch stock);
    void sigPaintinfo(PaintRowMap& map);
    void sigUpdateOrder(RequestEditOptionStockOrderList& order);
    void sigSelfmove(QString code, int exchange, QString targetCode, int targetExchange, int unused);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    struct RequestTag {
        QString block;
        int column = -2;
        Qt::SortOrder order = Qt::AscendingOrder;
        int firstRow = 0;
    };
    struct PushGate {
        std::mutex mutex;
        bool open = true;
    };
    struct EditState {
        std::mutex mutex;
        QSet<QString> running;
    };

    void chooseColumnSet(const QString& newName);
    void setColumnSet(int set);
    bool blockAcceptsExchange(const QString& name, int exchange) const;
    bool filterAccepts(int exchange) const;
    void layoutChildren(int w, int h);
    void updateScrollBars(int w, int h);
    void updateVisibleRows(int h);
    void placeChildren(int w, int h);
    void onSectionResized();
    void updateHorizontalOffset();
    void onVerticalScroll(int value);
    void onSettleTick();
    void onSorted(bool fromFixed, int section, Qt::SortOrder order);
    void onDragScroll(int n);
    void onDrop(int offset, int exchange, QString code);
    void showContextMenu(QString code, int exchange, QPoint globalPos, int rowNumber);
    void onMenuStock(int target);
    void onMoveToTop();
    void requestMarketRows();
    void requestWatchRows();
    void requestAfterSort();
    void computeFetchWindow();
    void pageRows(int direction);
    void requestServerSort();
    void resetRecords();
    void syncRequestTag();
    void applyRecords(const QList<SarvikQuoteTableDataPtr>& list, int firstRow);
    QString selectedRowKey() const;
    void followSelectedRow(const QString& key);
    QList<int> columnWidths() const;
    bool delayedQuote(const SarvikQuoteTableData& record) const;
    // Watch-list edits run on the cache's thread; a repeat while one is running is ignored.
    void editWatchList(const QString& code, int exchange, bool add);

    QTimer* settleTimer = nullptr;
    SarvikQuoteTableHeader* scrolledHeader = nullptr;
    SarvikQuoteTableHeader* fixedHeader = nullptr;
    QScrollBar* horizontalBar = nullptr;
    QScrollBar* verticalBar = nullptr;
    QMap<QString, SarvikQuoteTableDataPtr> records;
    QList<QString> rowKeys;
    EmbeddedWidget* strip = nullptr;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    mutable std::recursive_mutex dataMutex;
    int watchFilter = 0;
    QString blockName;
    QString menuCode;
    int menuExchange = 0;
    QString blockWebExchange;
    int fetchFirst = 0;
    int fetchEnd = 0;
    int rowNumberWidth = 0;
    int rowHeight = 0;
    int columnSet = 0;
    int firstVisible = 0;
    int lastVisible = 0;
    int totalWidth = 0;
    int totalHeight = 0;
    int sortColumn = -2;
    int horizontalOffset = 0;
    int sortHeader = -1;
    int lastScrollValue = 0;
    int tickScrollValue = 0;
    bool busy = false;
    bool hBarShown = false;
    bool vBarShown = false;
    bool dragging = false;
    bool grew = true;
    bool firstSelection = true;
    bool announcingFirst = false;
    StockSearch firstChoice;

    QMenu* menu = nullptr;
    QAction* actTrade = nullptr;
    QAction* actAdd = nullptr;
    QAction* actRemove = nullptr;
    QAction* actOpen = nullptr;
    QAction* actTop = nullptr;

    IQuoteDataCenter* centre = nullptr;
    OptionStockCache* cache = nullptr;
    boost::signals2::scoped_connection clearConnection;
    std::shared_ptr<PushGate> gate = std::make_shared<PushGate>();
    std::shared_ptr<EditState> edits = std::make_shared<EditState>();
    std::mutex pushMutex;               // guards requestTag and the pending list
    RequestTag requestTag;
    QList<SarvikQuoteTableDataPtr> pendingList;
    int pendingFirstRow = 0;
    bool pendingSet = false;
    std::atomic<bool> applyQueued{false};
    std::atomic<long long> appliesQueued{0};
    // A pushed window is applied on the hand-over grid's ticks under a stream of pushes, where
    // the side panel's header, book and deals of the same stocks take theirs (GUI thread).
    RefreshPacer* applyPacer = nullptr;
    int settleInterval = 300;
    // Server sorts asked and not answered yet, oldest first: the channel answers in order.
    struct SortTag {
        QString block;
        int column;
        Qt::SortOrder order;
        int first;
        int end;
    };
    QList<SortTag> sortsAsked;
};
