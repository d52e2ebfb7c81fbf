#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// Raw DEFLATE (RFC 1951: no zlib header, no checksum), the body of every Vozud frame. One
// object per user, not for concurrent use; its zlib streams are kept and reset per message.
class VozudDeflate {
public:
    // A message inflates to at most this many bytes.
    static constexpr std::size_t kMaxText = 10u * 1024u * 1024u;

    enum class Inflated { Ok, Failed, Cut, TooLarge };

    VozudDeflate();
    ~VozudDeflate();
    VozudDeflate(const VozudDeflate&) = delete;
    VozudDeflate& operator=(const VozudDeflate&) = delete;

    // Replaces `out` with the compressed text; false when zlib fails.
    bool deflate(const char* text, std::size_t length, std::string& out);
    // Replaces `out` with the inflated body: Ok only for a complete stream of at most `cap`
    // bytes; otherwise `out` holds what inflated before the stop. The output grows as data
    // really inflates.
    Inflated inflate(const void* body, std::size_t length, std::string& out, std::size_t cap = kMaxText);

private:
    struct Streams;
    std::unique_ptr<Streams> m_streams;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
