#include <SarvikBLL/OptionStockCache.h>

#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/Utility.h>

#include <QV/Base/Common/Log.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveOptionStockData.h>
#include <SarvikCommon/RequestEditOptionStockOrderList.h>
#include <SarvikCommon/RequestEditOptionStockOrderNode.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCommon/SendOptionStockData.h>

#include <QMutexLocker>
#include <QSet>

using QV::Base::Common::Log;

namespace {

void logInfo(const char* function, int line, const char* format, const QString& text)
{
    if (!Log::isInfoEnabled("")) return;
    Log::info("", "OptionStockCache.cpp", function, line, Log::format(format, text.toUtf8().constData()));
}

RequestEditOptionStockOrderNode node(const QString& code, int exchange)
{
    RequestEditOptionStockOrderNode n;
    n.code = code;
    n.exchange = Utility::exchangeIntToWebExchange(exchange);
    n.stock_id = 0;
    return n;
}

} // namespace

OptionStockCache::OptionStockCache(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<QMap<QString, int>>("QMap<QString, int>&");
    qRegisterMetaType<QStringList>("QStringList&");
}

QList<StockSearch> OptionStockCache::list() const
{
    QMutexLocker lock(&m_mutex);
    return m_list;
}

bool OptionStockCache::request(OptionStockListAnswer& answer, bool refresh)
{
    IWebServices* web = IWebServices::instance();
    if (!web) return false;
    SendOptionStockData body;
    body.user_id = web->userId();
    body.area_code = web->areaCountryCode();
    body.type = QStringLiteral("0");
    body.refresh_type = refresh ? 1 : 0;
    const int transport = web->getCurrentUserOptionStockList(body, answer);
    return transport == 0 && answer.getHeader().response_code == 0;
}

int OptionStockCache::getNewStockList(OptionStockListAnswer& answer, bool refresh)
{
    return request(answer, refresh) ? 0 : -1;
}

QList<StockSearch> OptionStockCache::readAnswer(const OptionStockListAnswer& answer, QString& logText)
{
    StockSearchCache* index = StockSearchCache::getInstance();
    QList<StockSearch> records;
    QSet<QString> seen;
    for (const ReceiveOptionStockData& item : answer.getData()) {
        const OptionStockInfo& info = item.stock_info;
        if (info.code.isEmpty()) continue;
        const int exchange = Utility::webExChangeToInt(info.exchange);
        StockSearch s = index->quickGet(info.code, exchange);
        if (s.kind == StockSearch::KindNone && info.code.contains(QLatin1Char('@')) &&
            (exchange == Market::Quote::NASDAQ || exchange == Market::Quote::NYSE)) {
            if (!info.us_option_is_effective) s.tradeState = 20;
            s.name = info.name;
            index->processOptionStock(info.code, s, false);
        }
        if (s.kind == StockSearch::KindNone) continue;
        s.preClose = item.pre_close_px;
        s.lastPrice = item.last_px;
        const QString key = QStringLiteral("<%1:%2>").arg(info.code, info.exchange);
        if (seen.contains(key)) continue;
        seen.insert(key);
        logText += key;
        records.append(s);
    }
    return records;
}

void OptionStockCache::loadData()
{
    OptionStockListAnswer answer;
    QString logText;
    if (request(answer, true)) {
        const QList<StockSearch> records = readAnswer(answer, logText);
        QMutexLocker lock(&m_mutex);
        m_list = records;
    }
    // A failed request keeps the list the pages already show.
    emit sigInitStockOver();
    logInfo(__PRETTY_FUNCTION__, __LINE__, "OptionStockCache::loadData responseList %s", logText);
}

void OptionStockCache::dealStockListChange()
{
    quaryStock();
}

void OptionStockCache::quaryStock()
{
    OptionStockListAnswer answer;
    if (!request(answer, true)) {
        logInfo(__PRETTY_FUNCTION__, __LINE__, "OptionStockCache::quaryStock responseList %s", QString());
        return;
    }
    QString logText;
    const QList<StockSearch> fresh = readAnswer(answer, logText);
    const QList<StockSearch> current = list();

    QVector<StockSearch> added;
    for (const StockSearch& s : fresh)
        if (!current.contains(s)) added.append(s);
    bool signalled = false;
    if (!added.isEmpty()) {
        emit sigOptionStockChange(1, added);
        signalled = true;
    }
    QVector<StockSearch> removed;
    for (const StockSearch& s : current)
        if (!fresh.contains(s)) removed.append(s);
    if (!removed.isEmpty()) {
        emit sigOptionStockChange(-1, removed);
        signalled = true;
    }
    QVector<StockSearch> moved;
    if (!signalled && !current.isEmpty() && !fresh.isEmpty()) {
        for (int i = 0; i < current.size() && i < fresh.size(); ++i) {
            if (current[i].code != fresh[i].code || current[i].exchange != fresh[i].exchange) {
                moved.append(fresh[i]);
                break;
            }
        }
    }
    {
        QMutexLocker lock(&m_mutex);
        m_list = fresh;
    }
    if (!moved.isEmpty()) emit sigOptionStockChange(0, moved);
    logInfo(__PRETTY_FUNCTION__, __LINE__, "OptionStockCache::quaryStock responseList %s", logText);
}

