// Feeds arbitrary package bodies through the quote client's dispatch: the package codec, the
// handler table, reply delivery to pending requests and the quote and trade pushes. A read
// past the body or an exception that escapes shows up under the sanitizers.
#include "QuoteGate/QuoteClient.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Fixture {
    Fixture() : client(std::make_shared<kelmos::QuoteClient>("QUOTE-CLIENT"))
    {
        client->init("127.0.0.1", 1); // handler table in place; never started
        // Unsigned, so that summing any values the input carries wraps instead of overflowing.
        client->sigQuote.connect(
            [this](const std::shared_ptr<kelmos::QuoteData>& q) { sink += static_cast<std::uint64_t>(q->Levels[4].AskVol); });
        client->sigTrade.connect([this](const std::shared_ptr<kelmos::TradeData>& t) { sink += static_cast<std::uint64_t>(t->Vol); });
    }
    std::shared_ptr<kelmos::QuoteClient> client;
    volatile std::uint64_t sink = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture f;
    std::vector<unsigned char> body(data, data + size); // views end exactly where the input does
    // A request waiting for the message the input answers, under the input's own sequence, so
    // replies reach the typed delivery and not only the unknown-sequence path.
    if (body.size() >= 32) {
        int32_t msgId;
        std::memcpy(&msgId, &body[28], sizeof msgId);
        const int64_t seq = f.client->newContext(msgId, [](int64_t, const kelmos::ReplyPiece& p) {
            volatile size_t n = p.records.size() + (p.record ? 1 : 0) + (p.rsp ? p.rsp->ErrorMsg[127] : 0);
            (void)n;
        })->sequence;
        std::memcpy(&body[8], &seq, sizeof seq);
    }
    f.client->processor().onPackage(body.data(), static_cast<unsigned>(body.size()), nullptr);
    f.client->takeAllContexts();
    return 0;
}
