#include "NumberText.h"

#include <cmath>
#include <cstdint>

namespace NumberText {

namespace {

constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr std::uint64_t kIntScale[] = {1ull,
                                       10ull,
                                       100ull,
                                       1000ull,
                                       10000ull,
                                       100000ull,
                                       1000000ull,
                                       10000000ull,
                                       100000000ull,
                                       1000000000ull,
                                       10000000000ull,
                                       100000000000ull,
                                       1000000000000ull,
                                       10000000000000ull,
                                       100000000000000ull,
                                       1000000000000000ull};

int unsignedDigits(std::uint64_t v, char* out)
{
    char tmp[24];
    int n = 0;
    do {
        tmp[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (int i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
    return n;
}

} // namespace

int fixed(double v, int decimals, char* out)
{
    if (decimals < 0 || decimals > 15 || !(std::fabs(v) < 9e15)) return -1;
    const bool negative = std::signbit(v);
    const double x = std::fabs(v);
    const double scale = kScale[decimals];
    // x·scale = hi + lo exactly; hi − floor(hi) is exact, and so is its difference from one
    // half where that matters, so the sign of (fraction − ½) + lo is the exact rounding
    // decision on the binary value, ties going up.
    const double hi = x * scale;
    if (!(hi < 9007199254740992.0)) return -1;
    const double lo = std::fma(x, scale, -hi);
    const double whole = std::floor(hi);
    const double aboveHalf = (hi - whole) - 0.5;
    const std::uint64_t n = std::uint64_t(whole) + (aboveHalf + lo >= 0 ? 1 : 0);
    if (negative && n == 0) return -1; // "-0.00" or "0.00": left to the general path
    int len = 0;
    if (negative) out[len++] = '-';
    len += unsignedDigits(n / kIntScale[decimals], out + len);
    if (decimals > 0) {
        out[len++] = '.';
        std::uint64_t frac = n % kIntScale[decimals];
        for (int i = decimals - 1; i >= 0; --i) {
            out[len + i] = char('0' + frac % 10);
            frac /= 10;
        }
        len += decimals;
    }
    return len;
}

int integer(qint64 v, char* out)
{
    if (v >= 0) return unsignedDigits(std::uint64_t(v), out);
    out[0] = '-';
    // The magnitude of the most negative value does not fit a signed type.
    return 1 + unsignedDigits(std::uint64_t(0) - std::uint64_t(v), out + 1);
}

QString fixedString(double v, int decimals)
{
    char buf[kBufferSize];
    const int n = fixed(v, decimals, buf);
    return n < 0 ? QString::number(v, 'f', decimals) : QString::fromLatin1(buf, n);
}

QString integerString(qint64 v)
{
    char buf[kBufferSize];
    return QString::fromLatin1(buf, integer(v, buf));
}

} // namespace NumberText