void OptionStockCache::sendReloadData()
{
    const QList<StockSearch> current = list();
    QList<StockSearch> refreshed;
    StockSearchCache* index = StockSearchCache::getInstance();
    for (const StockSearch& s : current) {
        const StockSearch fresh = index->quickGet(s.code, s.exchange);
        refreshed.append(fresh.kind == StockSearch::KindNone ? s : fresh);
    }
    {
        QMutexLocker lock(&m_mutex);
        // Only when no reload replaced the list meanwhile.
        if (m_list.size() == current.size()) m_list = refreshed;
    }
    emit sigReloadOptionStock();
}

void OptionStockCache::getOptionStockByExchange(QList<StockSearch>& out, Market::Quote::Exchange exchange)
{
    QMutexLocker lock(&m_mutex);
    if (exchange == Market::Quote::NA) {
        out = m_list;
        return;
    }
    for (const StockSearch& s : m_list) {
        const bool take = (exchange == Market::Quote::SZSE && (s.exchange == 5 || s.exchange == 6)) ||
                          (exchange == Market::Quote::HKEX && s.exchange == 7) ||
                          (exchange == Market::Quote::NASDAQ && s.exchange >= 9 && s.exchange <= 12);
        if (take) out.append(s);
    }
}

void OptionStockCache::getAllInskey(std::vector<Market::Quote::InstrumentKey>& out)
{
    QMutexLocker lock(&m_mutex);
    for (const StockSearch& s : m_list) out.push_back(Utility::convertKey(s.code, s.exchange));
}

bool OptionStockCache::isOptionStockExist(const QString& code, int exchange)
{
    QMutexLocker lock(&m_mutex);
    for (const StockSearch& s : m_list)
        if (s.code == code && s.exchange == exchange) return true;
    return false;
}

bool OptionStockCache::addOptionStock(const QString& code, int exchange)
{
    IWebServices* web = IWebServices::instance();
    if (!web || !web->addOrDeleteOptionStock(code, Utility::exchangeIntToWebExchange(exchange), 1)) return false;
    emit sigAddOptionStock(code, exchange);
    return true;
}

bool OptionStockCache::removeOptionStock(const QString& code, int exchange)
{
    IWebServices* web = IWebServices::instance();
    if (!web || !web->addOrDeleteOptionStock(code, Utility::exchangeIntToWebExchange(exchange), 0)) return false;
    emit sigDelOptionStock(code, exchange);
    return true;
}

void OptionStockCache::sendOrder(RequestEditOptionStockOrderList& order)
{
    if (IWebServices* web = IWebServices::instance()) web->editOptionStockOrder(order);
}

void OptionStockCache::slotCommitOptionStockOrder(QStringList texts)
{
    if (texts.isEmpty() || texts.size() != list().size()) return;
    RequestEditOptionStockOrderList order;
    for (const QString& text : texts) {
        const QStringList parts = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (parts.size() != 2) continue;
        order.stock_info.append(node(parts[0], parts[1].toInt()));
    }
    if (!order.stock_info.isEmpty()) sendOrder(order);
}

void OptionStockCache::slotOptionOrder(RequestEditOptionStockOrderList& order)
{
    if (!order.stock_info.isEmpty()) sendOrder(order);
}

void OptionStockCache::slotTopStock(const QString& code, int exchange)
{
    const QList<StockSearch> current = list();
    if (current.isEmpty()) return;
    RequestEditOptionStockOrderList order;
    bool found = false;
    for (const StockSearch& s : current) {
        if (s.code == code && s.exchange == exchange) {
            order.stock_info.prepend(node(s.code, s.exchange));
            found = true;
        } else {
            order.stock_info.append(node(s.code, s.exchange));
        }
    }
    if (found) sendOrder(order);
}

void OptionStockCache::slotDragStock(const QString& code, int exchange, const QString& targetCode, int targetExchange, int)
{
    const QList<StockSearch> current = list();
    if (current.isEmpty()) return;
    RequestEditOptionStockOrderList order;
    int target = -1;
    int source = -1;
    for (int i = 0; i < current.size(); ++i) {
        const StockSearch& s = current[i];
        order.stock_info.append(node(s.code, s.exchange));
        if (s.code == targetCode && s.exchange == targetExchange)
            target = i;
        else if (s.code == code && s.exchange == exchange)
            source = i;
    }
    if (target < 0 || source < 0) return;
    order.stock_info.move(source, target);
    sendOrder(order);
}
