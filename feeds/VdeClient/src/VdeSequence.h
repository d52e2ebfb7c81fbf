#pragma once

#include <cstdint>
#include <map>
#include <mutex>

namespace QV {
namespace Feeds {

// Sequence numbers of the level-2 packets, counted per category. A packet one above the
// last is in order; a higher one is a gap (taken, the count moves on); one at or below the
// last is a repeat (dropped). Number 0 starts the category's count over, as does a new
// connection: its first packet per category is taken, and a number below the last counts
// as the server starting over rather than a repeat. So does a run of kRestartRun "repeats"
// in a row, each one above the one before: after a wild number the genuine stream is
// taken again at once rather than at the next connection. Any thread.
class VdeSequence {
public:
    // Categories counted at most; packets of further categories are taken uncounted.
    static constexpr std::size_t kMaxCategories = 64;
    // Old numbers in a row, consecutive among themselves, that count as a new start.
    static constexpr std::int32_t kRestartRun = 4;

    enum class Verdict { First, InOrder, Gap, Repeat, Restart, Uncounted };

    struct Result {
        Verdict verdict = Verdict::First;
        std::int64_t expected = 0; // the number that was due (First, Restart, Uncounted: the packet's)
        bool take() const { return verdict != Verdict::Repeat; }
    };

    Result check(std::int32_t category, std::int32_t seq);
    // A new connection.
    void resync();

private:
    struct Line {
        bool known = false;
        bool resync = false;
        std::int32_t last = 0;
        // The run of old numbers since the last packet taken.
        std::int32_t runLast = 0;
        std::int32_t runLength = 0;
    };

    std::mutex m_mutex;
    std::map<std::int32_t, Line> m_lines;
};

} // namespace Feeds
} // namespace QV
