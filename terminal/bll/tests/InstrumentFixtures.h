#pragma once

// Instrument records as the market data centre hands them to the stock search index, and a
// realistic market of them (A-shares with pinyin initials, Hong Kong, US stocks and indexes).

#include <SarvikBLL/MarketTypes.h>
#include <SarvikBLL/QuoteInstrumentInfo.h>

#include <QString>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace fixtures {

inline Market::QuoteDef::QuoteInstrumentInfo instrument(int exchange, const std::string& code, const std::string& name,
                                                        const std::string& shortName = std::string(), int type = 1)
{
    using Info = Market::QuoteDef::QuoteInstrumentInfo;
    Info info;
    info.setInt(Info::ExchangeAt, exchange);
    info.setText(Info::CodeAt, Info::codeRoom, code);
    info.setText(Info::NameAt, Info::nameRoom, name);
    info.setText(Info::ShortNameAt, Info::shortNameRoom, shortName);
    info.setInt(Info::InstrumentTypeAt, type);
    info.setInt(Info::TradingUnitAt, exchange == Market::Quote::HKEX ? 500 : 100);
    info.setDouble(Info::PriceTickAt, 0.01);
    info.setInt(Info::CurrencyAt, exchange == Market::Quote::HKEX ? 2 : (exchange >= 9 ? 3 : 1));
    info.setDouble(Info::PreCloseAt, 10.5);
    info.setInt(Info::PrecisionAt, exchange == Market::Quote::HKEX ? 3 : 2);
    return info;
}

// The market data centre's order: by exchange, then by code bytes.
inline void sortLikeCentre(std::vector<Market::QuoteDef::QuoteInstrumentInfo>& records)
{
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
        if (a.exchange() != b.exchange()) return a.exchange() < b.exchange();
        return a.code() < b.code();
    });
}

// About `count` instruments spread like the real markets: a sixth A-shares, a tenth Hong
// Kong, the rest US; names built from syllables so that letter and Chinese searches hit a
// realistic share of them.
inline std::vector<Market::QuoteDef::QuoteInstrumentInfo> market(int count)
{
    static const char* const hanzi[] = {"\xe4\xb8\xad", "\xe5\x9b\xbd", "\xe5\xb9\xb3", "\xe5\xae\x89", "\xe9\x93\xb6",
                                        "\xe8\xa1\x8c", "\xe7\xa7\x91", "\xe6\x8a\x80", "\xe8\x83\xbd", "\xe6\xba\x90",
                                        "\xe5\x8c\xbb", "\xe8\x8d\xaf", "\xe7\x94\xb5", "\xe5\xad\x90", "\xe9\x87\x91",
                                        "\xe8\x9e\x8d"};
    static const char* const pinyin[] = {"Z", "G", "P", "A", "Y", "H", "K", "J", "N", "Y", "Y", "Y", "D", "Z", "J", "R"};
    static const char* const words[] = {"APPLE", "MICRO", "GLOBAL", "ENERGY", "BANK", "PHARMA", "TECH", "CAPITAL",
                                        "HOLDINGS", "SYSTEMS", "FOODS", "MOTORS", "DATA", "CLOUD", "GOLD", "RETAIL"};
    std::vector<Market::QuoteDef::QuoteInstrumentInfo> out;
    const int aCount = count / 6;
    const int hkCount = count / 10;
    const int usCount = count - aCount - hkCount;
    unsigned seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int i = 0; i < aCount; ++i) {
        const bool sse = i % 2 == 0;
        char code[16];
        std::snprintf(code, sizeof code, "%06d", sse ? 600000 + i : i + 1);
        std::string name, initials;
        for (int k = 0; k < 4; ++k) {
            const unsigned w = next() % 16;
            name += hanzi[w];
            initials += pinyin[w];
        }
        out.push_back(instrument(sse ? Market::Quote::SSE : Market::Quote::SZSE, code, name, initials,
                                 i % 97 == 0 ? 4 : 1));
    }
    for (int i = 0; i < hkCount; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "%05d", i + 1);
        std::string name = std::string(hanzi[next() % 16]) + hanzi[next() % 16] + words[next() % 16];
        out.push_back(instrument(Market::Quote::HKEX, code, name, words[next() % 16], i % 211 == 0 ? 4 : 1));
    }
    for (int i = 0; i < usCount; ++i) {
        std::string code;
        int v = i + 1;
        do {
            code.insert(code.begin(), static_cast<char>('A' + v % 26));
            v /= 26;
        } while (v > 0);
        const std::string name = std::string(words[next() % 16]) + " " + words[next() % 16] + " INC";
        const int exchange = i % 3 == 0 ? Market::Quote::NYSE : (i % 3 == 1 ? Market::Quote::NASDAQ : Market::Quote::BATS);
        out.push_back(instrument(exchange, code, name, code, 1));
    }
    sortLikeCentre(out);
    return out;
}

} // namespace fixtures
