#include "iAsiaLineSplitter.h"

#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

void iAsiaLineSplitter::append(const void* data, std::size_t length)
{
    if (!data || !length) return;
    // Consumed bytes go once they are most of the buffer, so it does not grow with the stream.
    if (m_parsePos > 0 && m_parsePos * 2 >= m_buffer.size()) {
        m_buffer.erase(0, m_parsePos);
        m_searchFrom = m_searchFrom > m_parsePos ? m_searchFrom - m_parsePos : 0;
        m_parsePos = 0;
    }
    m_buffer.append(static_cast<const char*>(data), length);
}

iAsiaLineSplitter::Next iAsiaLineSplitter::next(std::string& line)
{
    const std::size_t from = m_searchFrom > m_parsePos ? m_searchFrom : m_parsePos;
    const std::size_t at = m_buffer.find("\r\n", from);
    if (at == std::string::npos) {
        // The CR of a CR LF cut between two reads is looked at again with the next bytes.
        const std::size_t back = m_buffer.empty() ? 0 : m_buffer.size() - 1;
        m_searchFrom = back > m_parsePos ? back : m_parsePos;
        if (m_buffer.size() - m_parsePos > kMaxLine) return Next::TooLong;
        return Next::NeedMore;
    }
    if (at - m_parsePos > kMaxLine) return Next::TooLong;
    line.assign(m_buffer, m_parsePos, at - m_parsePos);
    m_parsePos = at + 2;
    m_searchFrom = m_parsePos;
    return Next::Line;
}

void iAsiaLineSplitter::clear()
{
    m_buffer.clear();
    m_parsePos = 0;
    m_searchFrom = 0;
}

void iAsiaLineSplitter::splitFields(const std::string& line, std::vector<std::string>& fields)
{
    fields.clear();
    if (line.empty()) return;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        const std::size_t end = tab == std::string::npos ? line.size() : tab;
        std::size_t b = start, e = end;
        while (b < e && line[b] == ' ') ++b;
        while (e > b && line[e - 1] == ' ') --e;
        fields.emplace_back(b == e ? std::string(" ") : line.substr(b, e - b));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
}

} // namespace Adapter
} // namespace Base
} // namespace QV
