#pragma once

// The process-wide store of the terminal's market data: one live model per instrument, the
// block tree, the trading calendar, the index members and the users' own cost prices, loaded
// from the server's instrument files; and the terminal's side of the quote-server connection
// (login, connection states, line switch and reconnect, logout, server commands). Its data
// reaches the channels and pages through 29 boost.signals2 signals, raised on the thread that
// caused them (decoder threads, the loading thread, the caller of a reconnect).
//
// Every map has its own read-write lock, none recursive. Order where two are held: sort state,
// instrument map, own-cost-price map, calendar. All public operations: any thread, except
// getInstance/delInstance (start-up and tests, GUI thread).

#include <SarvikBLL/Export.h>
#include <SarvikBLL/IStockDataCenter.h>
#include <SarvikBLL/MarketTypes.h>
#include <SarvikBLL/QuoteInstrumentInfo.h>
#include <SarvikBLL/RTdata.h>
#include <SarvikBLL/communication/MarketQuote.h>
#include <SarvikBLL/communication/QuoteDef.h>
#include <SarvikBLL/communication/StockRelateInfo.h>
#include <SarvikBLL/datacenter/BlockItem.h>
#include <SarvikBLL/ExtQuote.h>
#include <SarvikBLL/datacenter/StockInformation.h>
#include <SarvikBLL/datacenter/TradingCalendar.h>
#include <SarvikBLL/quotedata/IQuoteDataCenter.h>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QReadWriteLock>
#include <QString>
#include <QVector>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

class AppUserHighPowerResponse;
class ReceiveNomalHeader;
class ResponseBottomIndex;
class StockSearch;
struct InstrumentFileHeader;
template <typename Header, typename Body> class ResponseJsonTemplate;

// A row of the user's own cost prices.
struct SelfPriceEntry {
    QString code;
    std::int32_t exchange = 0;
    double price = 0.0;
    std::int32_t quantity = 0;
};

using IndexMemberMap = QMap<int, QMap<QString, QList<QPair<Market::Quote::InstrumentKey, QString>>>>;

class ReceiveOptionStockData;
class TradingDishChannel;

// Sort columns of the quote lists (the market table's column + 1; 21 the previous close).
enum SortByType : int {
    SortNone = 0,
    SortByCode = 1,
    SortByName = 2,
    SortByLast = 3,
    SortByChange = 4,
    SortByChangeRate = 5,
    SortByBidPrice = 6,
    SortByAskPrice = 7,
    SortByBidQty = 8,
    SortByAskQty = 9,
    SortByVolume = 10,
    SortByTurnover = 11,
    SortByOpen = 12,
    SortByHigh = 13,
    SortByLow = 14,
    SortByPreClose = 21,
};
// Only 1 is ascending; every other value orders descending.
enum SortDirect : int { SortAscending = 1, SortDescending = 2 };

namespace Market {
namespace QuoteDef {
// The server's snapshot columns; 0: the server does not order the column.
enum SnapshotCol : int {
    SnapColNone = 0,
    SnapColLast = 1,
    SnapColOpen = 2,
    SnapColHigh = 3,
    SnapColLow = 4,
    SnapColVolume = 5,
    SnapColTurnover = 6,
    SnapColBidPrice = 9,
    SnapColAskPrice = 10,
    SnapColBidQty = 11,
    SnapColAskQty = 12,
    SnapColPreClose = 13,
    SnapColChange = 14,
    SnapColChangeRate = 15,
};
} // namespace QuoteDef
} // namespace Market

using RelatedMap = QMap<QString, QMap<int, QList<RTdata>>>;

class SARVIKBLL_API StockDataCenter : public IStockDataCenter, public IQuoteDataCenter {
public:
    static StockDataCenter* getInstance();
    static void delInstance();
    static const int m_int;
    ~StockDataCenter() override;

    using Key = Market::Quote::InstrumentKey;

