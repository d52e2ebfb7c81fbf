// The push path as the adapter runs it: pushes read one after another by one UfxSubCallback,
// whose column positions are kept from one push to the next while the names stay the same, and
// handed over the way the strand takes a burst (one buffer, each push at its offset, an empty
// one as a null pointer). The input is a series of pushes, each a 2-byte little-endian length
// and that many bytes (the last one takes what is left). Every push is read twice, first from
// a block of its own exact size at an odd address, so a read past its end or an unaligned read
// shows, then from the burst's buffer; each record raised must equal the push read afresh
// without the kept columns, and a push that cannot be read must raise nothing.
#include "UfxColumns.h"
#include "UfxSubCallback.h"

#include <log4cxx/level.h>
#include <log4cxx/logger.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace QV::Base::Adapter;

namespace {

struct Harness {
    UfxSubCallback callback;
    int raised = 0;
    UfxSubscriber last;
    Harness()
    {
        // Untraced, as the host runs it: pushes are read in place, not through a holder.
        log4cxx::Logger::getRootLogger()->setLevel(log4cxx::Level::getInfo());
        callback.m_sigSubscriber.connect([this](boost::shared_ptr<UfxSubscriber> r) {
            ++raised;
            std::memcpy(&last, r.get(), sizeof last); // padding too: the records are compared whole
        });
    }
    void check(const char* data, int length)
    {
        // The same bytes, kept aside to be read afresh.
        std::vector<char> copy(data, data + (data ? length : 0));
        raised = 0;
        callback.readPush(data, length);
        IF2UnPacker* u = copy.empty() ? nullptr : NewUnPacker(copy.data(), static_cast<unsigned int>(copy.size()));
        if (u) u->AddRef();
        const bool readable = u && !u->IsEOF();
        if (raised != (readable ? 1 : 0)) std::abort();
        if (readable) {
            UfxSubscriber fresh;
            ReadSubscriber(u, fresh);
            if (std::memcmp(&fresh, &last, sizeof fresh) != 0) std::abort();
        }
        if (u) u->Release();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static Harness* h = new Harness;
    std::vector<std::pair<const uint8_t*, std::size_t>> pushes;
    std::size_t at = 0;
    while (at < size && pushes.size() < 64) {
        std::size_t n = size - at;
        if (n >= 2) {
            const std::size_t declared = std::size_t(data[at]) | std::size_t(data[at + 1]) << 8;
            at += 2;
            n = std::min(declared, size - at);
        } else {
            at = size;
            n = 0;
        }
        pushes.emplace_back(data + at, n);
        at += n;
    }
    // Each in a block of its own, at an odd address.
    for (std::size_t i = 0; i < pushes.size(); ++i) {
        const std::size_t shift = 1 + i % 7;
        std::unique_ptr<char[]> block(new char[shift + pushes[i].second]);
        std::memcpy(block.get() + shift, pushes[i].first, pushes[i].second);
        h->check(pushes[i].second > 0 ? block.get() + shift : nullptr, static_cast<int>(pushes[i].second));
    }
    // As the strand takes a burst: one buffer, each push where it was appended.
    std::string bytes;
    std::vector<std::pair<std::size_t, int>> where;
    for (const auto& p : pushes) {
        where.emplace_back(bytes.size(), static_cast<int>(p.second));
        bytes.append(reinterpret_cast<const char*>(p.first), p.second);
    }
    for (const auto& w : where) h->check(w.second > 0 ? bytes.data() + w.first : nullptr, w.second);
    return 0;
}
