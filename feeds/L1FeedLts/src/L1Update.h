#pragma once

// One converted exchange record, before it meets its cache entry: the values it carries,
// which of them are stored before and after the unchanged-volume gate, and the rules that
// decide whether the entry is handed on. Both API flavours apply it to their own entries.

#include "CodeTable.h"
#include "HubProtocol.h"

#include <QV/Base/Common/Utils.h>

#include <cstdint>
#include <cstring>

namespace QV {
namespace Feeds {
namespace L1 {

enum class Market { SSE, SZSE };

enum L1Field : int {
    fOpen,
    fHigh,
    fLow,
    fLast,
    fClose,
    fPreClose,
    fTurnover,
    fSettlement,
    fPreSettlement,
    fOpenInterest,
    fPreIOPV,
    fIOPV,
    fUpper,
    fLower,
    fBidPrice1,
    fBidVolume1 = fBidPrice1 + 5,
    fAskPrice1 = fBidVolume1 + 5,
    fAskVolume1 = fAskPrice1 + 5,
    fFieldCount = fAskVolume1 + 5,
};

// How the traded volume is taken: not carried, stored as it is, or through the gate that
// drops an unchanged volume inside the auction window (optionally only a positive one).
enum class VolumeRule { None, Store, Gate, GatePositive };
// Where the milliseconds of the time come from.
enum class Millis { None, Line, Stamp };

struct L1Update {
    Market market = Market::SSE;
    char code[32] = {};
    std::size_t codeLength = 0;
    bool hasDay = false;
    char day[9] = {}; // yyyymmdd text
    bool hasTime = false;
    char time[9] = {}; // HH:MM:SS text
    std::int32_t hhmmss = 0;
    Millis millisKind = Millis::None;
    std::int32_t millis = 0;
    std::uint64_t beforeGate = 0;
    std::uint64_t afterGate = 0;
    double value[fFieldCount] = {};
    VolumeRule volumeRule = VolumeRule::None;
    double volume = 0;
    bool window = false;
    bool indexRule = false;
    bool hasPhase = false;
    char phase = 0;
    // Where the sink keeps the instrument's entry, if the converter keeps a place for it.
    EntrySlot* slot = nullptr;

    void reset(Market m)
    {
        market = m;
        slot = nullptr;
        beforeGate = afterGate = 0;
        volumeRule = VolumeRule::None;
        indexRule = false;
        hasPhase = false;
    }
    // The code's bytes, then NULs to the end of `code`.
    void setCode(const char* p, std::size_t n)
    {
        if (n > sizeof code - 1) n = sizeof code - 1;
        std::memset(code, 0, sizeof code);
        std::memcpy(code, p, n);
        codeLength = n;
    }
    // Into an entry's code field: a code that fits goes with the NULs after it in one fixed
    // copy (as copyText would leave it), a longer one is cut as copyText cuts it.
    template <std::size_t N>
    void copyCodeTo(char (&field)[N]) const
    {
        static_assert(N <= sizeof code, "codes fit the update");
        if (codeLength < N) std::memcpy(field, code, N);
        else copyText(field, N, code, codeLength);
    }
    // Stored before the gate while no volume rule is set yet, after it otherwise.
    void set(int field, double v)
    {
        value[field] = v;
        (volumeRule == VolumeRule::None ? beforeGate : afterGate) |= (std::uint64_t(1) << field);
    }
    void setVolume(VolumeRule rule, double v)
    {
        volumeRule = rule;
        volume = v;
    }
};

// Applies an update to an entry through Traits (the entry's field access) and tells whether
// the entry is to be handed to the callback.
template <typename Traits, typename Entry>
bool applyUpdate(Entry& e, const L1Update& u)
{
    using QV::Base::Common::Utils;
    Traits::key(e, u);
    if (u.hasDay) Traits::day(e, u);
    if (u.hasTime) Traits::time(e, u);
    for (std::uint64_t bits = u.beforeGate; bits; bits &= bits - 1) Traits::set(e, __builtin_ctzll(bits), u.value[__builtin_ctzll(bits)]);
    if (u.volumeRule != VolumeRule::None) {
        const double incoming = Traits::normalVolume(u.volume);
        if (u.volumeRule != VolumeRule::Store && u.window && Utils::equals(incoming, Traits::volume(e)) &&
            (u.volumeRule == VolumeRule::Gate || Utils::greater(incoming, 0.0)))
            return false;
        Traits::setVolume(e, u.volume);
    }
    for (std::uint64_t bits = u.afterGate; bits; bits &= bits - 1) Traits::set(e, __builtin_ctzll(bits), u.value[__builtin_ctzll(bits)]);
    if (u.hasPhase) Traits::phase(e, u.phase);
    if (u.indexRule) return !Utils::lessOrEqual(Traits::volume(e), 0.0);
    return true;
}

} // namespace L1
} // namespace Feeds
} // namespace QV
