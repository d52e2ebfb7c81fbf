// The row and push readers and the time texts, fed rows of texts made from the fuzz bytes:
// each field is a 2-byte tag, a 1-byte length and that many bytes. Every reader runs on the
// row, and the pushes go through an order book that records some of their numbers and holds
// entries of unknown outcome for them to match.
#include "APEXQCodes.h"
#include "APEXQOrderBook.h"
#include "APEXQPushRegistry.h"
#include "APEXQRowReaders.h"

#include <cstdlib>
#include <map>
#include <string>

using namespace QV::Base::Adapter;

namespace {

// The tags the readers ask for, so that short inputs reach them.
const long kTags[] = {507, 508, 511, 522, 524, 525, 527, 528, 571, 599, 603, 605, 615, 619, 636, 681, 682, 683,
                      684, 709, 719, 724, 750, 753, 757, 758, 761, 763, 826, 869, 886, 1013, 1053, 1209, 1216,
                      1235, 1255, 2083, 2085, 2086, 4082};

class FuzzRow : public APEXQRow {
public:
    std::map<long, std::string> fields;
    std::string text(long tag) const override
    {
        auto it = fields.find(tag);
        return it == fields.end() ? std::string() : it->second;
    }
    long number(long tag) const override { return APEXQCodes::leadingNumber(text(tag)); }
    double real(long tag) const override { return std::strtod(text(tag).c_str(), nullptr); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzRow row;
    std::size_t i = 0;
    while (i + 3 <= size) {
        const long tag = kTags[((data[i] << 8) | data[i + 1]) % (sizeof kTags / sizeof kTags[0])];
        const std::size_t n = data[i + 2];
        i += 3;
        if (n > size - i) break;
        row.fields[tag] = std::string(reinterpret_cast<const char*>(data + i), n);
        i += n;
    }
    std::string next;
    APEXQRowReaders::readOrder(row, "100001", next);
    APEXQRowReaders::readTrade(row, "100001", next);
    APEXQRowReaders::readPosition(row, "100001", next);
    APEXQRowReaders::readFunds(row);
    APEXQRowReaders::dumpRow(APEXQCodes::fillReportTitles(), row);
    for (const auto& f : row.fields) (void)APEXQCodes::timeFromText(f.second);

    static APEXQTiming timing = [] {
        APEXQTiming t;
        t.pendingCap = 64;
        return t;
    }();
    static APEXQOrderBook book("100001", timing, [](const std::shared_ptr<OrderRtn>&) {},
                               [](const std::shared_ptr<TradeRtn>&) {});
    APEXQPushRegistry::handleOrderReport(book, row);
    APEXQPushRegistry::handleFillReport(book, row);
    APEXQPushRegistry::handleCancelReport(book, row);
    if (size % 3 == 0) book.recordOrder(row.number(681), "F", nullptr);
    // An entry of unknown outcome like the row's order: waiting reports that match take it.
    if (size % 5 == 0) {
        auto o = APEXQRowReaders::zeroed<OrderInsert>();
        APEXQRowReaders::readOrderPart(row, "100001", o);
        const std::string ref = "U" + std::to_string(size % 64);
        book.forget(ref);
        if (book.enter(ref, o)) book.awaitNumber(ref, nullptr);
    }
    if (size % 7 == 0) book.onTimer(APEXQOrderBook::Clock::now() + std::chrono::hours(1));
    return 0;
}
