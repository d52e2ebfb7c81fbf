#include <SarvikBLL/StockKLineChannel.h>

#include <SarvikBLL/CKLineSendData.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/NewsCache.h>
#include <SarvikBLL/SignalWorker.h>
#include <SarvikBLL/TargetCompute.h>
#include <SarvikBLL/Utility.h>

#include <SharedGlobals/LTranslater.h>

#include <QMutexLocker>

#include <cstring>

namespace {
constexpr int kInitialLoadCap = 500;
}

StockKLineChannel::StockKLineChannel(QObject* parent, IQuoteDataCenter* centre)
    : QObject(parent), m_centre(centre), m_worker(new SignalWorker<void(const void*, unsigned), 6>())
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
    QMutexLocker lock(&m_mutex);
    releaseHeldLocked();
}

int StockKLineChannel::heldSubscriptions() const
{
    QMutexLocker lock(&m_mutex);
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
    QMutexLocker lock(&m_mutex);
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
    QMutexLocker lock(&m_mutex);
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
        QMutexLocker lock(&m_mutex);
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
    KLineSendData pushed;
    pushed.code = QString::fromUtf8(key.code, int(strnlen(key.code, sizeof key.code)));
    pushed.exchange = key.exchange;
    emit sendDataCenterDy(pushed, count);
}

void StockKLineChannel::getRpcDyTimeChanged(const KLineSendData& request, int count, QList<QDateTime>& times)
{
    if (m_centre && count > 0) m_centre->getDyKLineTime(request, count, times);
}

void StockKLineChannel::stockKLineTypeChanged(KLineSendDataType type)
{
    QMutexLocker lock(&m_mutex);
    m_klineType = type;
}

void StockKLineChannel::unSubKLineData()
{
    QMutexLocker lock(&m_mutex);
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
        QMutexLocker lock(&m_mutex);
        unit = m_volumeUnit;
        divisor = m_volumeDivisor;
    }
    const int decimals = info.precision();
    for (const KlineInner& bar : bars) {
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
        out.insert(bar.time, data);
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
    std::vector<KlineInner> bars;
    m_centre->getKLineTarget(request, bars);
    if (bars.empty()) return;
    TargetArgCache* cache = LocalMemoryCache::getInstance()->getTargetCache();
    const QList<TargetArg> args = cache ? cache->copyTargetArg(kind) : QList<TargetArg>();
    TargetCompute::Window window;
    window.start = request.startTime;
    window.count = request.count;
    TargetCompute::compute(kind, args, bars, info.precision(), window, out);
}

void StockKLineChannel::getMineNews(KLineSendData request, TimePointMap dates)
{
    const QString key = QStringLiteral("%1.%2").arg(request.code).arg(request.exchange);
    emit sendMineNews(request, NewsCache::getInstance()->getMineNews(key, request.webType, dates));
}
