#include <SarvikBLL/StockKLineChannel.h>

#include <SarvikBLL/CKLineSendData.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/NewsCache.h>
#include <SarvikBLL/SignalWorker.h>
#include <SarvikBLL/TargetCompute.h>
#include <SarvikBLL/TargetSeriesCache.h>
#include <SarvikBLL/Utility.h>

#include <SharedGlobals/LTranslater.h>

#include "TargetSeriesParts.h"


#include <algorithm>
#include <cstring>

namespace {
constexpr int kInitialLoadCap = 500;

using TargetParts::sameBits;

// Everything a bar's chart entry and tooltip are made of.
bool sameShownBar(const KlineInner& a, const KlineInner& b)
{
    return sameBits(a.open, b.open) && sameBits(a.high, b.high) && sameBits(a.low, b.low) &&
           sameBits(a.close, b.close) && sameBits(a.preClose, b.preClose) && sameBits(a.volume, b.volume) &&
           sameBits(a.amount, b.amount) && a.rateText == b.rateText;
}
}  // namespace

StockKLineChannel::StockKLineChannel(QObject* parent, IQuoteDataCenter* centre)
    : QObject(parent), m_centre(centre), m_worker(new SignalWorker<void(const void*, unsigned), 6>()),
      m_targets(std::make_unique<TargetSeriesCache>())
{
    if (m_centre)
        m_klineConnection = m_centre->sigKLineChanged.connect(
            [this](const IQuoteDataCenter::Key& key, int count) { onStockKlineChange(key, count); });
    m_worker->connect([this](const void* buffer, unsigned size) { threarHandle(buffer, size); });
    m_worker->start();
}

StockKLineChannel::~StockKLineChannel()
{
    m_klineConnection.disconnect();
    // Loads still running may take subscriptions: let them end before giving back.
    m_worker.reset();
    std::lock_guard<std::mutex> lock(m_mutex);
    releaseHeldLocked();
}

int StockKLineChannel::heldSubscriptions() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const auto& h : m_held) n += h.second;
    return n;
}

void StockKLineChannel::releaseHeldLocked()
{
    if (!m_centre) return;
    for (auto& h : m_held)
        for (; h.second > 0; --h.second) m_centre->unsubKLine(h.first);
    m_held.clear();
}

void StockKLineChannel::getStockChanged(KLineSendData request)
{
    if (request.code.isEmpty()) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    releaseHeldLocked();
    m_request = request;
    if (request.exchange == Market::Quote::SSE || request.exchange == Market::Quote::SZSE) {
        m_volumeUnit = LTranslater::getTranstext(385);
        m_volumeDivisor = 100;
    } else {
        m_volumeUnit.clear();
        m_volumeDivisor = 1;
    }
    const CKLineSendData flat = CKLineSendData::fromRequest(request, true);
    std::unique_ptr<char[]> buffer(new char[sizeof flat]);
    std::memcpy(buffer.get(), &flat, sizeof flat);
    m_worker->postBuffer(std::move(buffer), sizeof flat);
}

void StockKLineChannel::getDyLoadData(KLineSendData request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_loadIdle) return;
    m_loadIdle = false;
    const CKLineSendData flat = CKLineSendData::fromRequest(request, false);
    std::unique_ptr<char[]> buffer(new char[sizeof flat]);
    std::memcpy(buffer.get(), &flat, sizeof flat);
    m_worker->postBuffer(std::move(buffer), sizeof flat);
    m_loadIdle = true;
}

void StockKLineChannel::threarHandle(const void* buffer, unsigned size)
{
    if (size < sizeof(CKLineSendData) || !m_centre) return;
    CKLineSendData flat;
    std::memcpy(&flat, buffer, sizeof flat);
    KLineSendData request = flat.toRequest();
    QList<QDateTime> times;
    if (flat.stockChanged == 0) {
        m_centre->dyUpdateTime(request, times);
        emit sendDyLoadDataComplate(request, times);
        return;
    }
    request.count = std::min(request.count, kInitialLoadCap);
    const IQuoteDataCenter::Key key = Utility::convertKey(request.code, request.exchange);
    Market::QuoteDef::QuoteInstrumentInfo info;
    // Without an instrument the centre loads and subscribes nothing.
    const bool known = m_centre->getInstrumentInfo(request.code, request.exchange, info);
    m_centre->getKLineListTime(request, times, known);
    if (known) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const IQuoteDataCenter::Key current = Utility::convertKey(m_request.code, m_request.exchange);
        if (!m_request.code.isEmpty() && current == key)
            ++m_held[key];
        else
            m_centre->unsubKLine(key);  // the page has moved on: give it back
    }
    emit sendStockChangedComplate(request, times);
}

