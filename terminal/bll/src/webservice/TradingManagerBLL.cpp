#include <SarvikBLL/TradingManagerBLL.h>

#include <SarvikBLL/AccountService.h>
#include <SarvikBLL/Utility.h>

#include <SarvikCommon/AppEntrustRequestData.h>

#include <QV/Base/Common/Log.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <QElapsedTimer>

#include <thread>
#include <vector>

namespace asio = boost::asio;

// A repeating timer on an event loop and thread of its own: the first tick one unit after
// start, the next ones `interval` units after the previous tick's slots returned.
class TradingManagerBLL::PeriodicTimer {
public:
    explicit PeriodicTimer(std::chrono::milliseconds unit)
        : m_unit(unit), m_guard(asio::make_work_guard(m_loop)), m_timer(m_loop), m_thread([this] { run(); })
    {
    }

    ~PeriodicTimer() { shutdown(); }

    // Stops the loop and joins its thread; the timer does nothing afterwards.
    void shutdown()
    {
        if (!m_thread.joinable())
            return;
        asio::post(m_loop, [this] {
            m_running = false;
            m_timer.cancel();
        });
        m_guard.reset();
        m_loop.stop();
        m_thread.join();
        tick.disconnect_all_slots();
    }

    void start(int seconds)
    {
        asio::post(m_loop, [this, seconds] {
            m_running = true;
            m_interval = seconds == 0 ? 1 : seconds;
            m_timer.cancel();
            arm(1);
        });
    }

    void stop() { m_running = false; }
    bool running() const { return m_running; }

    boost::signals2::signal<void()> tick;

private:
    void run()
    {
        try {
            m_loop.run();
        } catch (const std::exception& e) {
            if (QV::Base::Common::Log::isErrorEnabled(""))
                QV::Base::Common::Log::error("", "TradingManagerBLL", __func__, __LINE__, e.what());
        }
    }

    void arm(int units)
    {
        m_timer.expires_after(m_unit * units);
        m_timer.async_wait([this](const boost::system::error_code& ec) {
            if (ec || !m_running)
                return;
            try {
                tick();
            } catch (const std::exception& e) {
                if (QV::Base::Common::Log::isErrorEnabled(""))
                    QV::Base::Common::Log::error("", "TradingManagerBLL", "tick", __LINE__, e.what());
            }
            if (m_running)
                arm(m_interval);
        });
    }

    std::chrono::milliseconds m_unit;
    asio::io_context m_loop;
    asio::executor_work_guard<asio::io_context::executor_type> m_guard;
    asio::steady_timer m_timer;
    std::atomic<bool> m_running{false};
    int m_interval = 1;
    std::thread m_thread;
};

// Three threads that run the posted jobs.
struct TradingManagerBLL::Pool {
    explicit Pool(std::function<void(int)> handler) : guard(asio::make_work_guard(loop)), handle(std::move(handler))
    {
        for (int i = 0; i < 3; ++i)
            threads.emplace_back([this] { loop.run(); });
    }
    ~Pool()
    {
        guard.reset();
        loop.stop();
        for (std::thread& t : threads)
            t.join();
    }
    void post(int job)
    {
        asio::post(loop, [this, job] {
            try {
                handle(job);
            } catch (const std::exception& e) {
                if (QV::Base::Common::Log::isErrorEnabled(""))
                    QV::Base::Common::Log::error("", "TradingManagerBLL", "pool", __LINE__, e.what());
            }
        });
    }

    asio::io_context loop;
    asio::executor_work_guard<asio::io_context::executor_type> guard;
    std::function<void(int)> handle;
    std::vector<std::thread> threads;
};

