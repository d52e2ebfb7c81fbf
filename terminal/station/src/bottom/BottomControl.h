#pragma once

#include "bottom/BottomFeed.h"
#include "bottom/StockIndex.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>

class QTimer;

// The index ticker's controller: builds the market groups of indices, picks the group to show
// on every tick (rotating or locked to one market), refreshes the values from the web list on
// every fourth tick and resets a market's values when the centre clears that market.
// Construction, ticks, groupAt and setRotation: GUI thread. The centre's notices may arrive
// on any thread; web work runs on the controller's own pool, which its destructor waits for.
class BottomControl : public QObject {
    Q_OBJECT
public:
    explicit BottomControl(std::shared_ptr<BottomFeed> feed = nullptr, int tickMs = 3000);
    ~BottomControl() override;

    // Makes group comboIndex + 1 current; its list, empty when there is none.
    QList<StockIndex> groupAt(int comboIndex);
    // rotate false also makes group comboIndex + 1 current when there is one.
    void setRotation(int comboIndex, bool rotate);

    // Centre notices (any thread).
    void onDataRefresh(int cmdType);
    void onLoadingStatus(int level, int code, const QString& text);

    // Tests and diagnostics.
    QMap<int, QList<StockIndex>> groupsCopy() const;
    int currentGroupKey() const { return currentGroup; }
    bool isRotating() const { return rotating; }
    // Until no web work of the controller runs or waits.
    void waitIdle();

signals:
    void dataChanged(QList<StockIndex> list);

public slots:
    void onTimeout();

private:
    struct Built {
        QMap<int, QList<StockIndex>> groups;
        std::map<Market::Quote::InstrumentKey, QStringList> names;
        bool incomplete = false;  // an index the centre did not know yet
    };
    Built build();
    void install(Built built);
    void refreshIndexValues();
    void applyQuote(const Market::Quote::InstrumentKey& key, double last, double reference, int decimals,
                    const QString& localName);
    void startTask(std::function<void()> task);

    std::shared_ptr<BottomFeed> m_feed;
    mutable std::shared_mutex lock;
    QTimer* refreshTimer;
    std::map<Market::Quote::InstrumentKey, QStringList> instrumentNames;
    QMap<int, QList<StockIndex>> groups;
    std::atomic<bool> started{false};
    bool rotating = true;
    int currentGroup = 0;
    int refreshCountdown = 3;
    std::atomic<bool> incomplete{false};
    std::atomic<bool> rebuilding{false};

    // Closed by the destructor before it waits for the pool, so that no notice starts work
    // on a controller that is going away.
    struct Gate {
        std::mutex mutex;
        bool open = true;
    };
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
    QThreadPool m_pool;
    BottomFeed::Subscription m_loginSubscription;
    BottomFeed::Subscription m_refreshSubscription;
};
