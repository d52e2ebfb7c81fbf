// Number formatting, price rules, colours, dates and option measures of Utility.

#include <SarvikBLL/Utility.h>

#include <SarvikBLL/IStockDataCenter.h>
#include <SarvikBLL/Palette.h>

#include "NumberText.h"

#include <QV/Base/Common/Utils.h>
#include <SharedGlobals/LTranslater.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <limits>
#include <QV/Base/Common/WallClock.h>

using QV::Base::Common::Utils;

const double Utility::B1 = 0.31938153;
const double Utility::B2 = -0.356563782;
const double Utility::B3 = 1.781477937;
const double Utility::B4 = -1.821255978;
const double Utility::B5 = 1.330274429;
const double Utility::P = 0.2316419;
const double Utility::PI = 3.141592653589793;
std::atomic<bool> Utility::isredUp{true};

namespace {

bool isZero(double v)
{
    return Utils::equals(v, 0.0);
}

QString fixed(double v, int decimals)
{
    return NumberText::fixedString(v, decimals);
}

// Appends `text` at out + at; the new length.
int put(char* out, int at, const char* text)
{
    while (*text) out[at++] = *text++;
    return at;
}

// The volume part of a book level's text, as valumeToString writes it, into a buffer of
// NumberText::kBufferSize; -1 when a value needs the general path.
int volumeText(Market::Quote::Exchange exchange, qint64 v, char* out)
{
    auto whole = [out](qint64 x) { return x == 0 ? put(out, 0, "--") : NumberText::integer(x, out); };
    auto scaled = [out](qint64 x, qint64 unit, const char* suffix) {
        const int n = x % unit == 0 ? NumberText::integer(x / unit, out) : NumberText::fixed(x / double(unit), 1, out);
        return n < 0 ? -1 : put(out, n, suffix);
    };
    if (exchange <= Market::Quote::SZSE) return whole(v / 100);
    if (v < 0) return whole(v);
    if (v >= 1000000) return scaled(v, 1000000, "M");
    if (v >= 1000) return scaled(v, 1000, "K");
    return whole(v);
}

bool english()
{
    return LTranslater::lg == LTranslater::English;
}

long long powerOfTen(int n)
{
    long long f = 1;
    for (int i = 0; i < n && i < 18; ++i) f *= 10;
    return f;
}

// Truncation of a double to a 64-bit integer without the undefined cast of an out-of-range value.
long long truncated(double v)
{
    if (!(v == v)) return 0;
    if (v >= 9.2e18) return std::numeric_limits<long long>::max();
    if (v <= -9.2e18) return std::numeric_limits<long long>::min();
    return static_cast<long long>(v);
}

bool instrumentTypeIsFive(const Market::Quote::InstrumentKey& key)
{
    int type = 0;
    IStockDataCenter* centre = IStockDataCenter::instance();
    return centre && centre->instrumentType(key, type) && type == 5;
}

} // namespace

// --- Precision and price rules --------------------------------------------------------------

int Utility::getPrecision(const Market::Quote::InstrumentKey& key, bool& typeFive, double price)
{
    if (key.exchange == Market::Quote::HKEX) return 3;
    if (key.exchange == Market::Quote::SSE || key.exchange == Market::Quote::SZSE) {
        if (instrumentTypeIsFive(key)) {
            typeFive = true;
            return 3;
        }
        return 2;
    }
    return std::fabs(price) < 1 ? 4 : 3;
}

int Utility::getEntrustPrec(const Market::Quote::InstrumentKey& key, double price)
{
    if (key.exchange == Market::Quote::HKEX) return 3;
    if (key.exchange == Market::Quote::SSE || key.exchange == Market::Quote::SZSE) return instrumentTypeIsFive(key) ? 3 : 2;
    return std::fabs(price) < 1 ? 3 : 2;
}