void StockKLineChannel::onStockKlineChange(const IQuoteDataCenter::Key& key, int count)
{
    {
        std::lock_guard<std::mutex> lock(m_dyMutex);
        const auto pending = m_dyPending.try_emplace(key, count);
        if (!pending.second) {
            pending.first->second = std::max(pending.first->second, count);
            return;
        }
    }
    KLineSendData pushed;
    pushed.code = QString::fromUtf8(key.code, int(strnlen(key.code, sizeof key.code)));
    pushed.exchange = key.exchange;
    emit sendDataCenterDy(pushed, count);
}

int StockKLineChannel::takeDataCenterDy(const KLineSendData& pushed, int count)
{
    std::lock_guard<std::mutex> lock(m_dyMutex);
    const auto pending = m_dyPending.find(Utility::convertKey(pushed.code, pushed.exchange));
    if (pending == m_dyPending.end()) return count;
    count = std::max(count, pending->second);
    m_dyPending.erase(pending);
    return count;
}

void StockKLineChannel::getRpcDyTimeChanged(const KLineSendData& request, int count, QList<QDateTime>& times)
{
    if (m_centre && count > 0) m_centre->getDyKLineTime(request, count, times);
}

void StockKLineChannel::stockKLineTypeChanged(KLineSendDataType type)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_klineType = type;
}

void StockKLineChannel::unSubKLineData()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    releaseHeldLocked();
    m_request.code.clear();
}

void StockKLineChannel::getCurrentMap(const KLineSendData& request, QMap<QDateTime, KLineData>& out)
{
    if (!m_centre) return;
    std::vector<KlineInner> bars;
    m_centre->getKLine1(request, bars);
    Market::QuoteDef::QuoteInstrumentInfo info;
    if (!m_centre->getInstrumentInfo(request.code, request.exchange, info)) return;
    QString unit;
    int divisor = 1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        unit = m_volumeUnit;
        divisor = m_volumeDivisor;
    }
    const int decimals = info.precision();
    std::lock_guard<std::mutex> lock(m_targetMutex);
    // The tooltips are most of a window's cost: a bar shown before keeps its own while it is
    // unchanged, so a window change or a pushed bar builds only the new ones.
    const ShownSource source{request.code, request.exchange, request.type, request.stockRight,
                             decimals,     unit,             divisor,      LTranslater::getTranstext(105)};
    if (!(source == m_shownSource)) {
        m_shownBars.clear();
        m_shownSource = source;
    }
    // A bar's change and its change rate stand against one base, the close of the bar before
    // it (the first bar of a series against its own previous close); the window's first bar
    // finds its predecessor in the whole series.
    float base = bars.empty() ? 0.0f : bars.front().preClose;
    if (!bars.empty()) {
        const std::uint64_t revision = m_centre->getKLineRevision(request);
        TargetSeriesCache::Source whole;
        whole.code = request.code;
        whole.exchange = request.exchange;
        whole.type = request.type;
        whole.stockRight = request.stockRight;
        if (revision == 0 || revision != m_targetRevision || !(whole == m_targetSource)) {
            m_centre->getKLineTarget(request, m_targetBars);
            m_targetRevision = revision;
            m_targetSource = whole;
        }
        const QDateTime first = bars.front().time;
        auto at = std::lower_bound(m_targetBars.begin(), m_targetBars.end(), first,
                                   [](const KlineInner& b, const QDateTime& t) { return b.time < t; });
        if (at != m_targetBars.begin() && at != m_targetBars.end() && at->time == first) base = std::prev(at)->close;
    }
    for (const KlineInner& shown : bars) {
        KlineInner bar = shown;
        bar.preClose = base;
        // The series' rate was worked out against the bar before as it stood then; a bar
        // before that changed since (a live bar opened before its predecessor's last figures
        // came) would leave the rate on another base than the change.
        if (base != 0.0f)
            bar.rateText = QStringLiteral("%1%").arg(static_cast<double>((bar.close / base - 1.0f) * 100.0f), 0, 'f', 2);
        base = shown.close;
        auto held = m_shownBars.find(bar.time);
        if (held == m_shownBars.end() || !sameShownBar(held->second.first, bar)) {
            KLineData data;
            data.time = bar.time;
            data.open = bar.open;
            data.low = bar.low;
            data.high = bar.high;
            data.close = bar.close;
            data.decimals = decimals;
            data.rateText = bar.rateText;
            data.rate = bar.rateText.left(bar.rateText.size() - 1).toDouble();
            getKLineTooltip(request, data.tooltip, decimals, bar, bar.time, bar.preClose, unit, divisor);
            if (held == m_shownBars.end())
                held = m_shownBars.emplace(bar.time, std::make_pair(bar, std::move(data))).first;
            else
                held->second = std::make_pair(bar, std::move(data));
        }
        out.insert(bar.time, held->second.second);
    }
}