TradingManagerBLL::TradingManagerBLL(std::chrono::milliseconds unit, EntrustFetch fetch)
    : m_fetch(std::move(fetch)),
      foundTimer(std::make_unique<PeriodicTimer>(unit)),
      secondTimer(std::make_unique<PeriodicTimer>(unit)),
      entrustTimer(std::make_unique<PeriodicTimer>(unit)),
      fourthTimer(std::make_unique<PeriodicTimer>(unit))
{
    if (!m_fetch) {
        m_fetch = [](EntrustAnswer& answer) {
            AppEntrustRequestData request;
            request.order_type = 1;
            request.type = QStringLiteral("0");
            AccountService::GetEntrustData(request, answer);
        };
    }
    foundTimer->tick.connect([this] { getFound(); });
    entrustTimer->tick.connect([this] { getEntrust(); });
    refreshPool = std::make_unique<Pool>([this](int job) { threarHandle(job); });
}

TradingManagerBLL::~TradingManagerBLL()
{
    // The pool and the timers end before the caches they write go away.
    refreshPool.reset();
    foundTimer->shutdown();
    secondTimer->shutdown();
    entrustTimer->shutdown();
    fourthTimer->shutdown();
}

void TradingManagerBLL::startServer(int seconds)
{
    foundTimer->start(seconds);
    entrustTimer->start(seconds);
    fourthTimer->start(seconds);
}

void TradingManagerBLL::stopServer(bool clear)
{
    foundTimer->stop();
    entrustTimer->stop();
    fourthTimer->stop();
    if (!clear)
        return;
    {
        QMutexLocker lock(&moneyMutex);
        moneyInfo = ReceiveUserMoneyInfo();
    }
    {
        QMutexLocker lock(&entrustMutex);
        entrusts = EntrustAnswer();
    }
    sigFoundChanged();
    sigPositionChanged();
    sigEntrustChanged();
    sigCleared();
}

void TradingManagerBLL::freshServer()
{
    refreshPool->post(0);
    refreshPool->post(1);
    refreshPool->post(2);
}

ResponseListDataTemplate<ReceiveUserMoneyInfo_Assets> TradingManagerBLL::getAccount()
{
    QMutexLocker lock(&moneyMutex);
    return moneyInfo.assets;
}

ResponseListDataTemplate<ReceivePositions_Positions> TradingManagerBLL::getPositions()
{
    QMutexLocker lock(&moneyMutex);
    return moneyInfo.positions;
}

EntrustAnswer TradingManagerBLL::getEntrusts()
{
    QMutexLocker lock(&entrustMutex);
    return entrusts;
}

QPair<qint64, double> TradingManagerBLL::getMaxSalableQuantity(const QString& code, int exchange)
{
    QMutexLocker lock(&moneyMutex);
    for (const ReceivePositions_Positions& p : moneyInfo.positions) {
        if (p.code == code && Utility::webExChangeToInt(p.stock_info.exchange) == exchange)
            return qMakePair(p.stkavl, p.last_price);
    }
    return qMakePair(qint64(0), 0.0);
}

void TradingManagerBLL::getFound() {}

void TradingManagerBLL::getPosition() {}

void TradingManagerBLL::getEntrust()
{
    bool idle = true;
    if (!entrustIdle.compare_exchange_strong(idle, false))
        return;
    QElapsedTimer clock;
    clock.start();
    if (QV::Base::Common::Log::isInfoEnabled(""))
        QV::Base::Common::Log::info("", "TradingManagerBLL", __func__, __LINE__, "start getDepute");
    EntrustAnswer answer;
    m_fetch(answer);
    entrustIdle = true;
    if (QV::Base::Common::Log::isInfoEnabled(""))
        QV::Base::Common::Log::info("", "TradingManagerBLL", __func__, __LINE__,
                                   QV::Base::Common::Log::format("end getDepute : %d ms", static_cast<int>(clock.elapsed())));
    // A failed poll keeps the last good answer.
    if (transportCode(answer) != 0 || answer.header.response_code == -99999) {
        if (QV::Base::Common::Log::isErrorEnabled(""))
            QV::Base::Common::Log::error("", "TradingManagerBLL", __func__, __LINE__, "getDepute timeOut");
        return;
    }
    {
        QMutexLocker lock(&entrustMutex);
        entrusts = answer;
    }
    if (entrustTimer->running())
        sigEntrustChanged();
}

void TradingManagerBLL::threarHandle(int job)
{
    if (job == 1)
        getEntrust();
}