QString Utility::priceToStringByExhchange(double price, int exchange)
{
    int n = 2;
    if (exchange == Market::Quote::HKEX)
        n = 3;
    else if (exchange >= Market::Quote::NASDAQ && exchange <= Market::Quote::FX && price < 1)
        n = 4;
    return fixed(price, n);
}

double Utility::priceSingleStep(double p)
{
    if (p < 0) return 0;
    if (p < 0.25) return 0.001;
    if (p < 0.5) return 0.005;
    if (p < 10) return 0.01;
    if (p < 20) return 0.02;
    if (p < 100) return 0.05;
    if (p < 200) return 0.1;
    if (p < 500) return 0.2;
    if (p < 1000) return 0.5;
    if (p < 2000) return 1;
    if (p < 5000) return 2;
    if (p < 9995) return 5;
    return 0;
}

int Utility::hkPircePrecision(double price)
{
    if (price < 0.5) return 3;
    if (price < 100) return 2;
    if (price < 1000) return 1;
    return 0;
}

double Utility::usaPriceSingleStep(double price)
{
    return price < 1 ? 0.0001 : 0.01;
}

int Utility::usaPircePrecision(double price)
{
    return price <= 1 ? 4 : 2;
}

int Utility::doublePriceToInt(double price, int decimals)
{
    const long long v = truncated(price * static_cast<double>(powerOfTen(decimals)) + 0.5);
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

double Utility::intPriceToDouble(int price, int decimals)
{
    return price / static_cast<double>(powerOfTen(decimals));
}

// --- Number texts ------------------------------------------------------------------------------

QString Utility::doubleToQString(double value, int decimals)
{
    return isZero(value) ? QStringLiteral("--") : fixed(value, decimals);
}

QString Utility::doubleToQString(double a, double b, int decimals)
{
    return isZero(b) ? QStringLiteral("--") : doubleToQString(a / b, decimals);
}

QString Utility::doubleToString(double value, int decimals)
{
    return fixed(value, decimals);
}

QString Utility::doubleToStringNoRound(double value, int decimals)
{
    // Cut the decimal text rather than scale the binary value: 1.23 is 1.2299999... in binary,
    // and scaling then flooring would lose a digit. Six guard digits absorb that error.
    if (decimals < 0) decimals = 0;
    QString text = fixed(value, decimals + 6);
    const int point = text.indexOf(QLatin1Char('.'));
    if (point >= 0) text.truncate(decimals == 0 ? point : point + 1 + decimals);
    if (text.startsWith(QLatin1Char('-'))) {
        bool allZero = true;
        for (int i = 1; i < text.size() && allZero; ++i) allZero = text.at(i) == QLatin1Char('0') || text.at(i) == QLatin1Char('.');
        if (allZero) text.remove(0, 1);
    }
    return text;
}

QString Utility::doubleToPercentage(double value, int decimals, const QString& suffix)
{
    if (isZero(value)) return QStringLiteral("--");
    if (truncated(value * 10000) == 0) value = std::fabs(value);
    QString text = fixed(value * 100, decimals);
    if (!suffix.isEmpty()) text += suffix;
    return text;
}

QString Utility::doubleToPercentage(double a, double b, int decimals, const QString& suffix)
{
    return isZero(b) ? QStringLiteral("--") : doubleToPercentage(a / b, decimals, suffix);
}

QString Utility::shortenByPrecision(double x, int decimals)
{
    if (isZero(x)) return QStringLiteral("--");
    if (english()) {
        // To an English reader B is a billion: 86.00亿 reads 8.60B, not 86.00B.
        if (x / 1000000000 >= 1) return fixed(x / 1000000000, decimals) + QStringLiteral("B");
        if (x / 1000000 >= 1) return fixed(x / 1000000, decimals) + QStringLiteral("M");
        if (x / 1000 >= 1) return fixed(x / 1000, decimals) + QStringLiteral("K");
        return fixed(x, decimals);
    }
    if (x / 100000000 >= 1) return fixed(x / 100000000, decimals) + QString::fromUtf8("\xe4\xba\xbf");
    if (x / 10000 >= 1) return fixed(x / 10000, decimals) + QString::fromUtf8("\xe4\xb8\x87");
    return fixed(x, decimals);
}

QString Utility::getPlussign(double value)
{
    return value > 0 ? QStringLiteral("+") : QString();
}

void Utility::excludeSym(QString& text, int decimals)
{
    if (decimals < 2 || decimals > 4) return;
    const QString zeros = QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
    if (text == QLatin1Char('+') + zeros)
        text.remove(QLatin1Char('+'));
    else if (text == QLatin1Char('-') + zeros)
        text.remove(QLatin1Char('-'));
}

QString Utility::getUdValue(double change, int decimals)
{
    QString text = getPlussign(change) + doubleToString(change, decimals);
    excludeSym(text, decimals);
    return text;
}

QString Utility::getUdRate(double change, double reference)
{
    if (isZero(reference)) return QStringLiteral("--");
    QString rate = doubleToString(change * 100 / reference, 2);
    if (rate == QLatin1String("0.00") || rate == QLatin1String("-0.00")) return QStringLiteral("0.00%");
    return getPlussign(change) + rate + QStringLiteral("%");
}

QString Utility::getTextByPrecision(bool invalid, double value, int decimals, bool shorten, const QString& unit)
{
    if (invalid) return QStringLiteral("--");
    QString text = shorten ? shortenByPrecision(value, decimals) : doubleToQString(value, decimals);
    if (text != QLatin1String("--")) {
        excludeSym(text, decimals);
        text += unit;
    }
    return text;
}

QString Utility::getTextPrecision(bool invalid, bool percent, double value, int decimals)
{
    if (invalid) return QStringLiteral("--");
    QString text = doubleToQString(value, decimals);
    if (text == QLatin1String("--")) return text;
    if (value > 0) text.prepend(QLatin1Char('+'));
    excludeSym(text, decimals);
    if (percent) text += QLatin1Char('%');
    return text;
}

// --- Volumes and amounts ------------------------------------------------------------------------

QString Utility::getVolUnit(qint64 volume, int divisor)
{
    if (volume == 0 || divisor == 0) return QStringLiteral("--");
    return NumberText::integerString(volume / divisor);
}

QString Utility::getVolUnitZero(qint64 volume, int divisor)
{
    if (divisor == 0) return QStringLiteral("--");
    return NumberText::integerString(volume / divisor);
}

QString Utility::valumeToString(Market::Quote::Exchange exchange, qint64 v)
{
    if (exchange < 1 || exchange > 21) return QString();
    if (v == 0) return QStringLiteral("0");
    if (exchange <= Market::Quote::SZSE) return v % 100 > 0 ? fixed(v / 100.0, 2) : QString::number(v / 100);
    if (exchange == Market::Quote::HKEX) {
        if (v < 1000) return QString::number(v);
        if (v % 1000 == 0) return QString::number(v / 1000) + QStringLiteral("K");
        return fixed(v / 1000.0, 1) + QStringLiteral("K");
    }
    return QString::number(v);
}

QString Utility::valumeToString(Market::Quote::Exchange exchange, qint64 v, int count, bool withCount)
{
    if (exchange < 1 || exchange > 21) return QString();
    // Written into one buffer and made a text once: an order book formats 20 of these per push.
    char buf[NumberText::kBufferSize + 32];
    int n = volumeText(exchange, v, buf);
    if (n < 0) return QString(); // not reached: the scaled values are small and positive
    // A venue that sends no order counts (the US markets, options) leaves them 0: the level
    // then shows its volume alone, not "( 0)" beside it.
    if (!withCount || count <= 0) return QString::fromLatin1(buf, n);
    // "text (count)", the count right-aligned in 4 places.
    char digits[NumberText::kBufferSize];
    const int d = NumberText::integer(count, digits);
    n = put(buf, n, " (");
    for (int i = d; i < 4; ++i) buf[n++] = ' ';
    for (int i = 0; i < d; ++i) buf[n++] = digits[i];
    buf[n++] = ')';
    return QString::fromLatin1(buf, n);
}

QString Utility::marketToString(qint64 v)
{
    struct Unit {
        qint64 size;
        const char* name;
    };
    // Thousands, millions and billions in English; 万 and 亿 in Chinese.
    static const Unit englishUnits[] = {{1000000000, "B"}, {1000000, "M"}, {1000, "K"}};
    static const Unit chineseUnits[] = {{100000000, "\xe4\xba\xbf"}, {10000, "\xe4\xb8\x87"}};
    const Unit* begin = english() ? englishUnits : chineseUnits;
    const Unit* end = english() ? englishUnits + 3 : chineseUnits + 2;
    for (const Unit* u = begin; u != end; ++u) {
        if (v < u->size) continue;
        const QString name = QString::fromUtf8(u->name);
        if (v % u->size == 0) return QString::number(v / u->size) + name;
        return fixed(static_cast<double>(v) / u->size, 2) + name;
    }
    return fixed(static_cast<double>(v), 2);
}

// --- Colours and comparisons ----------------------------------------------------------------------

int Utility::PriceToColor(double price, double reference, int decimals)
{
    const double f = static_cast<double>(powerOfTen(decimals));
    const long long d = truncated(price * f + 0.5) - truncated(reference * f + 0.5);
    if (d == 0) return 0;
    const bool up = d > 0;
    return up == isredUp.load() ? 1 : 2;
}

const QColor* Utility::getQcolor(int code)
{
    switch (code) {
    case GRAY: return &ColorGray;
    case RED: return &ColorRed;
    case GREEN: return &ColorGreen;
    case PURPLE: return &ColorPurple;
    case YELLOW: return &ColorYellow;
    default: return &ColorWhite;
    }
}

const QColor* Utility::getQcolor(COLOR code)
{
    return getQcolor(static_cast<int>(code));
}

void Utility::setRedisUp(bool redUp)
{
    isredUp.store(redUp);
}

bool Utility::getRedisUp()
{
    return isredUp.load();
}

bool Utility::isEqualnumber(double a, double b)
{
    return Utils::equals(a, b);
}

bool Utility::lessNumber(double a, double b)
{
    return Utils::less(a, b);
}

// --- Dates and times -------------------------------------------------------------------------------

namespace {

// HHMMSSmmm with every field in range. QDateTime turns an invalid time of a valid date into
// midnight, so the time is checked before it is combined.
bool isTimeOfDay(int time)
{
    return time >= 0 && time / 10000000 <= 23 && time / 100000 % 100 <= 59 && time / 1000 % 100 <= 59;
}

QDate dateOf(int date)
{
    return date == 0 ? QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs()).date() : QDate(date / 10000, date / 100 % 100, date % 100);
}

} // namespace