    // sigSnapshot, sigQuote10, sigCloseQuote, sigPreCloseChanged and sigBasicInfoRefresh are
    // the channels' own (IQuoteDataCenter); the others below are passed on to theirs.
    // --- Signals (payloads and raisers in the order the channels rely on) -----------------
    boost::signals2::signal<void(const Key&, int)> transactionReady;
    boost::signals2::signal<void(const Key&, int)> timerTransactionReady;
    // (kind, state, text): kind 0 ready, 1 progress, -1 failure.
    boost::signals2::signal<void(int, int, QString)> sigLoadMessage;
    boost::signals2::signal<void(std::vector<ExtQuote>&)> sigModel2SnapList;
    boost::signals2::signal<void(std::vector<ExtQuote>&)> sigModel3SnapList;
    boost::signals2::signal<void(std::vector<ExtQuote>&)> sigOptionSnapList;
    boost::signals2::signal<void(std::vector<Market::QuoteDef::NewSmallBasic>&)> sigOptionSmallList;
    boost::signals2::signal<void(std::vector<Market::QuoteDef::NewSmallBasic>&)> sigPositionSmallList;
    boost::signals2::signal<void()> sigResubscribed;
    boost::signals2::signal<void(const ExtQuote&)> sigTradeSnapshot;
    boost::signals2::signal<void(const ExtQuote&)> sigTradeQuote10;
    boost::signals2::signal<void(Key&, int)> todayKLineReady;
    boost::signals2::signal<void(Key&)> sigTimerChanged;
    boost::signals2::signal<void(int)> sigMarketDataRefresh;
    boost::signals2::signal<void(int)> sigUserPowerChanged;
    boost::signals2::signal<void(int)> sigPowerChange;
    boost::signals2::signal<void()> sigOptionStockReload;
    boost::signals2::signal<void(std::vector<Key>&)> snapListWindow;
    boost::signals2::signal<void(std::vector<Key>&)> sortedWatchList;
    boost::signals2::signal<void(MsgServiceStatus&)> sigServiceStatusChanged;
    boost::signals2::signal<void(std::vector<Market::QuoteDef::NewSmallBasic>&)> sigIndexMentList;
    boost::signals2::signal<void(int)> sigDownloadProgress;
    boost::signals2::signal<void()> sigCalendarLoaded;
    boost::signals2::signal<void()> sigIndexMentLoaded;

    // --- Quote-server connection -------------------------------------------------------------
    // Connects to the address and binds the push handlers; the user is not used.
    void login(const std::string& address, const std::string& user);
    void loginSucess();
    void logOut();
    void tcpChanged(const std::string& address) override;
    // Re-establishes the connection to the current address; false when nothing was started
    // (no address known yet, or the link is already up).
    bool reConnection();
    bool isConnection() override;
    std::shared_ptr<BlockItem> getBlockItemPtr();
    void setCurrentModel(int model);
    QMap<QString, int> getBrokerSubMap();
    // The quote server's and the order system's availability, passed on.
    void onServiceStatusChanged(MsgServiceStatus& status);

    // --- Instrument, index-member, block and calendar files ------------------------------
    // Brings every configured kind up to date and loads it (progress: the login's load).
    void downFile(bool progress);
    // Downloads one kind with its digest check; reloads the calendar for kind 6.
    void downOneFile(int kind);
    void downIndexMent();
    void getInstrumentTime(const Key& key, std::vector<QDateTime>& out);
    // Result of bringing a kind up to date.
    enum FileResult { FileCurrent = 0, FileDownloaded = 1, FileFailed = 2 };
    // The result of each kind in the last downFile, downOneFile or downIndexMent.
    QMap<int, int> lastFileResults();
    IndexMemberMap getIndexMembers();

    // --- Queries ----------------------------------------------------------------------------
    boost::shared_ptr<StockInformation> getStock(const Key& key);
    boost::shared_ptr<StockInformation> getStock(const QString& code, int exchange);
    void getAllInstrument(std::vector<Market::QuoteDef::QuoteInstrumentInfo>& out) override;
    QString getInstrumentName(const Key& key) override;
    bool checkAnPanData(const QString& code, int exchange) override;
    bool getInstrumentInfo(const QString& code, int exchange, Market::QuoteDef::QuoteInstrumentInfo& out) override;
    bool getQuote(const Key& key, ExtQuote& out) override;
    double setStockPreClose(const QString& code, int exchange) override;
    void setOptionStockInformation(const StockSearch& option) override;
    bool instrumentType(const Key& key, int& type) override;
    // The trading day of a market from the calendar; the caller holds the calendar lock
    // (calcCloseTimeLocked takes it).
    bool calcCloseTime(int kind, int& date, int& startTime, int& endTime, bool kindIsFile);
    bool calcCloseTimeLocked(int kind, int& date, int& startTime, int& endTime, bool kindIsFile);
    void setBottomIndex(const std::vector<Key>& keys);
    bool isExistIndexMarket(Key key);
    void getIndexList(const QString& text, ResponseJsonTemplate<ReceiveNomalHeader, ResponseBottomIndex>& answer);
    void setRelateInfo(const StockRelateInfo& info);
    StockRelateInfo getRelateInfo();

