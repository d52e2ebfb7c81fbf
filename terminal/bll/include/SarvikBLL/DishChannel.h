#pragma once

#include <SarvikBLL/DishDispData.h>
#include <SarvikBLL/DishreInfo.h>
#include <SarvikBLL/Export.h>
#include <SarvikBLL/StockRelateInfo.h>
#include <SarvikBLL/quotedata/IQuoteDataCenter.h>

#include <SarvikCommon/StockProfile.h>

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class DishBookFormatter;
class HandOverPacer;
class ReceiveNomalHeader;
class ReceiveTradeCalendar;
template <typename Header, typename Body> class ResponseJsonTemplate;

// The web requests of the order-book channel; the defaults are the stock service's.
struct SARVIKBLL_API DishWebCalls {
    std::function<void(const QString& code, const QString& webExchange, StockRelateInfo* relate)> status;
    std::function<void(const QString& code, const QString& webExchange,
                       ResponseJsonTemplate<ReceiveNomalHeader, ReceiveTradeCalendar>& answer)>
        calendar;
    std::function<void(StockProfile* profile, const QString& code, const QString& webExchange)> profile;

    static DishWebCalls stockService();
};

// Feeds one order-book panel: price line, ten-level book, summary, calendar items, the
// related instrument's line and the stock's web status. Lives on its own thread; every
// state member is read and written there only: the centre's pushes, raised on its producer
// thread, are queued to it as copies. The channel holds at most one snapshot and one
// ten-level subscriber, for the key it bound, and removes exactly those. Snapshots and books
// come far faster than anyone reads a panel: the channel takes them at most once a push
// interval (the first after a quiet spell at once). Only what a later push overwrites whole is
// dropped: the latest book, the latest related snapshot, and the latest snapshot of each trading
// phase, taken in the order they came, so a session's state (the last phase, the after-hours
// price and time) survives a regular-hours snapshot that followed it within the interval.
class SARVIKBLL_API DishChannel : public QObject {
    Q_OBJECT
public:
    explicit DishChannel(IQuoteDataCenter* centre = IQuoteDataCenter::instance(),
                         DishWebCalls web = DishWebCalls::stockService());
    ~DishChannel() override;

    // Channel thread.
    void slotRelate(const QString& code, int exchange, bool flag);
    void Bind(const Market::Quote::InstrumentKey& key, const Market::QuoteDef::QuoteInstrumentInfo* info);
    void cancelBind(const Market::Quote::InstrumentKey& key);
    void slotProfile(bool show);
    // Hands the marker back through sigMarker, behind everything queued before it (pushes
    // held for the interval are handled first).
    void passMarker(quint64 marker);
    // Channel thread. The shortest time between two hand-overs of pushes; 0 takes every push.
    static constexpr int kDefaultPushIntervalMs = 100;
    void setPushInterval(int milliseconds);

    // Any thread. A closing panel stops the channel: web requests still queued for it are
    // dropped, so its thread ends after the one in flight instead of sending them all.
    void stop() { m_stopped.store(true); }
    bool stopped() const { return m_stopped.load(); }

    // The ten-level book of a snapshot (any thread; pure).
    static DishBookData formatBook(const TickInner& tick, const Market::Quote::InstrumentKey& key, int recordPrecision);
    // The calendar items of an answer (pure): caption and line per event.
    static void calendarItems(const ResponseJsonTemplate<ReceiveNomalHeader, ReceiveTradeCalendar>& answer, int exchange,
                              QList<QPair<QString, QString>>& items);

signals:
    void sigtickDatasnap(const ExtQuote& quote);
    void sigResend(const DishDispData& data);
    void sigSnapChed(const DishDispData& data);
    void sigResnapChed(const DishDispData& data);
    void sigbs10Ched(double regularPrice, const DishDispData& data);
    void sigStockRelate(const Market::QuoteDef::QuoteInstrumentInfo& info, const StockRelateInfo& relate, bool flag,
                        const QList<QPair<QString, QString>>& calendar);
    void sigDishRel(const DishreInfo& line);
    void sigSupport(int supportOption, int isOption, const QString& code);
    void sigLastPrice(double price);
    void sigMarker(quint64 marker);

private:
    void tickDatasnap(const ExtQuote& quote);
    void tickData10(const ExtQuote& quote);
    // Centre's thread: keeps the latest push of its kind and asks the channel's thread once.
    enum class PushSlot { Snapshot, RelatedSnapshot, Book };
    void holdPush(PushSlot slot, const ExtQuote& quote);
    // Channel thread: hands the held pushes on, or waits for the interval's end unless forced.
    void drainPushes(bool force);
    void loadData(const ExtQuote& quote);
    void onCloseQuote(const Market::QuoteDef::CloseQuote& close);
    void onPriceChanged(const Market::Quote::InstrumentKey& key);
    void onDataRefresh(int market);
    void slotReloadBasicData();
    void getTime(const TickInner& tick, QString& text, int phase, int& tradingPhase);
    void getCalendar(const QString& code, const QString& webExchange, int exchange, QList<QPair<QString, QString>>& items);
    void unbind();
    // Summary rows.
    void setSummaryList(const TickInner& tick, QList<SummaryItem>& rows, int p, Market::Quote::InstrumentKey key, double base);
    void commonData(const TickInner& tick, QList<SummaryItem>& rows, int p, double base);
    void setStockSummary(const TickInner& tick, QList<SummaryItem>& rows, int p, Market::Quote::InstrumentKey key, double base);
    void setIndexSummary(const TickInner& tick, QList<SummaryItem>& rows, int p, Market::Quote::InstrumentKey key, double base);
    void setBullBearSummary(const TickInner& tick, QList<SummaryItem>& rows, int p, double base);
    void setBuySellSummary(const TickInner& tick, QList<SummaryItem>& rows, int p, double base);
    void setOptionSummary(const TickInner& tick, QList<SummaryItem>& rows, int p, double base);

    IQuoteDataCenter* m_centre;
    DishWebCalls m_web;
    Market::QuoteDef::QuoteInstrumentInfo info;
    Market::Quote::InstrumentKey key;
    Market::Quote::InstrumentKey relateKey;
    // Copies of the two keys for the centre's thread, which drops other instruments' pushes.
    void notePushKeys();
    std::mutex pushKeysLock;
    Market::Quote::InstrumentKey pushKey;
    Market::Quote::InstrumentKey pushRelateKey;
    // Under pushKeysLock: the latest push of each kind not yet handed on (snapshots: the latest
    // of each phase, oldest first), and whether the channel's thread was already asked to take
    // them.
    std::unique_ptr<ExtQuote> heldPushes[3];
    std::vector<ExtQuote> heldSnapshots;
    bool drainAsked = false;
    // Channel thread.
    std::unique_ptr<HandOverPacer> drains;
    StockRelateInfo relate;
    StockProfile profile;
    QString unitText;
    int volumeUnit = 1;
    int lastPhase = 0;
    QString afterHoursTime;
    double regularPrice = 1.0;
    double afterHoursPrice = 0;
    double currentPrice = 0;
    bool profileShown = false;
    bool profileLoaded = false;
    bool m_bound = false;  // holds a snapshot and a ten-level subscriber for `key`
    std::unique_ptr<DishBookFormatter> m_books; // the last book's texts, reused for unchanged levels
    std::vector<boost::signals2::scoped_connection> m_connections;
    std::atomic<bool> m_stopped{false};
};