QDateTime Utility::IntToQDateTime(int date, int time)
{
    if (!isTimeOfDay(time)) return QDateTime();
    return QDateTime(dateOf(date), QTime(time / 10000000, time / 100000 % 100, 0));
}

QDateTime Utility::IntToQDateTimeSecond(int date, int time)
{
    if (!isTimeOfDay(time)) return QDateTime();
    return QDateTime(dateOf(date), QTime(time / 10000000, time / 100000 % 100, time / 1000 % 100));
}

QString Utility::IntToTimeText(int date, int time, bool withSeconds)
{
    if (!isTimeOfDay(time)) return QString();
    if (date != 0 && !QDate::isValid(date / 10000, date / 100 % 100, date % 100)) return QString();
    const int fields[3] = {time / 10000000, time / 100000 % 100, time / 1000 % 100};
    const int count = withSeconds ? 3 : 2;
    QChar text[8];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0) text[n++] = QLatin1Char(':');
        text[n++] = QLatin1Char(char('0' + fields[i] / 10));
        text[n++] = QLatin1Char(char('0' + fields[i] % 10));
    }
    return QString(text, n);
}

QDateTime Utility::DateToQDateTime(const QDate& date, int time)
{
    if (!isTimeOfDay(time)) return QDateTime();
    return QDateTime(date, QTime(time / 10000000, time / 100000 % 100, time / 1000 % 100));
}

