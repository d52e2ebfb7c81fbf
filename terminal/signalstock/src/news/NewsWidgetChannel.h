#pragma once

#include "UsOptionWidget.h"

#include <SarvikBLL/ExtQuote.h>
#include <SarvikBLL/MarketTypes.h>
#include <SarvikBLL/RTdata.h>
#include <SarvikCommon/OptionMarket.h>

#include <boost/signals2/connection.hpp>

#include <QDate>
#include <QList>
#include <QMap>
#include <QObject>
#include <QReadWriteLock>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class StockDataCenter;

// The data side of the warrant and option panels of the lower tab area. It lives on the
// area's worker thread; every operation below runs there (queued from the GUI thread) unless
// it says otherwise. The market data centre's quote pushes reach it on the quote client's
// thread, where it only copies the quotes it shows and hands them to its own thread: the quote
// thread never waits here, and nothing here blocks it for the underlying's price.
class NewsWidgetChannel : public QObject {
    Q_OBJECT
public:
    using OptionFetch = std::function<void(const QString& underlying, const QString& expiry,
                                           QList<OptionMarket>& calls, QList<OptionMarket>& puts)>;
    using Today = std::function<QDate()>;

    // Any thread. The centre outlives the channel; the defaults are the web services and the
    // system's date.
    explicit NewsWidgetChannel(StockDataCenter* centre = nullptr, OptionFetch fetch = {}, Today today = {});
    ~NewsWidgetChannel() override;

    void requestRelated(bool k1, bool k2, bool k3, bool k4, const QString& code);
    void checkRelated(bool k1, bool k2, bool k3, bool k4);
    void subRelatedMarket(const std::vector<Market::Quote::InstrumentKey>& keys, const QMap<QString, RTdata>& rows);
    void unsubRelatedMarket(bool isClear);
    // The option panel's rows on view; subscribed in order with the other subscription calls,
    // so a cancellation of the warrant rows queued before cannot end it.
    void subOptionMarket(const std::vector<Market::Quote::InstrumentKey>& keys);
    void unsubOptionMarket();
    void getOptionData(const QString& underlying, const QString& expiry);

    // Any thread (the lower tab area sets it from the GUI thread on every tab change).
    void setActiveKind(int kind);
    int activeKind() const;

    // The quote client's thread: copies the shown instruments' quotes and queues them.
    void onSnapshotList(std::vector<ExtQuote>& quotes);
    void onSnapshot(const ExtQuote& quote);

    // Ends what this channel still subscribes and stops taking pushes; the owner calls it once
    // the worker thread has stopped (also done by the destructor).
    void shutdown();

    // Quotes waiting for the channel's thread (tests, benchmarks).
    int pendingCount() const;
    // Processes the waiting quotes at once (the worker thread, or a test without one).
    void processPending();

    // The warrant figures of one pushed quote written into a row: price texts, flash,
    // break-even, premium, gearing and effective leverage against the underlying's price
    // (0 when unknown, which leaves the figures that need it "--").
    // False, and the row unchanged, for a quote whose price is no number.
    static bool applyWarrantQuote(RTdata& row, const TickInner& tick, double underlying, const QDate& today);
    static void applyWarrantFigures(RTdata& row, double underlying, const QDate& today);
    // The common price texts of a warrant or option row; false for a quote that is no number.
    static bool applyPriceTexts(RTdata& row, const TickInner& tick);

signals:
    // The related rows of the underlying `code` they were looked up for.
    void sigReturnData(const QList<RTdata>& rows, bool notFound, const QString& code);
    void sigRtnMarket(const QList<RTdata>& rows);
    void sigAppData(const QList<OptionMarket>& calls, const QList<OptionMarket>& puts);
    void sigRtnOption(const QList<RTdata>& rows);
    // The chain with the request it answers, so the panel can drop an answer to an older one.
    void sigOptionAnswer(const QString& underlying, const QString& expiry, const QList<OptionMarket>& calls,
                         const QList<OptionMarket>& puts);

private:
    void takeQuote(const ExtQuote& quote, int kind);
    void applyWarrants(const std::vector<ExtQuote>& quotes);
    void applyOptions(const std::vector<ExtQuote>& quotes);
    double readUnderlyingPrice();
    void rebuildWarrantFilter();  // under the write lock

    StockDataCenter* m_centre;
    OptionFetch m_fetch;
    Today m_today;

    mutable QReadWriteLock m_lock;
    QMap<QString, RTdata> m_warrantRows;
    QMap<QString, RTdata> m_optionRows;
    // The codes the pushing thread takes, looked up without building a text per quote: the
    // warrant rows with the underlying, and the option contracts subscribed or shown.
    std::set<std::string, std::less<>> m_warrantFilter;
    std::set<std::string, std::less<>> m_optionFilter;
    QString m_underlying;
    double m_underlyingPrice = 0;
    int m_activeKind = 0;

    QString m_optionCode;
    QString m_optionExpiry;
    bool m_optionAsked = false;
    bool m_subscribed = false;
    // The snapshot list this channel subscribed last: it cancels that list only, never one
    // another page put in its place.
    std::vector<Market::Quote::InstrumentKey> m_subscribedKeys;

    // Quotes copied on the quote thread, waiting for this channel's thread; one queued call
    // at a time carries them over.
    mutable std::mutex m_pendingMutex;
    std::vector<ExtQuote> m_pending;
    std::vector<ExtQuote> m_spare;  // the channel thread's
    bool m_posted = false;

    // The push slots run under the gate; shutdown closes it before the connections go, so a
    // push already on its way cannot reach a channel being destroyed.
    struct Gate {
        std::mutex mutex;
        bool closed = false;
    };
    std::shared_ptr<Gate> m_gate;
    boost::signals2::scoped_connection m_listConnection;
    boost::signals2::scoped_connection m_quoteConnection;
};
