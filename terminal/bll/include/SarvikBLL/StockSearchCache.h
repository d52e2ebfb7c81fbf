#pragma once

// The process-wide index of all instruments as StockSearch records, and the search by typed
// text that the keyboard wizard and the order tickets' code completer use:
//
//   QList<StockSearch> found;
//   StockSearchCache::getInstance()->matchStockData(text, found, 1);   // 1: with indexes
//
// Digits match the codes of SSE, SZSE and HKEX; a text with a Latin letter matches HKEX and
// US names, codes and short names and the A-shares' short names (pinyin initials); Chinese
// text matches the names of all of them. The result is the whole ranking, appended to `found`.
// Every lookup answers a record of kind -1 when it finds nothing. All operations: any thread.

#include <SarvikBLL/Export.h>
#include <SarvikBLL/MarketTypes.h>
#include <SarvikBLL/MentStock.h>
#include <SarvikBLL/RTdata.h>
#include <SarvikBLL/StockSearch.h>

#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QReadWriteLock>
#include <QSet>
#include <QString>
#include <QVector>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class StockSearchIndex;

namespace Market {
namespace QuoteDef {
class QuoteInstrumentInfo;
}
} // namespace Market

class SARVIKBLL_API StockSearchCache {
public:
    // Members of an index or block: file kind -> index code -> (member key, weight text).
    using IndexMembers = std::map<int, std::map<QString, std::vector<std::pair<Market::Quote::InstrumentKey, QString>>>>;
    using RelatedMap = QMap<QString, QMap<int, QList<RTdata>>>;

    static StockSearchCache* getInstance();

    // Rebuilds the whole index from the market data centre's instruments.
    void Initialize();
    // Rebuilds the exchanges of the given instrument file kinds (32 SSE, 33 SZSE, 34 HKEX,
    // 36 NASDAQ, 37 NYSE); other kinds are ignored.
    void ReInitialize(const std::vector<int>& kinds);
    // The same from records the caller holds (the market data centre's load, and tests).
    void Initialize(const std::vector<Market::QuoteDef::QuoteInstrumentInfo>& records);
    void ReInitialize(const std::vector<int>& kinds, const std::vector<Market::QuoteDef::QuoteInstrumentInfo>& records);

    // Appends every stock, then every index, each in ascending exchange order.
    void GetAllStockSearch(QList<StockSearch>& out);
    QList<StockSearch> GetAllFuncStock();
    QList<StockSearch> GetStocksByExchange(int exchange);

    StockSearch quickGet(const QString& code, int exchange) const;
    // A US code on NASDAQ, NYSE or BATS (stocks first, then indexes).
    StockSearch usGet(const QString& code) const;

    // Search by typed text; scope 1 adds the indexes. Appends to `result`.
    void matchStockData(const QString& text, QList<StockSearch>& result, int scope);

    // Constituents of an index or block filed under the member's exchange; `out` is left as it
    // was when there are none.
    void getMentStock(int exchange, QString code, QList<MentStock>& out);
    // Builds the constituent lists from the members and consumes `members`. The lists of each
    // index built here replace those of an earlier call.
    void neatenIndex(IndexMembers& members);

    void setRelatedMap(const RelatedMap& related);
    void getRelated(bool category1, bool category2, bool category3, bool category4, const QString& code,
                    QList<RTdata>& out, bool& notFound);

    // Makes sure a US option code has a record and copies it into `record`. With
    // askTickClass, a record whose tick class is unknown asks the stock service once, outside
    // every lock (the call blocks: not from the GUI thread).
    void processOptionStock(const QString& code, StockSearch& record, bool askTickClass);
    StockSearch getOptionStock(const QString& code) const;

    // The option name of a code: the underlying before "@" and CALL or PUT by the kind letter.
    static QString optionName(const QString& code);

    // One exchange's stocks or indexes, in the market data centre's order.
    struct Listing {
        QList<StockSearch> records;
        QHash<QString, int> firstByCode;
    };

private:
    StockSearchCache();
    StockSearchCache(const StockSearchCache&) = delete;
    StockSearchCache& operator=(const StockSearchCache&) = delete;
    friend struct LoadTimeSingletons;

    StockSearch makeRecord(const Market::QuoteDef::QuoteInstrumentInfo& info) const;
    void addFunction();
    void addFunctionCode(const QString& code, const QString& name, int target);
    QList<StockSearch> GetIndexByExchange(int exchange);
    void rebuildSearchIndex();  // under indexLock (write)
    std::shared_ptr<const StockSearchIndex> currentSearchIndex() const;
    static StockSearch findIn(const QMap<int, Listing>& lists, int exchange, const QString& code, bool sameExchange);

    mutable QReadWriteLock relatedLock;
    mutable QReadWriteLock mentLock;
    mutable QReadWriteLock indexLock;
    QList<StockSearch> functionEntries;
    std::map<Market::Quote::InstrumentKey, StockSearch> instruments;
    QMap<int, Listing> stocksByExchange;
    QMap<int, Listing> indexesByExchange;
    // The search's own folded copy of the listings, replaced whole by every rebuild.
    std::shared_ptr<const StockSearchIndex> searchIndex;
    QMap<int, QMap<QString, QList<MentStock>>> constituents;
    RelatedMap related;
    mutable QMutex optionLock;
    QMap<QString, StockSearch> optionStocks;
    QSet<QString> tickClassAsked;
};