// --- Stock ratios ----------------------------------------------------------------------------------

double Utility::calcPERatios(double price, double earnings)
{
    return earnings != 0 ? price / earnings : 0;
}

double Utility::calcCurrMarket(double price, qint64 shares)
{
    return static_cast<double>(shares) * price;
}

double Utility::calcIValue(double a, double b, double c)
{
    return c != 0 ? (a - b) / c : 0;
}

double Utility::calcDistanceRecoverPrice(double a, double b)
{
    return std::fabs(a - b);
}

// --- Warrants ----------------------------------------------------------------------------------------

namespace {
bool isCall(int kind)
{
    return kind == 1 || kind == 3;
}
} // namespace

QString Utility::getBreakEventPrice(double K, double P, double R, int kind)
{
    if (isZero(R)) return QStringLiteral("--");
    return fixed(isCall(kind) ? K + P * R : K - P * R, 2);
}

QString Utility::getPremium(double K, double P, double R, double S, int kind)
{
    if (isZero(S) || isZero(R)) return QStringLiteral("--");
    const double premium = isCall(kind) ? ((P * R + K - S) / S) * 100 : ((S - (K - P * R)) / S) * 100;
    return fixed(premium, 2) + QStringLiteral("%");
}

QString Utility::getEffectiveGearing(double S, double P, double R)
{
    // The divisor is the warrant price times its ratio: a zero price has no gearing either.
    if (isZero(S) || isZero(P * R)) return QStringLiteral("--");
    return fixed(S / (P * R), 2);
}

