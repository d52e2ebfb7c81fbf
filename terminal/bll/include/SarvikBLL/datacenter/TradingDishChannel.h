#pragma once

// The trading panel's quote feed: the last price with its change, up to five book levels and
// the summary rows of the instrument being traded, formatted for the panel. Created by the
// order ticket and moved to a thread of its own; the slots run there, the centre's callbacks
// on the pushing threads. One lock of the channel serialises both sides over the current
// instrument and the remembered prices. Signals carry values only (the key by value).

#include <SarvikBLL/ExtQuote.h>
#include <SarvikBLL/Export.h>
#include <SarvikBLL/MarketTypes.h>
#include <SarvikBLL/MetaTypeNames.h>
#include <SarvikBLL/MiniTickModel.h>
#include <SarvikBLL/SimulationTradeLastPrice.h>
#include <SarvikBLL/SimulationTradeSellBuyStruct.h>

#include <boost/signals2/connection.hpp>

#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class HandOverPacer;
class StockDataCenter;

class SARVIKBLL_API TradingDishChannel : public QObject {
    Q_OBJECT
public:
    // The book interval of the order ticket: books come many times a second, a trader reads a
    // few.
    static constexpr int kTicketBookIntervalMs = 100;

    explicit TradingDishChannel(StockDataCenter* centre = nullptr);
    ~TradingDishChannel() override;

    // Books of the instrument are handed on at most once this many milliseconds, the latest
    // then, on the channel's thread (the first after a quiet spell, and the first of another
    // instrument, at once); 0, the default, hands each on at once on the pushing thread.
    void setBookInterval(int milliseconds);

    // Pushing threads.
    void onTickDataRecieved(const ExtQuote& quote);
    void onDataRefresh(int market);

public slots:
    void slotStockChanged(Market::Quote::InstrumentKey key, bool subscribe);
    void slotSubsnap(bool subscribe);

signals:
    void sigTick(SimulationTradeSellBuyStruct rows, Market::Quote::InstrumentKey key);
    void sigLastTick(SimulationTradeLastPrice line, Market::Quote::InstrumentKey key, int phase);
    void sigMiniTick(QList<MiniTickModel> prices, QList<MiniTickModel> summary);

private:
    void subscribeLocked(bool on);
    void tickLocked(const ExtQuote& quote);
    void snapshotStepLocked(const ExtQuote& quote);
    void bookStepLocked(const ExtQuote& quote);
    void bookReloadLocked();
    void placeholdersLocked();
    int levelsShown() const;
    void drainBooks(bool force);

    StockDataCenter* m_centre;
    std::recursive_mutex m_mutex; // the snapshot step runs the book step under it
    Market::Quote::InstrumentKey key;
    bool bookShown = false;
    QString unitText;
    int unitDivisor = 1;
    int extPhase = 0;
    double regularPrice = 0;
    double extPrice = 0;
    double extReference = 0;
    double reference = 0;
    bool atCode = false;
    bool subscribed = false;
    std::vector<boost::signals2::scoped_connection> m_connections;
    // The latest book held for the next hand-over, when books are paced.
    std::atomic<int> m_bookInterval{0};
    std::mutex m_heldLock;
    std::unique_ptr<ExtQuote> m_heldBook;
    Market::Quote::InstrumentKey m_heldKey; // the instrument whose books are held
    bool m_drainAsked = false;
    std::unique_ptr<HandOverPacer> m_bookPacer; // used on the channel's thread
    // The centre's handlers enter only through this gate, which the destructor closes first
    // (waiting for a handler inside): disconnecting does not wait for one already running.
    struct PushGate;
    std::shared_ptr<PushGate> m_gate;
};
