#include <SarvikBLL/StockSearchCache.h>

#include <SarvikBLL/FunctionKey.h>
#include <SarvikBLL/IStockDataCenter.h>
#include <SarvikBLL/IWebServices.h>
#include <SarvikBLL/QuoteInstrumentInfo.h>
#include <SarvikBLL/Utility.h>

#include "StockSearchIndex.h"

#include <SharedGlobals/LTranslater.h>

#include <QMutexLocker>
#include <QReadLocker>
#include <QWriteLocker>

#include <algorithm>

using Market::QuoteDef::QuoteInstrumentInfo;

namespace {

constexpr int indexType = 4;

int exchangeOfFileKind(int kind)
{
    switch (kind) {
    case 32: return Market::Quote::SSE;
    case 33: return Market::Quote::SZSE;
    case 15: return Market::Quote::SGX;
    case 34: return Market::Quote::HKEX;
    case 36: return Market::Quote::NASDAQ;
    case 37: return Market::Quote::NYSE;
    default: return -1;
    }
}

void appendTo(QMap<int, StockSearchCache::Listing>& lists, const StockSearch& record)
{
    StockSearchCache::Listing& listing = lists[record.exchange];
    if (!listing.firstByCode.contains(record.code)) listing.firstByCode.insert(record.code, listing.records.size());
    listing.records.append(record);
}

} // namespace

StockSearchCache::StockSearchCache() = default;

StockSearch StockSearchCache::makeRecord(const QuoteInstrumentInfo& info) const
{
    StockSearch s;
    s.kind = StockSearch::KindInstrument;
    s.target = 1;
    s.exchange = info.exchange();
    s.code = QString::fromStdString(info.code());
    s.name = QString::fromStdString(info.name());
    s.instrumentType = info.instrumentType();
    s.tradingUnit = info.tradingUnit();
    s.priceTick = info.priceTick();
    s.currency = info.currency();
    s.tradeState = info.tradeState();
    s.preClose = info.preClose();
    s.tickRule = info.tickRule();
    s.precision = info.precision();
    s.shortName = QString::fromStdString(info.shortName());
    s.exchangeName = Utility::convertExchangeToDislayStr(static_cast<Market::Quote::Exchange>(s.exchange));
    if (s.exchange == Market::Quote::HKEX) {
        // Grey-market stocks ask the stock service for their previous close: called without any
        // lock of the index held, so readers are never kept waiting on the network.
        if (IStockDataCenter* centre = IStockDataCenter::instance()) {
            if (centre->checkAnPanData(s.code, s.exchange)) {
                s.greyMarket = true;
                s.preClose = centre->setStockPreClose(s.code, s.exchange);
            }
        }
    }
    return s;
}

void StockSearchCache::Initialize()
{
    std::vector<QuoteInstrumentInfo> records;
    if (IStockDataCenter* centre = IStockDataCenter::instance()) centre->getAllInstrument(records);
    Initialize(records);
}

void StockSearchCache::ReInitialize(const std::vector<int>& kinds)
{
    bool any = false;
    for (int kind : kinds) any = any || exchangeOfFileKind(kind) >= 0;
    if (!any) return;
    std::vector<QuoteInstrumentInfo> records;
    if (IStockDataCenter* centre = IStockDataCenter::instance()) centre->getAllInstrument(records);
    ReInitialize(kinds, records);
}

void StockSearchCache::Initialize(const std::vector<QuoteInstrumentInfo>& records)
{
    // The records are made first, outside the lock; the index changes in one step.
    QMap<int, Listing> stocks;
    QMap<int, Listing> indexes;
    std::vector<StockSearch> made;
    made.reserve(records.size());
    for (const QuoteInstrumentInfo& info : records) {
        made.push_back(makeRecord(info));
        appendTo(made.back().instrumentType == indexType ? indexes : stocks, made.back());
    }

    QWriteLocker lock(&indexLock);
    stocksByExchange = std::move(stocks);
    indexesByExchange = std::move(indexes);
    addFunction();
    for (const StockSearch& s : made) instruments[Utility::convertKey(s.code, s.exchange)] = s;
    rebuildSearchIndex();
}

