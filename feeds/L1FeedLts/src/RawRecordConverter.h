#pragma once

#include "CodeTable.h"
#include "L1Update.h"

#include <QV/Base/MDParser/SZBinaryBuffer.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace QV {
namespace Feeds {
namespace L1 {

// The texts of an instrument's prices read lately (`Width` wide) and their values, by a hash
// of the text: book prices move from column to column as the market moves, so a price column
// that changed mostly holds a text read a record or two before. A width of 0 keeps none
// (measured slower for the Shenzhen file, whose prices are a smaller share of its reading).
template <int Width>
struct PriceTexts {
    static constexpr int kSlots = 64;
    std::uint64_t key[kSlots][Width > 8 ? 2 : 1]; // the text's bytes
    double value[kSlots];
};
template <>
struct PriceTexts<0> {};

// Receives the converted records of one message, in order.
class L1Sink {
public:
    virtual ~L1Sink() = default;
    virtual void apply(const L1Update& update) = 0;
};

// Turns the exchanges' raw level-1 data that the hub forwards (kinds 4 to 8) into updates.
// Every record, line and binary message is read only inside the body it arrived in; the
// Shenzhen binary stream is reassembled across bodies. One thread at a time.
class RawRecordConverter {
public:
    // The broker flavour reads a few more columns, keeps time as integers and logs no
    // remainder warnings.
    enum class Flavour { Lts, Broker };

    explicit RawRecordConverter(Flavour flavour);
    ~RawRecordConverter();

    // A new or lost connection: the binary stream starts afresh.
    void reset();

    // `body` is the message body after the package head (its 8-byte prefix included).
    void convert(int kind, const char* body, std::size_t bodyLength, L1Sink& sink);

private:
    void show2003(const char* data, std::size_t length, std::size_t bodyLength, L1Sink& sink);
    void sjshq(const char* data, std::size_t length, std::size_t bodyLength, L1Sink& sink);
    void mktdt03(const char* data, std::size_t length, L1Sink& sink);
    void mktdt00(const char* data, std::size_t length, L1Sink& sink);
    void szBinary(const char* body, std::size_t bodyLength, L1Sink& sink);
    void snapshot300111(const char* m, std::size_t length, L1Sink& sink);
    void snapshot309011(const char* m, std::size_t length, L1Sink& sink);

public:
    // What was read from an instrument's last record of one layout: the record's bytes and
    // the value of each column read from them, in reading order. A column whose bytes are
    // the same again has the same value, so it is taken from here rather than read again.
    // A new memo is all zero, and zero bytes read as +0: it agrees with itself from the start.
    // Beside it, the instrument's recent price texts (`PriceTexts`).
    template <std::size_t Bytes, std::size_t Columns, int PriceWidth>
    struct Memo {
        static constexpr int kPriceWidth = PriceWidth;
        char bytes[Bytes];
        double value[Columns];
        std::uint8_t skip; // records still to be read without comparing
        PriceTexts<PriceWidth> prices;
        EntrySlot sinkEntry; // the sink's entry of the instrument
    };

private:
    Flavour m_flavour;
    std::unique_ptr<QV::Base::MDParser::SZBinaryBuffer> m_buffer;
    L1Update m_update;
    // One table of last records a layout, by code.
    CodeTable<Memo<265, 28, 8>> m_show2003Memo;
    CodeTable<Memo<352, 32, 0>> m_sjshqMemo;
    CodeTable<Memo<150, 8, 11>> m_md001Memo;
    CodeTable<Memo<400, 30, 11>> m_md002Memo;
    CodeTable<Memo<424, 32, 11>> m_md004Memo;
};

} // namespace L1
} // namespace Feeds
} // namespace QV
