#pragma once

#include <QtGlobal>

#include <chrono>

// One phase for every pacer of pushes in the terminal: the channels' hand-overs (order book,
// deals, the ticket's book) and the panels' refreshes (time-share, K-line, deal table, book).
// Each pacer still lets the first push after a quiet spell (kQuietIntervals) through at once, but
// a push that must wait waits for a tick of one grid of the steady clock, shared by the whole process, so
// the views fed from one push through different pacers take it in the same tick instead of
// each on the phase of its own first push (up to an interval apart, several frames).
namespace HandOverTick {

// A pacer lets a push through at once only after this many intervals without one: a stream
// slower than the interval (a stock trading ten times a second, a watch list's row once a second)
// still hands over on the grid, in the tick every other view of the stock takes it (the positions
// and the watch list refresh on the grid's ticks only), not at the moment each push came.
constexpr int kQuietIntervals = 20;

// Whether a pacer that last handed over at `lastMs` has been quiet long enough to go at once.
inline bool quietSince(qint64 nowMs, qint64 lastMs, int intervalMs)
{
    return nowMs - lastMs >= static_cast<qint64>(kQuietIntervals) * intervalMs;
}

// Milliseconds of the steady clock, the same for every thread.
inline qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The tick of the interval's grid that follows a hand-over at `lastMs`: the first at least half
// an interval after it. A hand-over made by a timer lands a little after its tick, and the next
// is then the following tick, not the one after that; one made at once (after a quiet spell,
// anywhere between two ticks) is followed by a tick half an interval to an interval and a half
// later, after which the pacer keeps to the grid.
inline qint64 nextTickAfter(qint64 lastMs, int intervalMs)
{
    if (intervalMs <= 0) return lastMs;
    const qint64 earliest = lastMs + (intervalMs + 1) / 2;
    const qint64 rest = earliest % intervalMs;
    return rest == 0 ? earliest : earliest + (intervalMs - rest);
}

// Milliseconds from `nowMs` until the first tick of the grid at or after it: a view refreshed by
// its own timer (not by a push it paces) refreshes there, in the tick the pacers hand over in.
inline int untilNextTick(qint64 nowMs, int intervalMs)
{
    if (intervalMs <= 0) return 0;
    const qint64 rest = nowMs % intervalMs;
    return rest == 0 ? 0 : static_cast<int>(intervalMs - rest);
}

// Milliseconds from `nowMs` until that tick (0 when it has passed).
inline int waitAfter(qint64 nowMs, qint64 lastMs, int intervalMs)
{
    const qint64 wait = nextTickAfter(lastMs, intervalMs) - nowMs;
    return wait > 0 ? static_cast<int>(wait) : 0;
}

} // namespace HandOverTick