QString Utility::getImpliedVolatility(double S, double K, double P, double R, double T, int kind)
{
    return fixed(impliedVolatility(isCall(kind), S, K, 0, T, P, R) * 100, 2);
}

QString Utility::getLeverageRatio(double S, double K, double P, double R, double T, int kind)
{
    if (isZero(P * R) || !(S > 0) || !(K > 0) || !(T > 0)) return QStringLiteral("--");
    const double v = impliedVolatility(isCall(kind), S, K, 0, T, P, R);
    if (!(v > 0)) return QStringLiteral("--");
    return fixed(getEffectiveLeverageRatio(isCall(kind), S, K, 0, T, v, P, R), 2);
}

double Utility::impliedVolatility(bool call, double S, double K, double r, double T, double price, double ratio)
{
    // Newton's method from 0.5; a value that falls below 0, a flat or broken slope, or no
    // settling within the bound gives 0 (shown as 0.00).
    constexpr int maxIterations = 100;
    if (!(S > 0) || !(K > 0) || !(T > 0)) return 0;
    const double target = price * ratio;
    double s = 0.5;
    for (int i = 0; i < maxIterations; ++i) {
        const double value = calculate(call, S, K, r, T, s);
        const double vega = getVega(call, S, K, r, T, s);
        if (!(vega > 0) || !std::isfinite(value)) return 0;
        const double next = s - (value - target) / vega;
        if (next < 0) return 0;
        const double change = std::fabs((next - s) / s);
        if (!(change == change)) return 0;
        if (change < 0.001) return next;
        s = next;
    }
    return 0;
}

double Utility::calculate(bool call, double S, double K, double r, double T, double s)
{
    const double d1 = dl(S, K, r, T, s);
    const double d2 = dL(S, K, r, T, s);
    if (call) return S * cumulativeDistribution(d1) - K * std::exp(-r * T) * cumulativeDistribution(d2);
    return K * std::exp(-r * T) * cumulativeDistribution(-d2) - S * cumulativeDistribution(-d1);
}

