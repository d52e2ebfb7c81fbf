#include "VdeSequence.h"

namespace QV {
namespace Feeds {

VdeSequence::Result VdeSequence::check(std::int32_t category, std::int32_t seq)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Result r;
    r.expected = seq;
    auto it = m_lines.find(category);
    if (it == m_lines.end()) {
        if (m_lines.size() >= kMaxCategories) {
            r.verdict = Verdict::Uncounted;
            return r;
        }
        it = m_lines.emplace(category, Line()).first;
    }
    Line& line = it->second;
    if (seq == 0) {
        line = Line();
        r.verdict = Verdict::Restart;
        return r;
    }
    if (!line.known) {
        line.known = true;
        line.resync = false;
        line.last = seq;
        r.verdict = Verdict::First;
        return r;
    }
    const std::int64_t due = static_cast<std::int64_t>(line.last) + 1;
    r.expected = due;
    if (seq == due) {
        r.verdict = Verdict::InOrder;
    } else if (seq > due) {
        r.verdict = Verdict::Gap;
    } else if (line.resync) {
        r.verdict = Verdict::Restart;
    } else {
        line.runLength = line.runLength != 0 && static_cast<std::int64_t>(seq) == static_cast<std::int64_t>(line.runLast) + 1
                             ? line.runLength + 1
                             : 1;
        line.runLast = seq;
        if (line.runLength < kRestartRun) {
            r.verdict = Verdict::Repeat;
            return r;
        }
        r.verdict = Verdict::Restart;
    }
    line.resync = false;
    line.last = seq;
    line.runLength = 0;
    return r;
}

void VdeSequence::resync()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& line : m_lines) line.second.resync = true;
}

} // namespace Feeds
} // namespace QV
