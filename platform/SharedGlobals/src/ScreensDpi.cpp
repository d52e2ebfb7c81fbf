#include <SharedGlobals/ScreensDpi.h>

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
// Scale steps offered by the terminal's display settings.
constexpr double kRates[] = {1.0, 1.25, 1.5, 1.75, 2.0};
constexpr int kFontSizes[] = {12, 14, 16, 18, 20};
constexpr int kCount = static_cast<int>(std::size(kRates));

int clampIndex(int index)
{
    return std::clamp(index, 0, kCount - 1);
}
} // namespace

ScreensDpi& ScreensDpi::getInstance()
{
    static ScreensDpi instance;
    return instance;
}

int ScreensDpi::getCurrentIndex() const { return m_index; }
void ScreensDpi::setCurrentIndex(int index)
{
    m_previousIndex = m_index;
    m_index = clampIndex(index);
}
int ScreensDpi::getFontsize() const { return getFontsize(m_index); }
int ScreensDpi::getFontsize(int index) const { return kFontSizes[clampIndex(index)]; }
double ScreensDpi::getRealRate() const { return getRealRate(m_index); }
double ScreensDpi::getRealRate(int index) const { return kRates[clampIndex(index)]; }
double ScreensDpi::getNewRate() const { return getRealRate(m_index); }
double ScreensDpi::getScaleRatio() const { return getRealRate(m_index) / getRealRate(m_previousIndex); }

int ScreensDpi::indexForDpi(double logicalDpi)
{
    if (!(logicalDpi > 0)) return 0;
    const double rate = logicalDpi / 96.0;
    int best = 0;
    for (int i = 1; i < kCount; ++i)
        if (std::abs(kRates[i] - rate) < std::abs(kRates[best] - rate)) best = i;
    return best;
}

void ScreensDpi::init()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    setCurrentIndex(indexForDpi(screen->logicalDotsPerInch()));
    m_screen = QGuiApplication::screens().indexOf(screen);
}
