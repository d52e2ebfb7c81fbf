#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace QV {
namespace Testing {

// The one instrument list of the loopback peers: the quote server quotes it, the web services
// answer about it and the instrument files list it, so every page sees the same market. Made
// at start from arithmetic on the codes (no random numbers, no stored files), the same on
// every run: stocks of SSE, SZSE, HKEX, NASDAQ, NYSE and a few of SGX with invented company names,
// indices with their members and a sector, the warrants and bull/bear contracts of one Hong
// Kong stock, the options of one US stock over 300 strikes, and the block tree of the market
// overview in two versions. Immutable after construction: any thread.
class Universe {
public:
    enum class Kind {
        Stock,
        Index,
        Sector,
        CallWarrant, // related kind 1 (type words 0xF0000, 0xF0001)
        PutWarrant,  // related kind 2 (0x100000, 0x100001)
        Bull,        // related kind 3 (0x40000, 0x40001)
        Bear,        // related kind 4 (0x80000, 0x80001)
        Option,      // a US option contract (0x20001 call, 0xA0001 put)
    };

    struct Instrument {
        std::string exchange; // the web word: "SESH", "SESZ", "HKEX", "NASDAQ", "NYSE", "SGX"
        std::string code;
        Kind kind = Kind::Stock;
        int type = 1;          // security-type word of the record: 1 stock, 4 index or sector
        double preClose = 0.0; // 0 for the one contract that never traded
        // Names: simplified Chinese for SSE, SZSE and SGX, traditional for HKEX, English for the US
        // (a US name is English in both fields). searchLetters are the letters the search
        // matches besides code and name (pinyin initials on the mainland, an English short
        // name in Hong Kong, the symbol in the US); at most 15 bytes.
        std::string name;
        std::string englishName;
        std::string searchLetters;
        int industry = -1;       // index into industries() for stocks; -1 otherwise
        int lotSize = 100;
        double priceTick = 0.01;
        int decimals = 2;
        int currency = 1;        // 1 CNY, 2 HKD, 3 USD, 7 SGD
        int status = 0;          // trading state word: 1 or 4 (halted, delisted texts), 20 (not effective)
        bool connect = false;    // flag: a Stock Connect name
        bool derivatives = false;// flag: has warrants or options
        bool margin = false;     // flag: financing and the margin row
        bool shortSell = false;  // flag: can be sold short
        bool inFiles = true;     // false: the web services know it, the instrument files do not
        // A stock's capital and ratios, each its own (0 for other kinds): the quotes' turnover
        // rate, market values, earnings and book value follow from these and the price.
        double totalShares = 0.0;
        double floatShares = 0.0;
        double peRatio = 0.0;
        double pbRatio = 0.0;
        // Derivatives (warrants, bull/bear contracts, options).
        std::string underlying;
        double strike = 0.0;
        int ratio = 0;           // conversion ratio (underlying shares per contract count)
        int maturity = 0;        // yyyymmdd
        int lastTradingDay = 0;  // yyyymmdd
        int listingDate = 0;     // yyyymmdd
        double callPrice = 0.0;  // bull/bear contracts: the price that ends the contract
        double impliedVolatility = 0.0; // the previous close is the value at this volatility
        std::int64_t outstanding = 0;   // held by investors
        std::int64_t issueSize = 0;     // issued
        int issuerNumber = 0;
        std::string issuer;      // the issuer's full English name
    };

    // The members of an index or a sector, as one of the member files (kind 38 mainland, 39
    // Hong Kong, 40 US) lists them.
    struct Members {
        int fileKind = 0;
        std::string exchange; // the index's own exchange word
        std::string code;
        std::vector<std::size_t> members; // positions in instruments()
    };

    // One node of the market overview's block tree.
    struct Block {
        std::string name;
        std::string englishName;
        std::vector<Block> children;
        std::vector<std::size_t> contracts; // positions in instruments()
    };

    // Instruments that the tests and other peers name.
    static constexpr const char* kHkUnderlying = "00700";       // HKEX, 1,500 warrants and 200 bull/bear
    static constexpr const char* kHkWithoutDerivatives = "00005";
    static constexpr const char* kUsUnderlying = "AAPL";        // NASDAQ; options on NYSE
    static constexpr const char* kAtOption = "AAPL@C200";       // NYSE
    static constexpr const char* kRatioZeroWarrant = "10013";
    static constexpr const char* kZeroPriceWarrant = "10021";
    static constexpr const char* kWebOnlyStock = "603999";      // SESH
    static constexpr const char* kIndex500 = "000905";          // SESH, 500 members
    static constexpr const char* kSector = "BK0475";            // SESH, the bank stocks
    static constexpr int kBigBlockSize = 3000;
    static constexpr int kOptionStrikes = 520; // of the first expiry
    // A typical stock's capital and ratios, the middle of the range the stocks' own figures
    // (Instrument::totalShares and the rest) are spread over.
    static constexpr double kTotalShares = 1000000000.0;
    static constexpr double kFloatShares = 800000000.0;
    static constexpr double kPeRatio = 15.3;
    static constexpr double kPbRatio = 1.8;
    // The option series of kUsUnderlying: expiry (yyyymmdd), first strike (whole dollars, one
    // apart) and how many strikes.
    struct OptionSeries {
        int maturity;
        int firstStrike;
        int strikes;
    };
    static constexpr OptionSeries kOptionSeries[] = {
        {20270115, 60, kOptionStrikes}, {20270219, 140, 100}, {20270319, 140, 100}, {20270416, 140, 100}};