    // --- Subscription registry ---------------------------------------------------------------
    // Counted kinds 1 to 5: every add sends the subscription, the remove that ends the last
    // subscriber sends the cancellation.
    void updateExistStockMsg(const Key& key, SUBMSGTYPE kind, bool add) override;
    // List kinds 6 to 10: an add replaces the kind's list (cancelling the keys it drops), a
    // remove cancels the whole list.
    void updateExistStockListMsg(const std::vector<Key>& keys, SUBMSGTYPE kind, bool add);
    void subMsg(const Key& key, SUBMSGTYPE kind);
    void unsubMsg(const Key& key, SUBMSGTYPE kind);
    void subQuote10(const Key& key) override;
    void unSubQuote10(const Key& key) override;
    // The related-instrument options a snapshot subscription of this key is sent with.
    void setRelateInfo(const Key& key, const StockRelateInfo& relate) override;
    // Subscribers per kind and key (tests, diagnostics).
    std::map<int, std::vector<Market::Quote::tagSubMsg>> subscriptions();
    bool resubscribeFlag(SUBMSGTYPE kind) const;

    // --- Pushes --------------------------------------------------------------------------------
    void onCloseQuotation(const Key& key, const QString& message) override;
    void onCloseQuotation(const Key& key, const char* message);
    void sendPowerChange(int level);
    // The broker bridge's connection; bound to the manager's signals by the constructor.
    void onBrokerQuoteConnected();
    void onBrokerQuoteDisconnected();

    // --- Data access ---------------------------------------------------------------------------
    void getOptionStockList(const std::vector<Key>& keys, SUBMSGTYPE kind = SubWatchList);
    void unGetOptionStockList();
    void getPositionList(const std::vector<Key>& keys);
    void unGetPositionList();
    void subMentStockList(const std::vector<Key>& keys);
    void unSubMentStockList();
    void subStocksnap(const std::vector<Key>& keys);
    void unGetSnapList() override;
    // Cancels the snapshot list only while it is still the one `own` subscribed: the list is
    // shared by every page, and one that has subscribed its own meanwhile keeps it.
    void unGetSnapList(const std::vector<Key>& own);
    void unGetBlockOption() override;
    void getSnapList(const std::string& block, int sortBy, int direct, int start, int count,
                     std::vector<Key>& keys) override;
    void subSnapshot(const Key& key);
    void unSubSnapshot(const Key& key);
    void subKLine(const Key& key, bool loadToday) override;
    void unsubKLine(const Key& key) override;
    void subTimerLine(const Key& key);
    void unsubTimerLine(const Key& key) override;
    bool subTransaction(const Key& key) override;
    bool subTimerTransaction(const Key& key) override;
    void unsubTransaction(const Key& key);
    SelfCustomData getSelfData(const Key& key);
    void setSelfData(const Key& key, double price, int quantity);
    void getKLine(const KLineSendData& request, std::vector<KlineInner>& out);
    void getKLine1(const KLineSendData& request, std::vector<KlineInner>& out) override;
    void getKLineTarget(const KLineSendData& request, std::vector<KlineInner>& out) override;
    std::uint64_t getKLineRevision(const KLineSendData& request) override;
    void getDyKLineTime(const KLineSendData& request, int count, QList<QDateTime>& out) override;
    void dyUpdateTime(const KLineSendData& request, QList<QDateTime>& out) override;
    void getKLineListTime(KLineSendData& request, QList<QDateTime>& times, bool subscribe) override;
    void processTimerLineNew(TimerKLineSendData& request, QDateTime& first);
    void processTimerLine(TimerKLineSendData& request, QDateTime& first) override;
    void getTimerAllTime(const TimerKLineSendData& request, std::vector<QDateTime>& axis) override;
    void getTimerLine(const TimerKLineSendData& request, std::vector<Market::QuoteDef::TimeLine>& out,
                      int pointsPerDay, double& preClose, bool& hasAverage) override;
    void getTimerLineChanges(const TimerKLineSendData& request, int pointsPerDay, TimeLineChanges& changes) override;
    bool getTodayTimerLine(const Key& key, std::vector<Market::QuoteDef::TimeLine>& out, double& preClose) override;
    void getTodyTimerLine(const Key& key, std::vector<Market::QuoteDef::TimeLine>& out, double& preClose);
    void subHistoryTimerLine(const TimerKLineSendData& request) override;
    void getHistoryAllTimer(const TimerKLineSendData& request, std::vector<QDateTime>& axis) override;
    void getHistoryTimerLine(const TimerKLineSendData& request, std::vector<Market::QuoteDef::TimeLine>& out,
                             double& basePrice, bool& hasAverage) override;
    void getTransaction(const Key& key, int start, int count, QList<Market::QuoteDef::Transaction>& out,
                        double& preClose, int& precision) override;
    void getTimerTransaction(const Key& key, int start, int count, QList<Market::QuoteDef::TimeSharingTrade>& out,
                             double& preClose) override;
    void getTimerTransaction(const Key& key, int start, int count, QList<Market::QuoteDef::TimeSharingTrade>& out,
                             double& preClose, int& precision);