void StockKLineChannel::getKLineTooltip(const KLineSendData& request, KLineTooltip& tooltip, int d,
                                        const KlineInner& bar, const QDateTime& time, float preClose,
                                        const QString& volumeUnit, int volumeDivisor)
{
    tooltip.title = time.toString(KLineSendData::timeFormatOf(request.type));
    auto add = [&](int label, const QString& value, int color) {
        KLineTooltipValue v;
        v.color = color;
        v.name = LTranslater::getTranstext(label);
        v.value = value;
        tooltip.values.append(v);
    };
    auto price = [&](float p) { return Utility::getTextByPrecision(false, p, d, false, QString()); };
    add(105, price(bar.open), Utility::PriceToColor(bar.open, preClose, d));
    add(109, price(bar.high), Utility::PriceToColor(bar.high, preClose, d));
    add(108, price(bar.low), Utility::PriceToColor(bar.low, preClose, d));
    add(106, price(bar.close), Utility::PriceToColor(bar.close, preClose, d));
    add(380, Utility::getTextByPrecision(false, bar.volume / volumeDivisor, d, true, volumeUnit), 0);
    add(381, Utility::getTextByPrecision(false, bar.amount, d, true, QString()), 0);
    add(374, Utility::getUdValue(double(bar.close) - double(preClose), d), 0);
    add(375, bar.rateText, 0);
    const QString rate = bar.rateText;
    int r = 0;
    if (rate.contains(QLatin1Char('-')))
        r = 2;
    else if (QString(rate).remove(QLatin1Char('%')).toDouble() != 0)
        r = 1;
    tooltip.values[6].color = r;
    tooltip.values[7].color = r;
}

void StockKLineChannel::getTarget(const KLineSendData& request, TargetTypeEnum kind, QList<MapTargetData>& out)
{
    if (!m_centre) return;
    Market::QuoteDef::QuoteInstrumentInfo info;
    if (!m_centre->getInstrumentInfo(request.code, request.exchange, info)) return;
    std::lock_guard<std::mutex> lock(m_targetMutex);
    TargetSeriesCache::Source source;
    source.code = request.code;
    source.exchange = request.exchange;
    source.type = request.type;
    source.stockRight = request.stockRight;
    // The bars are fetched again only when the store says they may have changed: the chart
    // asks for three kinds, and every window, over the same bars.
    const std::uint64_t revision = m_centre->getKLineRevision(request);
    if (revision == 0 || revision != m_targetRevision || !(source == m_targetSource)) {
        m_centre->getKLineTarget(request, m_targetBars);
        m_targetRevision = revision;
        m_targetSource = source;
    }
    const std::vector<KlineInner>& bars = m_targetBars;
    if (bars.empty()) return;
    TargetArgCache* cache = LocalMemoryCache::getInstance()->getTargetCache();
    const QList<TargetArg> args = cache ? cache->copyTargetArg(kind) : QList<TargetArg>();
    TargetCompute::Window window;
    window.start = request.startTime;
    window.count = request.count;
    const int first = out.size();
    m_targets->getTarget(source, kind, args, bars, info.precision(), window, out);
    // The volume bars count shares, where the bars' own figures count a mainland stock's
    // volume in lots: the legend says which.
    if (kind == TargetMAVOL && (request.exchange == Market::Quote::SSE || request.exchange == Market::Quote::SZSE)) {
        const QString shares = LTranslater::getTranstext(210);
        for (int i = first; i < out.size(); ++i) out[i].setValueUnit(shares);
    }
}

void StockKLineChannel::getMineNews(KLineSendData request, TimePointMap dates)
{
    const QString key = QStringLiteral("%1.%2").arg(request.code).arg(request.exchange);
    emit sendMineNews(request, NewsCache::getInstance()->getMineNews(key, request.webType, dates));
}