    // Yuan a Hong Kong dollar, as the web's exchange-rate answer gives it ("HKD.CNH").
    static constexpr double kHkdCny = 0.9123;
    // An A+H pair: one company listed in Hong Kong (the H share) and in Shanghai or Shenzhen (the
    // A share). The H share's previous close is the A share's in Hong Kong dollars less the A
    // share's premium, so the two trade as twins do, at a modest premium that holds all day.
    struct Twin {
        const char* hCode;      // HKEX
        const char* aExchange;  // "SESH" or "SESZ"
        const char* aCode;
        double aPremium;        // of the A price over the H price in yuan, e.g. 0.08 for 8 %
    };
    static const std::vector<Twin>& twins();
    // The other listing of an A+H pair; null for an instrument of no pair.
    const Instrument* twinOf(const std::string& exchange, const std::string& code) const;

    // The list, made on first use.
    static const Universe& instance();

    const std::vector<Instrument>& instruments() const { return m_instruments; }
    // The instrument of that exchange word and code; an empty exchange takes the first of the
    // code on any exchange. Null when there is none.
    const Instrument* find(const std::string& exchange, const std::string& code) const;
    // Instruments of one exchange word, in list order.
    std::vector<const Instrument*> ofExchange(const std::string& exchange) const;
    // Derivatives of an underlying, in list order.
    std::vector<const Instrument*> derivativesOf(const std::string& underlying) const;
    // The price of a Hong Kong warrant or bull/bear contract with its underlying at `spot`: a
    // warrant's Black-Scholes value at its volatility, a contract's distance to its strike and
    // its funding, per unit of its ratio, up to the price grid. Its previous close is this
    // price at the underlying's previous close. 0 for other kinds.
    static double warrantPrice(const Instrument& warrant, double spot);
    // The price (thousandths) of a warrant, bull/bear contract or option with its underlying at
    // `spot` (thousandths): a warrant's as warrantPrice gives it, an option's its intrinsic value
    // and a time value that falls away from the money, on the cent, as its previous close was
    // set; either rises or falls with the spot, so a chain stays ordered by strike. 0 for other
    // kinds and for a warrant without a previous close.
    static std::int64_t derivedPrice(const Instrument& derivative, std::int64_t spot);
    // The share of the previous close a day's price may move either way: 10 % for a mainland
    // stock, 20 % on the growth boards (codes 300, 301, 688, 689); 0 where the exchange sets no
    // limit (Hong Kong, the US, Singapore, every index, sector, warrant and option).
    static double priceLimitRatio(const Instrument& instrument);
    // The day's limit prices at a previous close (in the price's own unit), on the cent as the
    // exchanges round them; both 0 where no limit exists.
    struct Limits {
        double up = 0.0;
        double down = 0.0;
    };
    static Limits priceLimits(const Instrument& instrument, double preClose);
    // Whether an instrument with a last trading day (a warrant, a bull/bear contract, an option)
    // has expired by the local date (yyyymmdd) of its market: it no longer trades.
    static bool expiredOn(const Instrument& instrument, int yyyymmdd);

    const std::vector<Members>& members() const { return m_members; }
    const Members* membersOf(const std::string& code) const;

    // The root's children are the markets A股, 港股 and 美股 (English "A-shares", "HK", "US"),
    // each holding its blocks. Version 1: every market, blocks of 0, 1, 13, 14, 27, 28 and 40
    // sub-blocks, a block with a long name, an empty block and the block of 3,000 instruments.
    // Version 2: the first two markets with one block each. Other versions give version 1.
    // The mainland industry, concept and region blocks also name the stock the files lack.
    Block blockTree(int version) const;

    // The industry words of the stock names: simplified, traditional, English.
    struct Industry {
        const char* simplified;
        const char* traditional;
        const char* english;
        const char* initials;
    };
    static const std::vector<Industry>& industries();

    // Exchange number of a web word (5 SSE, 6 SZSE, 7 HKEX, 8 SGX, 9 NASDAQ, 10 NYSE; 0 unknown).
    static int exchangeNumber(const std::string& word);

private:
    Universe();
    void add(Instrument instrument);

    std::vector<Instrument> m_instruments;
    std::vector<Members> m_members;
    std::map<std::string, std::size_t> m_byKey;  // "EXCHANGE:code"
    std::map<std::string, std::size_t> m_byCode; // first of each code
};

} // namespace Testing
} // namespace QV