void StockSearchCache::ReInitialize(const std::vector<int>& kinds, const std::vector<QuoteInstrumentInfo>& records)
{
    QSet<int> marked;
    for (int kind : kinds) {
        const int exchange = exchangeOfFileKind(kind);
        if (exchange >= 0) marked.insert(exchange);
    }
    if (marked.isEmpty()) return;

    QMap<int, Listing> stocks;
    QMap<int, Listing> indexes;
    for (const QuoteInstrumentInfo& info : records) {
        if (!marked.contains(info.exchange())) continue;
        const StockSearch s = makeRecord(info);
        appendTo(s.instrumentType == indexType ? indexes : stocks, s);
    }

    QWriteLocker lock(&indexLock);
    for (int exchange : marked) {
        stocksByExchange.remove(exchange);
        indexesByExchange.remove(exchange);
    }
    for (auto it = stocks.begin(); it != stocks.end(); ++it) stocksByExchange.insert(it.key(), it.value());
    for (auto it = indexes.begin(); it != indexes.end(); ++it) indexesByExchange.insert(it.key(), it.value());
    addFunction();
    rebuildSearchIndex();
}

void StockSearchCache::addFunction()
{
    functionEntries.clear();
    addFunctionCode(FunctionKey::F03, LTranslater::getTranstext(141), 1);
    addFunctionCode(FunctionKey::F04, LTranslater::getTranstext(142), 1);
    addFunctionCode(FunctionKey::F05, LTranslater::getTranstext(143), 0);
    addFunctionCode(FunctionKey::F06, LTranslater::getTranstext(144), 3);
    addFunctionCode(FunctionKey::F502, LTranslater::getTranstext(281), 0);
    addFunctionCode(FunctionKey::F60, LTranslater::getTranstext(145), 2);
    addFunctionCode(FunctionKey::F61, LTranslater::getTranstext(146), 2);
    addFunctionCode(FunctionKey::F63, LTranslater::getTranstext(147), 2);
}

void StockSearchCache::addFunctionCode(const QString& code, const QString& name, int target)
{
    StockSearch s;
    s.kind = StockSearch::KindFunction;
    s.code = code;
    s.name = name;
    s.target = target;
    functionEntries.append(s);
}

void StockSearchCache::GetAllStockSearch(QList<StockSearch>& out)
{
    QReadLocker lock(&indexLock);
    for (const Listing& listing : stocksByExchange) out.append(listing.records);
    for (const Listing& listing : indexesByExchange) out.append(listing.records);
}

QList<StockSearch> StockSearchCache::GetAllFuncStock()
{
    QReadLocker lock(&indexLock);
    return functionEntries;
}

QList<StockSearch> StockSearchCache::GetStocksByExchange(int exchange)
{
    QReadLocker lock(&indexLock);
    return stocksByExchange.value(exchange).records;
}

QList<StockSearch> StockSearchCache::GetIndexByExchange(int exchange)
{
    QReadLocker lock(&indexLock);
    return indexesByExchange.value(exchange).records;
}

StockSearch StockSearchCache::findIn(const QMap<int, Listing>& lists, int exchange, const QString& code, bool sameExchange)
{
    auto listing = lists.constFind(exchange);
    if (listing == lists.constEnd()) return StockSearch();
    // The first record of the code in list order, as a scan from the front would find it.
    auto hit = listing->firstByCode.constFind(code);
    if (hit == listing->firstByCode.constEnd()) return StockSearch();
    const StockSearch& s = listing->records.at(hit.value());
    if (sameExchange && s.exchange != exchange) return StockSearch();
    return s;
}

// A listed instrument wins over an option record of the same code: a US code the index did not
// hold yet (an order converted before the files loaded) was completed as an option, and that
// record must not outlive the listing with its option decimals and steps.
StockSearch StockSearchCache::quickGet(const QString& code, int exchange) const
{
    {
        QReadLocker lock(&indexLock);
        StockSearch s = findIn(stocksByExchange, exchange, code, true);
        if (s.kind == StockSearch::KindNone) s = findIn(indexesByExchange, exchange, code, true);
        if (s.kind != StockSearch::KindNone) return s;
    }
    if (exchange == Market::Quote::NASDAQ || exchange == Market::Quote::NYSE) return getOptionStock(code);
    return StockSearch();
}

StockSearch StockSearchCache::usGet(const QString& code) const
{
    {
        QReadLocker lock(&indexLock);
        for (const QMap<int, Listing>* lists : {&stocksByExchange, &indexesByExchange}) {
            for (int exchange : {Market::Quote::NASDAQ, Market::Quote::NYSE, Market::Quote::BATS}) {
                StockSearch s = findIn(*lists, exchange, code, false);
                if (s.kind != StockSearch::KindNone) return s;
            }
        }
    }
    return getOptionStock(code);
}

StockSearch StockSearchCache::getOptionStock(const QString& code) const
{
    QMutexLocker lock(&optionLock);
    return optionStocks.value(code);
}

