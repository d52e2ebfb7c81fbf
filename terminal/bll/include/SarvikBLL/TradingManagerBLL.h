#pragma once

#include <SarvikBLL/Export.h>

#include <SarvikCommon/AppEntrustResponseData.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceivePositions_Positions.h>
#include <SarvikCommon/ReceiveUserMoneyInfo.h>
#include <SarvikCommon/ReceiveUserMoneyInfo_Assets.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCommon/TransportCode.h>

#include <boost/signals2/signal.hpp>

#include <QMutex>
#include <QPair>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

using EntrustAnswer = ResponseJsonTemplate<ReceiveNomalHeader, AppEntrustResponseData>;

// Polls today's orders of the logged-in trade account and keeps the last good answer.
// Four timers on threads of their own and a pool of three threads; the getters, start, stop
// and fresh may be called from any thread. Slots of sigEntrustChanged run on the refreshing
// thread; those of stopServer(true) on the caller's.
class SARVIKBLL_API TradingManagerBLL {
public:
    // The order request; the account service's today's orders unless a test replaces it.
    using EntrustFetch = std::function<void(EntrustAnswer&)>;

    // unit is the length of one "second" of the timer cycle (tests shorten it).
    explicit TradingManagerBLL(std::chrono::milliseconds unit = std::chrono::seconds(1), EntrustFetch fetch = {});
    ~TradingManagerBLL();
    TradingManagerBLL(const TradingManagerBLL&) = delete;
    TradingManagerBLL& operator=(const TradingManagerBLL&) = delete;

    boost::signals2::signal<void()> sigFoundChanged;
    boost::signals2::signal<void()> sigPositionChanged;
    boost::signals2::signal<void()> sigEntrustChanged;
    boost::signals2::signal<void()> sigCleared;

    void startServer(int seconds);
    void stopServer(bool clear);
    void freshServer();

    ResponseListDataTemplate<ReceiveUserMoneyInfo_Assets> getAccount();
    ResponseListDataTemplate<ReceivePositions_Positions> getPositions();
    EntrustAnswer getEntrusts();
    QPair<qint64, double> getMaxSalableQuantity(const QString& code, int exchange);

private:
    class PeriodicTimer;
    struct Pool;

    void getFound();
    void getPosition();
    void getEntrust();
    void threarHandle(int job);

    EntrustFetch m_fetch;
    std::unique_ptr<PeriodicTimer> foundTimer;
    std::unique_ptr<PeriodicTimer> secondTimer;
    std::unique_ptr<PeriodicTimer> entrustTimer;
    std::unique_ptr<PeriodicTimer> fourthTimer;
    QMutex moneyMutex;
    ReceiveUserMoneyInfo moneyInfo;
    QMutex entrustMutex;
    EntrustAnswer entrusts;
    std::atomic<bool> entrustIdle{true};
    std::unique_ptr<Pool> refreshPool;
};
