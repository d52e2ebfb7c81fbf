#pragma once

#include <SarvikBLL/MentStock.h>
#include <SarvikBLL/communication/QuoteDef.h>
#include <SarvikCommon/HandlerGate.h>

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QVector>

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class StockDataCenter;

using MentRows = QMap<QString, QPair<int, MentStock>>;
using MentChanges = QList<QPair<int, MentStock>>;
Q_DECLARE_METATYPE(MentRows)
Q_DECLARE_METATYPE(MentChanges)

// Keeps the visible constituents of the panel live and fetches server-sorted windows. Lives
// on the panel's worker thread; its row map is read and written there only, and the panel
// sees it through the atomic row count.
class MentStockChannel : public QObject {
    Q_OBJECT
public:
    // The blocking web call of a sorted window: six values in, the codes in server order out
    // (empty on failure).
    using SortCall = std::function<QStringList(const QVector<QString>& values)>;

    // Any thread; `centre` may be null (no pushes, no subscriptions).
    explicit MentStockChannel(StockDataCenter* centre, SortCall sort = SortCall());
    ~MentStockChannel() override;

    // Any thread: whether the channel holds rows.
    bool holdsRows() const { return rowCount.load() > 0; }
    // Any thread. A closing panel stops the channel: sorts still queued are not sent.
    void stop() { stopped.store(true); }

    // Channel thread.
    void slotStartSub(const MentRows& rows);
    void subMentStock();
    // `ticket` comes back with the answer so that the panel can drop a superseded one.
    void slotSort(const QVector<QString>& values, quint64 ticket);
    void slotIndexMent(const std::vector<Market::QuoteDef::NewSmallBasic>& push);
    void clearRows();
    // Cancels the constituent subscription when the channel holds rows. Queued behind the
    // subscribe it ends, so a subscribe still on its way is never left live.
    void endSubscription();

    // Producer thread of the centre's push: only hands a copy over.
    void receiveIndexMent(std::vector<Market::QuoteDef::NewSmallBasic>& push);

    static QStringList stockServiceSort(const QVector<QString>& values);

signals:
    void sigUpdate(const MentChanges& changes);
    void sigRtnsort(int start, const QStringList& codes, quint64 ticket);

private:
    StockDataCenter* centre = nullptr;
    SortCall sort;
    MentRows rows;
    std::atomic<int> rowCount{0};
    std::atomic<bool> stopped{false};
    // The centre's push passes it; the destructor closes it before the channel goes.
    std::shared_ptr<HandlerGate> gate = std::make_shared<HandlerGate>();
    boost::signals2::scoped_connection pushes;
};