QString StockSearchCache::optionName(const QString& code)
{
    const int at = code.indexOf(QLatin1Char('@'));
    QChar kindLetter;
    if (at >= 0) {
        if (at + 1 < code.size()) kindLetter = code.at(at + 1);
    } else {
        // Without "@" the code reads root, expiry digits, kind letter, strike.
        int i = 0;
        while (i < code.size() && !code.at(i).isDigit()) ++i;
        while (i < code.size() && code.at(i).isDigit()) ++i;
        if (i < code.size()) kindLetter = code.at(i);
    }
    const QString root = at >= 0 ? code.left(at) : code;
    return root + (kindLetter.toUpper() == QLatin1Char('C') ? QStringLiteral("CALL") : QStringLiteral("PUT"));
}

void StockSearchCache::processOptionStock(const QString& code, StockSearch& record, bool askTickClass)
{
    bool added = false;
    bool ask = false;
    StockSearch stored;
    {
        QMutexLocker lock(&optionLock);
        auto it = optionStocks.find(code);
        if (it == optionStocks.end()) {
            record.code = code;
            record.exchange = Market::Quote::NYSE;
            if (record.name.isEmpty()) record.name = optionName(code);
            record.kind = StockSearch::KindInstrument;
            record.currency = 3;
            record.target = 1;
            record.instrumentType = 0x20000;
            record.tradingUnit = 1;
            record.precision = 2;
            it = optionStocks.insert(code, record);
            added = true;
        }
        stored = it.value();
        if (askTickClass && stored.tickClass == -1 && !tickClassAsked.contains(code)) {
            tickClassAsked.insert(code);
            ask = true;
        }
    }
    // The centre and the stock service are called without the option lock: the service blocks
    // on the network and the centre takes its own locks.
    if (added) {
        if (IStockDataCenter* centre = IStockDataCenter::instance()) centre->setOptionStockInformation(stored);
    }
    if (ask) {
        IWebServices* web = IWebServices::instance();
        const int tickClass = web ? web->stockTickClass(stored.code, QStringLiteral("NYSE")) : 1;
        QMutexLocker lock(&optionLock);
        auto it = optionStocks.find(code);
        if (it != optionStocks.end() && it->tickClass == -1) it->tickClass = (tickClass >= 1 && tickClass <= 3) ? tickClass : 1;
        stored = it.value();
    }
    record = stored;
}

void StockSearchCache::getMentStock(int exchange, QString code, QList<MentStock>& out)
{
    QReadLocker lock(&mentLock);
    auto byExchange = constituents.constFind(exchange);
    if (byExchange == constituents.constEnd()) return;
    auto list = byExchange->constFind(code);
    if (list == byExchange->constEnd()) return;
    out = list.value();
}

void StockSearchCache::neatenIndex(IndexMembers& members)
{
    QWriteLocker mentWrite(&mentLock);
    QMap<int, QMap<QString, QList<MentStock>>> fresh;
    {
        QReadLocker indexRead(&indexLock);
        for (const auto& kind : members) {
            for (const auto& index : kind.second) {
                for (const auto& member : index.second) {
                    auto found = instruments.find(member.first);
                    if (found == instruments.end()) continue;
                    const StockSearch& s = found->second;
                    MentStock m;
                    m.code = s.code;
                    m.name = s.name;
                    m.weight = QStringLiteral("%1%").arg(QString::number(member.second.toDouble(), 'g', 6));
                    m.exchange = s.exchange;
                    m.precision = s.precision;
                    fresh[s.exchange][index.first].append(m);
                }
            }
        }
    }
    // A rebuild replaces the lists it makes; indexes it does not make keep theirs.
    for (auto byExchange = fresh.begin(); byExchange != fresh.end(); ++byExchange) {
        for (auto list = byExchange->begin(); list != byExchange->end(); ++list)
            constituents[byExchange.key()][list.key()] = list.value();
    }
    {
        QWriteLocker indexWrite(&indexLock);
        instruments.clear();
    }
    members.clear();
}

void StockSearchCache::setRelatedMap(const RelatedMap& map)
{
    QWriteLocker lock(&relatedLock);
    related = map;
}

void StockSearchCache::getRelated(bool category1, bool category2, bool category3, bool category4, const QString& code,
                                  QList<RTdata>& out, bool& notFound)
{
    QReadLocker lock(&relatedLock);
    auto entry = related.constFind(code);
    if (entry == related.constEnd()) {
        notFound = true;
        return;
    }
    notFound = false;
    const bool wanted[] = {category1, category2, category3, category4};
    for (int category = 1; category <= 4; ++category) {
        if (!wanted[category - 1]) continue;
        auto rows = entry->constFind(category);
        if (rows != entry->constEnd()) out.append(rows.value());
    }
}