    // --- Sorting -------------------------------------------------------------------------------
    void getselfstockSort(int start, int count, int sortBy, int direct, int exchange) override;
    void setSelfupdated(bool changed = true) override;
    // The related instruments filed at load time.
    RelatedMap getRelatedMap();

    // Where the level-2 rights come from; the default asks the web services and tells whether
    // the answer arrived. Set before the link is up (tests).
    using RightsSource = std::function<bool(AppUserHighPowerResponse&)>;
    void setRightsSource(RightsSource source);

    // The wall clock, in milliseconds since the epoch (UTC); the default reads the system's.
    // Set before the first K-line load (tests).
    using UtcClock = std::function<std::int64_t()>;
    void setUtcClock(UtcClock clock);

    // The waits, in milliseconds, before each further try of the work a reconnect starts (the
    // trading calendar, today's time-share of the charts shown) while the web services do not
    // answer; when they are used up the centre gives up until the next reconnect (tests).
    void setReconnectRetryDelays(std::vector<int> delaysMs);

private:
    StockDataCenter();
    StockDataCenter(const StockDataCenter&);
    friend struct StockDataCenterTestPeer;
    friend class TradingDishChannel;

    // Push handlers (decoder threads; broker ones on the bridge's thread).
    void tcpSubSnapshotL1(Market::QuoteDef::L1TickEx* tick);
    void tcpSubSnapshotL2(Market::QuoteDef::L2TickEx* tick);
    void tcpSubQuote10L1(Market::QuoteDef::L1TickEx* tick);
    void tcpSubQuote10L2(Market::QuoteDef::L2TickEx* tick);
    void tcpOptionSnapshotList(Market::QuoteDef::RespGetSnapshotList* list);
    void tcpGetSortColumn(Market::QuoteDef::RespGetSnapshotList* list);
    void tcpSmipleOptionSnapshotList(Market::QuoteDef::RtnSmallBasicList* list);
    void tcpPositionsList(Market::QuoteDef::RtnSmallBasicList* list);
    void tcpPushIndexMent(Market::QuoteDef::RtnSmallBasicList* list);
    void tcpPushTimer(Market::QuoteDef::RespPCTimer* push);
    void tcpPushKLine(Market::QuoteDef::RespPCKLine* push);
    void tcpPushTransaction(Market::QuoteDef::RespTransaction* push);
    void tcpPushTimerTransaction(Market::QuoteDef::RespTimerTransaction* push);
    void tcpCloseQuotation(Market::QuoteDef::CloseQuote quote);
    void tcpPreClosePriceChanged(Market::QuoteDef::RespPreClosePrice* push);
    void tcpInitMarket(Market::QuoteDef::RespInitMarket*) {}
    void pushLocalSnapShort(const Key& key);
    void brokerSubQuote10(Market::QuoteDef::L1TickEx* tick);
    void brokerSubTick(Market::QuoteDef::L1TickEx* tick);
    bool tradeFilter(const Key& key);
    void quoteIntoTodayBars(StockInformation& m, const Key& key);
    std::vector<Market::QuoteDef::NewSmallBasic> keepHeld(const Market::QuoteDef::RtnSmallBasicList* list);

