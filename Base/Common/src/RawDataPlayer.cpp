#include <QV/Base/Common/RawDataPlayer.h>

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/RawDataFormat.h>
#include <QV/Base/Common/UTC.h>

#include "RawDataFileReader.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/date_time/gregorian/gregorian.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace QV {
namespace Base {
namespace Common {

namespace {
const int64_t kLongestPacedGap = 101000000; // 101 s
const int64_t kLongestWait = 86400000000LL;  // keeps extreme slow-down factors within the timer's range
} // namespace

// Everything the strand's handlers touch; they hold it by shared_ptr, so none of them can
// outlive it. Apart from the flags, its members are touched on the strand only.
class RawDataPlayer::State : public std::enable_shared_from_this<RawDataPlayer::State> {
public:
    State(StrandPtr strand, const std::string& path, const std::string& firstDate, const std::string& lastDate);

    int start();
    int stop();
    void destroy();
    void setSpeed(int speed) { m_speed = speed; }
    void setFileDelays(int startMs, int nextFileMs)
    {
        m_startDelay = std::chrono::milliseconds(std::max(0, startMs));
        m_nextFileDelay = std::chrono::milliseconds(std::max(0, nextFileMs));
    }

    RawDataSignal signal;

private:
    enum class Phase { NextFile, Pacing };

    void arm(unsigned generation, std::chrono::microseconds delay, Phase phase);
    void onTimer(unsigned generation, const boost::system::error_code& error);
    void onPlayerNextFile(unsigned generation);
    void playRecords(unsigned generation);
    void emitRecord();
    bool nextDate();

    StrandPtr m_strand;
    boost::asio::steady_timer m_timer;
    std::string m_folder;
    std::string m_baseName;
    std::string m_firstDate;
    std::string m_lastDate;
    std::chrono::milliseconds m_startDelay{1000};
    std::chrono::milliseconds m_nextFileDelay{100};

    std::atomic<bool> m_started{false};
    std::atomic<int> m_speed{0};
    // Raised by every start: handlers of an earlier run leave the current one alone.
    std::atomic<unsigned> m_generation{0};

    RawDataFileReader m_reader;
    std::string m_fileName;
    int m_index = 0;
    std::string m_currentDate;
    int m_failedOpens = 0;
    int64_t m_lastPaced = 0;
    Phase m_phase = Phase::NextFile;
    bool m_pending = false; // m_record waits for its time
    RawDataRecord m_record;

