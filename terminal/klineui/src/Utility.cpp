#include <KLineViewKit/Utility.h>

#include <SharedGlobals/LTranslater.h>

#include <algorithm>

namespace {

double divisor(int grade)
{
    switch (grade) {
    case 1: return 1e4;
    case 2: return 1e8;
    case 3: return 1e12;
    default: return 1.0;
    }
}

} // namespace

int Utility::getRMBGrade(double value)
{
    if (value / 1e12 > 1) return 3;
    if (value / 1e8 > 1) return 2;
    if (value / 1e4 > 1) return 1;
    return 0;
}

void Utility::getRMBDispaly(double value, int grade, int decimals, QString& out)
{
    out = QString::number(value / divisor(grade), 'f', qBound(0, decimals, 17));
    // A value that rounds to zero reads 0, whichever side of zero it lay on.
    const auto zeroDigit = [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('.'); };
    if (out.size() > 1 && out.startsWith(QLatin1Char('-')) && std::all_of(out.cbegin() + 1, out.cend(), zeroDigit))
        out.remove(0, 1);
}

QString Utility::getRMBDispaly(double value, int grade, int decimals)
{
    QString out;
    getRMBDispaly(value, grade, decimals, out);
    return out;
}

void Utility::getDisplayGrad(double value, int grade, int decimals, QString& out)
{
    if (grade >= 1 && grade <= 3)
        out = unitName(grade);
    else
        getRMBDispaly(value, grade, decimals, out);
}

QString Utility::unitName(int grade)
{
    switch (grade) {
    case 1: return LTranslater::getTranstext(399);
    case 2: return LTranslater::getTranstext(63);
    case 3: return LTranslater::getTranstext(62);
    default: return QString();
    }
}
