// The centre's look-ups and small settings.
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <SarvikBLL/StockSearch.h>
#include <SarvikBLL/StockService.h>
#include <SarvikBLL/Utility.h>

#include <cstring>
#include <QV/Base/Common/WallClock.h>

namespace {

constexpr std::size_t kQueryRuleAt = 136;
constexpr std::size_t kQueryRuleRoom = 32;
constexpr std::size_t kQueryNameRoom = 64;

} // namespace

boost::shared_ptr<StockInformation> StockDataCenter::getStock(const Key& key)
{
    std::shared_lock<std::shared_mutex> lock(m_instrumentLock);
    auto it = m_instruments.find(key);
    return it == m_instruments.end() ? boost::shared_ptr<StockInformation>() : it->second;
}

boost::shared_ptr<StockInformation> StockDataCenter::getStock(const QString& code, int exchange)
{
    return getStock(Utility::convertKey(code, exchange));
}

void StockDataCenter::getAllInstrument(std::vector<Market::QuoteDef::QuoteInstrumentInfo>& out)
{
    std::vector<boost::shared_ptr<StockInformation>> models;
    {
        std::shared_lock<std::shared_mutex> lock(m_instrumentLock);
        models.reserve(m_instruments.size());
        for (const auto& entry : m_instruments) models.push_back(entry.second);
    }
    out.clear();
    out.reserve(models.size());
    for (const auto& m : models) out.push_back(m->getInstrumentInfo());
}

QString StockDataCenter::getInstrumentName(const Key& key)
{
    if (const auto model = getStock(key)) return QString::fromStdString(model->getInstrumentInfo().name());
    return QString::fromUtf8(key.code, static_cast<int>(strnlen(key.code, sizeof key.code)));
}

bool StockDataCenter::checkAnPanData(const QString& code, int exchange)
{
    if (exchange != Market::Quote::HKEX) return false;
    QReadLocker lock(&m_anPanLock);
    return m_anPanCodes.value(code, -1) == Market::Quote::HKEX;
}

bool StockDataCenter::instrumentType(const Key& key, int& type)
{
    const auto model = getStock(key);
    if (!model) return false;
    type = model->getInstrumentInfo().instrumentType();
    return true;
}

double StockDataCenter::setStockPreClose(const QString& code, int exchange)
{
    const auto model = getStock(code, exchange);
    if (!model) return 0.0;
    double value = model->getInstrumentInfo().preClose();
    // The web request runs with no centre lock held; only the model's record is written.
    StockService::getStockPreClosePrice(code, Utility::exchangeIntToWebExchange(exchange), value);
    model->setPreClose(value);
    return value;
}

void StockDataCenter::setOptionStockInformation(const StockSearch& s)
{
    int date = 0, startTime = 0, endTime = 999999999;
    calcCloseTimeLocked(Market::Quote::NYSE, date, startTime, endTime, false);
    Market::QuoteDef::QuoteInstrumentInfo record;
    const Key key = Utility::convertKey(s.code, s.exchange);
    std::memcpy(record.data(), &key, sizeof key);
    record.setInt(Market::QuoteDef::QuoteInstrumentInfo::InstrumentTypeAt, s.instrumentType);
    record.setText(Market::QuoteDef::QuoteInstrumentInfo::NameAt, kQueryNameRoom, s.name.toUtf8().toStdString());
    record.setText(kQueryRuleAt, kQueryRuleRoom, std::string());

    auto model = boost::shared_ptr<StockInformation>(new StockInformation());
    model->tradingDate = date;
    model->tradeStartTime = startTime;
    model->tradeEndTime = endTime;
    {
        QReadLocker lock(&m_selfPriceLock);
        auto price = m_selfPrices.find(key);
        if (price != m_selfPrices.end()) model->setSelfData(price->second.price, price->second.quantity);
    }
    const std::string code = s.code.toUtf8().toStdString();
    {
        QReadLocker lock(&m_calendarLock);
        const TradingSessionEx* line = findTradeTimeLine(m_calendar, key.exchange, std::string(), code);
        if (line && !line->minuteStarts.empty())
            model->lastListRequestTime =
                Utility::IntToQDateTime(line->minuteStarts.front().date, line->minuteStarts.front().time);
        else
            model->lastListRequestTime = QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs());
    }
    const bool repurchase = (key.exchange == 5 && (s.code.startsWith(QLatin1String("201")) ||
                                                   s.code.startsWith(QLatin1String("204")))) ||
                            (key.exchange == 6 && s.code.startsWith(QLatin1String("13")));
    model->instrumentKind = repurchase ? 5 : 1;
    model->setQuoteInstrumentInfo(record);
    model->isGreyMarket = checkAnPanData(s.code, s.exchange);
    std::unique_lock<std::shared_mutex> lock(m_instrumentLock);
    m_instruments[key] = model;
}

void StockDataCenter::setBottomIndex(const std::vector<Key>& keys)
{
    m_bottomIndex = keys;
}

bool StockDataCenter::isExistIndexMarket(Key key)
{
    const QString code = QString::fromUtf8(key.code, static_cast<int>(strnlen(key.code, sizeof key.code)));
    for (const Key& k : m_bottomIndex) {
        if (k.exchange == key.exchange &&
            QString::fromUtf8(k.code, static_cast<int>(strnlen(k.code, sizeof k.code))).compare(code, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void StockDataCenter::getIndexList(const QString& text,
                                   ResponseJsonTemplate<ReceiveNomalHeader, ResponseBottomIndex>& answer)
{
    StockService::getIndexList(text, answer);
}

void StockDataCenter::setRelateInfo(const StockRelateInfo& info)
{
    QWriteLocker lock(&m_relateInfoLock);
    m_relateInfo = info;
}

StockRelateInfo StockDataCenter::getRelateInfo()
{
    QReadLocker lock(&m_relateInfoLock);
    return m_relateInfo;
}

