// The search by typed text of StockSearchCache: the text's shape picks the search, which runs
// on the index built at the last rebuild (StockSearchIndex), outside the lock.

#include <SarvikBLL/StockSearchCache.h>

#include "StockSearchIndex.h"

#include <QReadLocker>

namespace {

bool allDigits(const QString& text)
{
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (!c.isDigit()) return false;
    return true;
}

bool hasLatinLetter(const QString& text)
{
    for (QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')) return true;
    }
    return false;
}

bool hasChinese(const QString& text)
{
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u >= 0x4E00 && u <= 0x9FA5) return true;
    }
    return false;
}

const std::vector<int> aShares = {Market::Quote::SSE, Market::Quote::SZSE};
const std::vector<int> hongKong = {Market::Quote::HKEX};
const std::vector<int> unitedStates = {Market::Quote::NASDAQ, Market::Quote::NYSE, Market::Quote::BATS};

} // namespace

void StockSearchCache::rebuildSearchIndex()
{
    auto group = [this](const std::vector<int>& exchanges) {
        std::vector<StockSearchIndex::Exchange> out;
        for (int exchange : exchanges) {
            StockSearchIndex::Exchange e;
            e.exchange = exchange;
            e.stocks = stocksByExchange.value(exchange).records;
            e.indexes = indexesByExchange.value(exchange).records;
            out.push_back(std::move(e));
        }
        return out;
    };
    searchIndex = std::make_shared<const StockSearchIndex>(group(aShares), group(hongKong), group(unitedStates));
}

std::shared_ptr<const StockSearchIndex> StockSearchCache::currentSearchIndex() const
{
    QReadLocker lock(&indexLock);
    return searchIndex;
}

void StockSearchCache::matchStockData(const QString& text, QList<StockSearch>& result, int scope)
{
    const std::shared_ptr<const StockSearchIndex> index = currentSearchIndex();
    if (!index) return;
    if (text.size() == 1 && index->matchOneCharacter(text.at(0), result, scope)) return;
    if (allDigits(text))
        index->matchNumber(text, result, scope);
    else if (hasLatinLetter(text))
        index->matchEnglish(text, result, scope);
    else if (hasChinese(text))
        index->matchChinese(text, result, scope);
}
