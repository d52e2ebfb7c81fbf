#pragma once

#include <SarvikBLL/StockSearch.h>

#include <QList>
#include <QString>

#include <cstdint>
#include <mutex>
#include <vector>

// The search by typed text of StockSearchCache over one state of the index, built once per
// rebuild and then only read (any thread). Every searched field is kept folded in one
// contiguous array with a mask of the characters it holds, so a search rejects most fields
// with one test and reads texts without touching the records. The ranking of the letter
// and Chinese searches is fixed at build time: their entries are kept in ranking order, so a
// search only sorts its hits by where the text starts (counting sort) and builds no keys; the
// digit search keys and sorts only its hits.
class StockSearchIndex {
public:
    // One exchange's stocks and indexes, in the market data centre's order.
    struct Exchange {
        int exchange = 0;
        QList<StockSearch> stocks;
        QList<StockSearch> indexes;
    };
    // The exchanges in the order each group is searched: A-shares, Hong Kong, US.
    StockSearchIndex(const std::vector<Exchange>& aShares, const std::vector<Exchange>& hongKong,
                     const std::vector<Exchange>& unitedStates);

    // Append the ranked hits; scope 1 includes the indexes.
    void matchNumber(const QString& text, QList<StockSearch>& result, int scope) const;
    void matchEnglish(const QString& text, QList<StockSearch>& result, int scope) const;
    void matchChinese(const QString& text, QList<StockSearch>& result, int scope) const;
    // A text of one Latin letter or digit: appends its answer and returns true (otherwise
    // false, appending nothing). Such texts match thousands of instruments: their hits are
    // ranked at build time, each answer is made on first use and then handed out shared (no
    // copy of its records into an empty result).
    bool matchOneCharacter(QChar c, QList<StockSearch>& result, int scope) const;

private:
    enum Group : std::uint8_t { GroupA = 0, GroupHk = 1, GroupUs = 2 };
    struct Text {
        std::uint32_t at = 0;  // in m_text
        std::uint32_t size = 0;
        std::uint64_t mask = 0;  // characters held
    };
    struct Record {
        Text upperName;
        Text upperCode;
        Text upperShortName;
        Text name;
        Text code;
        std::uint8_t group = GroupA;
        bool index = false;
    };
    // One field of one record in the letter or Chinese search, in ranking order.
    struct Entry {
        std::uint64_t mask;
        std::uint32_t textAt;  // in m_scanText once built
        std::uint32_t textSize;
        std::uint32_t record;
        std::uint8_t field;  // 0 name, 1 code, 2 short name
        bool index;
    };

    Text addText(const QString& text);
    int find(const Text& field, const char16_t* text, int size) const;
    static int findIn(const char16_t* hay, int n, const char16_t* text, int size);
    bool matches(const Text& field, const char16_t* text, int size, std::uint64_t mask) const;
    // The records of the hits of each starting place in turn, each place's hits in the order
    // found, appended to `out`.
    static void orderByPlace(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& hits, std::vector<std::uint32_t>& out);
    void appendByPlace(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& hits, QList<StockSearch>& result) const;
    void rankOneCharacters();
    void appendOneCharacter(int slot, int scope, QList<StockSearch>& result) const;

    std::vector<StockSearch> m_records;  // in the order the letter search first meets them
    std::vector<Record> m_info;
    std::vector<char16_t> m_text;
    std::vector<char16_t> m_scanText;    // the entries' texts, in entry order
    std::vector<Entry> m_english;        // by (field rank, later visit first)
    std::vector<Entry> m_chinese[3];     // per group, by (code rank, later visit first)
    std::vector<std::uint32_t> m_numberOrder;  // A-shares, then Hong Kong, as the digit search visits them
    // The ranked hits of the one-character texts (digits, then letters) with the indexes,
    // which the answers without them skip: record numbers, an index's marked by indexHit.
    // Slot s holds m_oneHits[m_oneBegin[s]] up to m_oneHits[m_oneBegin[s + 1]].
    static constexpr std::uint32_t indexHit = 0x80000000u;
    std::vector<std::uint32_t> m_oneHits;
    std::uint32_t m_oneBegin[37] = {};
    // Answers of the one-character texts, per scope (0 without, 1 with indexes), by slot.
    struct OneCharacter {
        std::once_flag built;
        QList<StockSearch> answer;
    };
    mutable OneCharacter m_oneCharacter[2][36];
};
