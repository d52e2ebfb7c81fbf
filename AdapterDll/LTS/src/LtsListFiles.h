#pragma once

#include <QV/Base/Adapter/MDRecords.h>

#include <cstddef>
#include <functional>
#include <istream>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// The exchanges' daily instrument lists that the level-2 adapter subscribes from when the
// host gave no instruments: Shanghai's text lists (one code in the first six characters of
// each line longer than six) and Shenzhen's XML lists (the "SecurityID" of each entry under
// "Securities"). The files come from outside: lines, entries and file sizes are capped, and
// a list that cannot be read gives what was read before the fault (none for bad XML), with
// the fault in `error`. Any thread; no state.
class LtsListFiles {
public:
    using Sink = std::function<void(const InstrumentKey& key)>;

    static constexpr std::size_t kMaxLine = 1023;          // characters kept of a text line
    static constexpr std::size_t kMaxKeys = 200000;        // keys taken from one list
    static constexpr std::size_t kMaxXmlBytes = 64u << 20; // larger Shenzhen lists are refused

    // Shanghai lists: exchange 5, the code the line's first six characters. Returns the keys given.
    static std::size_t readText(std::istream& in, const Sink& sink);
    // Shenzhen lists: exchange 6, the code the entry's SecurityID trimmed of blanks (at most
    // 31 characters). Returns the keys given; `error` is empty unless the text was refused.
    static std::size_t readXml(const char* data, std::size_t size, const Sink& sink, std::string& error);

    // The file forms; false when the file cannot be opened (or read, for XML).
    static bool readTextFile(const std::string& path, const Sink& sink, std::size_t& count);
    static bool readXmlFile(const std::string& path, const Sink& sink, std::size_t& count, std::string& error);

    // The four list names of a Beijing day yyyymmdd in `folder`.
    static std::string shanghaiSecurities(const std::string& folder, const std::string& day); // cpxxMMDD.txt
    static std::string shanghaiIndexes(const std::string& folder, const std::string& day);    // zsbxyyMMDD.txt
    static std::string shenzhenSecurities(const std::string& folder, const std::string& day); // securities_D.xml
    static std::string shenzhenIndexes(const std::string& folder, const std::string& day);    // indexinfo_D.xml
};

} // namespace Adapter
} // namespace Base
} // namespace QV