    // Sorted lists.
    bool sortStocks(std::vector<boost::shared_ptr<StockInformation>>& rows, int sortBy, int direct,
                    Market::QuoteDef::SnapshotCol& column);
    static Market::QuoteDef::SnapshotCol SortByTypetoSnapshotCol(int sortBy);
    void getBlockContracts(std::string path, std::vector<Key>& out);
    void disposeRespGetSnapshotList(const Market::QuoteDef::RespGetSnapshotList* list, std::vector<ExtQuote>& out);
    bool noChangedPush(int start, int count, int sortBy, int direct, int market);
    void pushMapData(int start, int count, const std::vector<Key>& keys);
    void loadRelatedData(RelatedMap& map, RTdata& row, const Market::QuoteDef::QuoteInstrumentInfo& record);
    void listUnsubscribe(SUBMSGTYPE kind, int listCode);

    // Connection.
    void loginStation(int state);
    // Runs a reconnect of the manager with m_reconnecting set while it may confirm.
    void restart(const std::function<bool()>& reconnect);
    // Push handlers on the current link: the server commands here; the quote pushes join.
    void connectSlot();
    void disConnectSlot();
    // Re-sends every live subscription after a reconnect (joins with the registry).
    void subAllExistStockMsg();
    // The calendar and today's time-share of the subscribed charts asked again after a
    // reconnect, until the web services answer or the tries are used up.
    void scheduleReconnectReload(int generation, std::size_t attempt);
    void reloadAfterReconnect(int generation, std::size_t attempt);

    // Files.
    FileResult bringUpToDate(int kind);
    bool tryDownLoadFile(const QString& url, const QString& path, const QString& digestPath, const QString& backupUrl);
    bool fetchDigest(const QString& url, const QString& digestPath);
    static bool getFileMd5(const QString& path, const QByteArray& digest);
    void loadFile(bool first, QVector<int>& kinds);
    void loadContractsEx(int kind, bool first, std::map<Key, boost::shared_ptr<StockInformation>>* aside);
    // The records of a decoded file (N x S bytes) into models: into `aside` at login, else
    // into the models held (a known instrument only gets its new record).
    void loadInstrumentRecords(int kind, const InstrumentFileHeader& header, const std::string& body,
                               std::map<Key, boost::shared_ptr<StockInformation>>* aside);
    void loadCalendar(bool progress);
    // The calendar and grey-market codes from the calendar file's text.
    void installCalendar(const std::string& text);
    void loadBlocksEx(bool progress);
    void disposeBlock(std::shared_ptr<BlockItem> block);
    void loadIndexMent(int kind);
    void runBeside(std::function<void()> job);
    void runBesideAfter(int delayMs, std::function<void()> job);
    QString dataDir() const;

    // Server commands.
    void tcpServerToPCOperation(std::string text);
    void OnMarketDataRefreshCmd(int type);
    void OnReConnectedMarketDataRefresh();
    void setMarketInitStatus(Market::Quote::Exchange exchange, bool value);
    bool getMarketInitStatusA();
    bool getMarketInitStatusHK();
    bool getMarketInitStatusUS();
    void SendBasicInfoRefresh(const QVector<int>& kinds);
    void clearMarket(std::initializer_list<int> exchanges);

    static StockDataCenter* instance;

