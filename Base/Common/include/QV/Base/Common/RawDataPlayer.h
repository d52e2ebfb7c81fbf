#pragma once

#include <QV/Base/Common/Export.h>

#include <boost/asio/io_context_strand.hpp>
#include <boost/asio/io_service.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace QV {
namespace Base {
namespace Common {

// Replays the ".qvdat" files a RawDataSaver wrote for a range of Beijing dates, with the
// recorded pacing. For each date it plays the plain file, then ".1", ".2" ... until 16 opens
// of that date have failed. All file work, waits and emissions run on the strand the host
// passes in and runs; waits are timer waits, so the strand's thread stays free meanwhile and
// stop ends a wait at once.
class QV_COMMON_API RawDataPlayer {
public:
    typedef boost::shared_ptr<boost::asio::io_service::strand> StrandPtr;
    // Message bytes (valid during the emission only; the byte after them is the record's line
    // feed), their count, and the record's 22-character time text "yyyymmdd,hhmmss.uuuuuu".
    typedef boost::signals2::signal<void(char*, int, std::string)> RawDataSignal;

private:
    class State;
    std::shared_ptr<State> m_state;

public:
    // Emitted on the strand for every record. Slots may call stop, and may destroy the player.
    RawDataSignal& sigRawData;

    // path: "<folder>/<name>" as given to the recorder. Dates are yyyymmdd; an empty first
    // date is today's Beijing date, a last date before the first (or empty) is the first.
    RawDataPlayer(StrandPtr strand, const std::string& path, const std::string& firstDate,
                  const std::string& lastDate);
    // Calls stop. When it returns no slot runs any more, unless it was called from a slot.
    ~RawDataPlayer();
    RawDataPlayer(const RawDataPlayer&) = delete;
    RawDataPlayer& operator=(const RawDataPlayer&) = delete;

    // 0 plays at the recorded pace, s > 0 s+1 times as fast, -s s+1 times as slowly. Any
    // thread; the next wait uses it.
    void setSpeed(int speed);
    // Always 0. The first file is tried after the start delay. A start after stop goes on with
    // the file after the one that was playing. The controlling thread.
    int start();
    // Always 0. A record whose wait has begun is emitted at once; nothing after it. The
    // controlling thread.
    int stop();

    // Delay before the first file after start (default 1000 ms) and between files (default
    // 100 ms). The controlling thread, before start.
    void setFileDelays(int startMilliseconds, int nextFileMilliseconds);

    // The wait before a record that comes `gapMicroseconds` after the last paced one: the gap
    // scaled by the speed; none for gaps of 101 s or more (a break in trading).
    static int64_t pacingDelay(int64_t gapMicroseconds, int speed);

private:
    static RawDataSignal& signalOf(State& state);
};

} // namespace Common
} // namespace Base
} // namespace QV
