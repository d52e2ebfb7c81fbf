#pragma once

#include <SarvikBLL/Export.h>
#include <SarvikBLL/ShowData.h>
#include <SarvikBLL/quotedata/IQuoteDataCenter.h>

#include <QObject>
#include <QVector>

#include <atomic>
#include <memory>
#include <mutex>

class HandOverPacer;

// Feeds one deal list: subscribes a stock's deals at the centre, announces changes of their
// number and builds pages of rows. Lives on the deal list's channel thread; the centre's
// announcements arrive on its producer thread and only store the count and ask the channel's
// thread to announce. Deals come far faster than a list is read: the channel announces at
// most once an announce interval (the first change after a quiet spell at once), always
// ending on the last count.
class SARVIKBLL_API DealDetailChannel : public QObject {
    Q_OBJECT
public:
    explicit DealDetailChannel(DEAL_TYPE type = DEAL_TRANSACTION, QObject* parent = nullptr,
                               IQuoteDataCenter* centre = IQuoteDataCenter::instance());
    ~DealDetailChannel() override;

    // Channel thread.
    void subDealStock(const QString& code, int exchange, DEAL_TYPE type);
    void unsubDealStock();
    void reSubstock();
    void getDealData(int start, int count, bool fullScreen);

    // Channel thread. The shortest time between two announcements; 0 announces every change.
    static constexpr int kDefaultAnnounceIntervalMs = 100;
    void setAnnounceInterval(int milliseconds);

    // Any thread.
    int getTotalNum() const { return totalNum.load(); }
    DEAL_TYPE getType() const { return type.load(); }

signals:
    void dealChanged();
    void dealDatacompleted(const QVector<ShowData>& rows);
    void dealDatacompletedFullScreen(const QVector<ShowData>& rows);

private:
    void onPushData(const IQuoteDataCenter::Key& pushed, int count);
    void onRefreshData(int market);
    IQuoteDataCenter::Key currentKey() const;
    // Any thread: asks the channel's thread for one announcement, unless one is asked already.
    void askAnnounce();
    // Channel thread: announces, or waits for the interval's end unless forced.
    void announce(bool force);

    IQuoteDataCenter* m_centre;
    std::atomic<int> totalNum{0};
    // Written on the channel thread, read by the deal widgets on the GUI thread.
    std::atomic<DEAL_TYPE> type;
    mutable std::mutex m_keyMutex;
    IQuoteDataCenter::Key key;
    // Subscribers this channel holds at the centre (0 or 1): what it removes is what it added.
    int m_held = 0;
    std::atomic<bool> announceAsked{false};
    std::unique_ptr<HandOverPacer> announcements;
    std::vector<boost::signals2::scoped_connection> m_connections;
};