    // A standard lock: ThreadSanitizer sees what it orders (Qt's lock is built without it).
    std::shared_mutex m_instrumentLock;
    std::map<Key, boost::shared_ptr<StockInformation>> m_instruments;
    QReadWriteLock m_selfPriceLock;
    std::map<Key, SelfPriceEntry> m_selfPrices;
    QReadWriteLock m_blockLock;
    std::shared_ptr<BlockItem> m_blockRoot;
    QReadWriteLock m_calendarLock;
    TradingCalendarList m_calendar;
    QReadWriteLock m_anPanLock;
    QMap<QString, int> m_anPanCodes;
    bool m_marketInitA = false;
    QReadWriteLock m_marketInitALock;
    bool m_marketInitHK = false;
    QReadWriteLock m_marketInitHKLock;
    bool m_marketInitUS = false;
    QReadWriteLock m_marketInitUSLock;
    // A standard lock: ThreadSanitizer sees what it orders (Qt's lock is built without it).
    std::shared_mutex m_subscriptionLock;
    std::map<int, std::vector<Market::Quote::tagSubMsg>> m_subscriptions;
    std::atomic<bool> m_reconnecting{false};
    std::atomic<int> m_reloadGeneration{0};  // one per reconnect; older tries stop
    std::atomic<bool> m_calendarStale{false}; // the calendar download after a reconnect failed
    std::mutex m_retryMutex;
    std::set<Key> m_reloadKeys; // under m_retryMutex: the charts whose today's load is still missing
    std::vector<int> m_retryDelays{2000, 5000, 10000, 20000, 30000};
    std::vector<Key> m_bottomIndex;
    QReadWriteLock m_relateInfoLock;
    StockRelateInfo m_relateInfo;
    QReadWriteLock m_sortStateLock;
    int lastSortBy = 0;
    int lastSortDirect = 0;
    int lastSortMarket = 0;
    QMap<int, std::vector<Key>> sortedListsByMarket;
    std::atomic<int> m_currentModel{0};
    std::atomic<bool> watchListSubscribed{false};
    std::atomic<bool> snapListSubscribed{false};
    std::atomic<bool> sortedWindowSubscribed{false};
    std::atomic<bool> positionListSubscribed{false};
    std::atomic<bool> klineSubscribed{false};
    std::atomic<bool> timeShareSubscribed{false};
    std::atomic<bool> componentListSubscribed{false};
    std::atomic<bool> snapshotSubscribed{false};
    std::atomic<bool> transactionSubscribed{false};
    std::atomic<bool> quote10Subscribed{false};
    bool resortNeeded = false; // under m_sortStateLock
    std::mutex m_indexMembersMutex;
    IndexMemberMap m_indexMembers;
    QMap<QString, int> m_brokerSubMap; // under m_subscriptionLock, on every thread
    std::map<Key, StockRelateInfo> m_relateByKey; // under m_relateInfoLock
    std::mutex m_relatedMutex;
    RelatedMap m_related;
    std::mutex m_brokerSlotMutex;
    std::vector<boost::signals2::scoped_connection> m_brokerSlots;
    std::vector<boost::signals2::scoped_connection> m_forwardSlots;

    // Our own bookkeeping beside the members above.
    std::atomic<bool> m_quoteAuthenticated{false};
    std::mutex m_addressMutex;
    std::string m_address;
    std::mutex m_slotMutex;
    std::vector<boost::signals2::scoped_connection> m_pushSlots;
    std::mutex m_resultMutex;
    QMap<int, int> m_fileResults;
    std::mutex m_loadMutex;     // one instrument load at a time
    std::mutex m_downloadMutex; // one file download at a time
    std::mutex m_rightsMutex;
    RightsSource m_rightsSource;
    UtcClock m_utcClock;
    // Background jobs (block load, calendar download, watch-list and overlay reloads) run one
    // after another on one long-lived thread: log4cxx 1.0's asynchronous appender formats a
    // record's thread after the fact, which must not be a thread that has ended meanwhile.
    std::mutex m_jobMutex;
    std::condition_variable m_jobCv;
    std::deque<std::function<void()>> m_jobs;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> m_laterJobs;
    bool m_jobRunning = false;
    bool m_jobsStop = false;
    std::thread m_jobThread;
    void jobLoop();
    // Until no job is queued or running (tests).
    void waitJobsIdle();
    // Slots pass this gate; the destructor closes it after waiting for slots in flight.
    struct SlotGate {
        std::shared_mutex mutex;
        bool open = true;
    };
    std::shared_ptr<SlotGate> m_gate;
    // Last: released first, so no slot of a manager signal outlives the centre.
    std::vector<boost::signals2::scoped_connection> m_managerSlots;
};