    // The destructor waits out an emission running on another thread, so that no slot runs
    // once it has returned.
    std::mutex m_emitMutex;
    std::atomic<std::thread::id> m_emittingThread{};
    bool m_destroyed = false;
};

RawDataPlayer::State::State(StrandPtr strand, const std::string& path, const std::string& firstDate,
                            const std::string& lastDate)
    : m_strand(std::move(strand))
    , m_timer(m_strand->context())
    , m_firstDate(firstDate)
    , m_lastDate(lastDate)
{
    RawDataFormat::splitPath(path, m_folder, m_baseName);
    if (m_firstDate.empty()) m_firstDate = UTC().toBeiJing1().substr(0, 8);
    if (m_lastDate < m_firstDate) m_lastDate = m_firstDate;
    m_currentDate = m_firstDate;
}

int RawDataPlayer::State::start()
{
    if (m_started) return 0;
    m_started = true;
    const unsigned generation = ++m_generation;
    auto self = shared_from_this();
    const auto delay = m_startDelay;
    boost::asio::post(*m_strand, [self, generation, delay]() {
        try {
            self->arm(generation, delay, Phase::NextFile);
        } catch (const std::exception& e) {
            QV_LOG_ERROR("", "RawDataPlayer start failed : %s", e.what());
        }
    });
    return 0;
}

int RawDataPlayer::State::stop()
{
    if (!m_started) return 0;
    m_started = false;
    // The timer and the file belong to the strand; the handler closes the file when it sees
    // the cleared flag.
    auto self = shared_from_this();
    boost::asio::post(*m_strand, [self]() {
        boost::system::error_code ignored;
        self->m_timer.cancel(ignored);
    });
    return 0;
}

void RawDataPlayer::State::destroy()
{
    if (m_emittingThread.load() == std::this_thread::get_id()) {
        m_destroyed = true; // called from a slot: this thread holds the emission lock
        return;
    }
    std::lock_guard<std::mutex> lock(m_emitMutex);
    m_destroyed = true;
}

void RawDataPlayer::State::arm(unsigned generation, std::chrono::microseconds delay, Phase phase)
{
    m_phase = phase;
    m_timer.expires_after(delay);
    auto self = shared_from_this();
    m_timer.async_wait(boost::asio::bind_executor(*m_strand, [self, generation](const boost::system::error_code& e) {
        self->onTimer(generation, e);
    }));
}

void RawDataPlayer::State::onTimer(unsigned generation, const boost::system::error_code& error)
{
    try {
        if (generation != m_generation) return;
        if (m_phase == Phase::Pacing && m_pending) {
            // The record in progress is emitted even when stop cut its wait short.
            m_pending = false;
            emitRecord();
            if (!error && m_started) {
                playRecords(generation);
                return;
            }
            m_reader.close();
            return;
        }
        if (error || !m_started) {
            m_reader.close();
            return;
        }
        onPlayerNextFile(generation);
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "RawDataPlayer failed playing %s : %s", m_fileName.c_str(), e.what());
    } catch (...) {
        QV_LOG_ERROR("", "RawDataPlayer failed playing %s", m_fileName.c_str());
    }
}

bool RawDataPlayer::State::nextDate()
{
    try {
        const boost::gregorian::date day = boost::gregorian::from_undelimited_string(m_currentDate);
        m_currentDate = boost::gregorian::to_iso_string(day + boost::gregorian::days(1));
        return true;
    } catch (const std::exception&) {
        QV_LOG_WARN("", "RawDataPlayer invalid date %s !", m_currentDate.c_str());
        return false;
    }
}

void RawDataPlayer::State::onPlayerNextFile(unsigned generation)
{
    m_reader.close();
    m_pending = false;
    if (m_failedOpens > 15) {
        if (m_currentDate >= m_lastDate || !nextDate()) return; // playback is over
        m_index = 0;
        m_failedOpens = 0;
    }
    m_fileName = m_folder + RawDataFormat::fileName(m_currentDate, m_baseName, m_index);
    ++m_index;
    if (!m_reader.open(m_fileName)) {
        ++m_failedOpens;
        QV_LOG_WARN("", "RawDataPlayer open file failed %s !", m_fileName.c_str());
        arm(generation, m_nextFileDelay, Phase::NextFile);
        return;
    }
    QV_LOG_INFO("", "RawDataPlayer will reading file %s !", m_fileName.c_str());
    playRecords(generation);
}

void RawDataPlayer::State::playRecords(unsigned generation)
{
    for (;;) {
        RawDataRecord record;
        const RawDataFormat::Status status = m_reader.next(record);
        if (status == RawDataFormat::RECORD_END) break;
        if (status != RawDataFormat::RECORD_OK) {
            // Damaged heads, lying lengths and impossible times end this file, not playback.
            QV_LOG_WARN("", "RawDataPlayer read file invalid format %s !", m_fileName.c_str());
            break;
        }
        m_record = record;
        int64_t wait = 0;
        if (m_lastPaced == 0) {
            m_lastPaced = record.time;
        } else if (record.time > m_lastPaced) {
            wait = RawDataPlayer::pacingDelay(record.time - m_lastPaced, m_speed);
            m_lastPaced = record.time;
        }
        if (wait > 0) {
            m_pending = true;
            arm(generation, std::chrono::microseconds(wait), Phase::Pacing);
            return;
        }
        emitRecord();
        if (!m_started) {
            m_reader.close();
            return;
        }
    }
    m_reader.close();
    if (m_started) arm(generation, m_nextFileDelay, Phase::NextFile);
}

void RawDataPlayer::State::emitRecord()
{
    std::lock_guard<std::mutex> lock(m_emitMutex);
    if (m_destroyed) return;
    m_emittingThread = std::this_thread::get_id();
    try {
        signal(m_record.data, static_cast<int>(m_record.size), std::string(m_record.timeText, RawDataFormat::TIME_TEXT_SIZE));
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "RawDataPlayer slot failed on %s : %s", m_fileName.c_str(), e.what());
    } catch (...) {
        QV_LOG_ERROR("", "RawDataPlayer slot failed on %s", m_fileName.c_str());
    }
    m_emittingThread = std::thread::id();
}

RawDataPlayer::RawDataSignal& RawDataPlayer::signalOf(State& state)
{
    return state.signal;
}

RawDataPlayer::RawDataPlayer(StrandPtr strand, const std::string& path, const std::string& firstDate,
                             const std::string& lastDate)
    : m_state(std::make_shared<State>(std::move(strand), path, firstDate, lastDate))
    , sigRawData(signalOf(*m_state))
{
}

RawDataPlayer::~RawDataPlayer()
{
    try {
        m_state->stop();
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "RawDataPlayer stop failed : %s", e.what());
    }
    m_state->destroy();
}

void RawDataPlayer::setSpeed(int speed)
{
    m_state->setSpeed(speed);
}

int RawDataPlayer::start()
{
    try {
        return m_state->start();
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "RawDataPlayer start failed : %s", e.what());
        return 0;
    }
}

int RawDataPlayer::stop()
{
    try {
        return m_state->stop();
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "RawDataPlayer stop failed : %s", e.what());
        return 0;
    }
}

void RawDataPlayer::setFileDelays(int startMilliseconds, int nextFileMilliseconds)
{
    m_state->setFileDelays(startMilliseconds, nextFileMilliseconds);
}

int64_t RawDataPlayer::pacingDelay(int64_t gapMicroseconds, int speed)
{
    if (gapMicroseconds <= 0 || gapMicroseconds >= kLongestPacedGap) return 0;
    int64_t wait = gapMicroseconds;
    if (speed > 0) {
        wait = gapMicroseconds / (static_cast<int64_t>(speed) + 1);
    } else if (speed < 0) {
        wait = gapMicroseconds * (1 - static_cast<int64_t>(speed));
    }
    return std::min(wait, kLongestWait);
}

} // namespace Common
} // namespace Base
} // namespace QV
