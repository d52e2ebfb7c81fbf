#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

// Cuts the received byte stream into CR LF lines and lines into TAB fields. One connection's
// splitter is used by one thread at a time (the connection's strand).
class iAsiaLineSplitter {
public:
    // A line that has not ended after this many bytes is no line of the protocol.
    static constexpr std::size_t kMaxLine = 64 * 1024;

    enum class Next { Line, NeedMore, TooLong };

    void append(const void* data, std::size_t length);
    // The next whole line without its CR LF; TooLong when the unfinished line passed kMaxLine.
    Next next(std::string& line);
    void clear();
    std::size_t buffered() const { return m_buffer.size() - m_parsePos; }

    // The fields of a line: TAB-separated, blanks trimmed, an empty field a single blank.
    // An empty line (a CR LF alone) gives no field.
    static void splitFields(const std::string& line, std::vector<std::string>& fields);

private:
    std::string m_buffer;
    std::size_t m_parsePos = 0;
    std::size_t m_searchFrom = 0;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