double Utility::getDelta(bool call, double S, double K, double r, double T, double s)
{
    const double n1 = cumulativeDistribution(dl(S, K, r, T, s));
    return call ? n1 : n1 - 1;
}

double Utility::getVega(bool, double S, double K, double r, double T, double s)
{
    return standardNormalDistribution(dl(S, K, r, T, s)) * S * std::sqrt(T);
}

double Utility::getEffectiveLeverageRatio(bool call, double S, double K, double r, double T, double s, double price, double ratio)
{
    return S / (price * ratio) * getDelta(call, S, K, r, T, s);
}

double Utility::dl(double S, double K, double r, double T, double s)
{
    return ((s * s / 2 + r) * T + std::log(S / K)) / (std::sqrt(T) * s);
}

double Utility::dL(double S, double K, double r, double T, double s)
{
    return dl(S, K, r, T, s) - std::sqrt(T) * s;
}

double Utility::standardNormalDistribution(double x)
{
    return std::exp(-x * x / 2) / std::sqrt(2 * PI);
}

double Utility::cumulativeDistribution(double x)
{
    return cumulativeDistribution(x, standardNormalDistribution(x));
}

double Utility::cumulativeDistribution(double x, double density)
{
    const double t = 1 / (1 + P * std::fabs(x));
    const double y = 1 - density * (B1 * t + B2 * t * t + B3 * std::pow(t, 3) + B4 * std::pow(t, 4) + B5 * std::pow(t, 5));
    return x >= 0 ? y : 1 - y;
}

// --- Bytes, digests, layout ---------------------------------------------------------------------------

unsigned char* Utility::varint_encode_uint32(uint32_t value, unsigned char* out)
{
    while (value >= 0x80) {
        *out++ = static_cast<unsigned char>(value | 0x80);
        value >>= 7;
    }
    *out++ = static_cast<unsigned char>(value);
    return out;
}

const unsigned char* Utility::varint_decode_uint32(const unsigned char* in, const unsigned char* end, uint32_t* value)
{
    uint32_t result = 0;
    const unsigned char* p = in;
    for (int i = 0; i < 5; ++i) {
        if (p >= end) return nullptr;
        const unsigned char b = *p++;
        result |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
        if (!(b & 0x80)) {
            *value = result;
            return p;
        }
    }
    // A 64-bit value cut to 32 bits: skip its remaining bytes.
    for (int i = 0; i < 5; ++i) {
        if (p >= end) return nullptr;
        if (!(*p++ & 0x80)) {
            *value = result;
            return p;
        }
    }
    return nullptr;
}

QString Utility::getMd5(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

QList<QString> Utility::getQstringData(int width, int pixelSize, const QString& text)
{
    QFont font;
    font.setPixelSize(pixelSize > 0 ? pixelSize : 1);
    const QFontMetrics metrics(font);
    QList<QString> lines;
    QString line;
    if (english()) {
        QString word;
        QStringList words;
        for (QChar c : text) {
            if (c.isSpace()) {
                words << word;
                word.clear();
            } else {
                word += c;
            }
        }
        words << word;
        for (const QString& w : words) {
            const QString candidate = line + w + QLatin1Char(' ');
            if (metrics.horizontalAdvance(candidate) <= width) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty()) lines << line;
            line = w + QLatin1Char(' ');
            // A word wider than the line stands on a line of its own.
            if (metrics.horizontalAdvance(line) > width) {
                lines << line;
                line.clear();
            }
        }
    } else {
        int sum = 0;
        for (QChar c : text) {
            const int w = metrics.horizontalAdvance(c);
            if (sum + w >= width && !line.isEmpty()) {
                lines << line;
                line.clear();
                sum = 0;
            }
            line += c;
            sum += w;
            // A character as wide as the line stands alone.
            if (sum >= width) {
                lines << line;
                line.clear();
                sum = 0;
            }
        }
    }
    if (!line.isEmpty()) lines << line;
    return lines;
}
