#include "LtsListFiles.h"

#include <QV/Base/Common/Utils.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

namespace {

InstrumentKey listKey(Exchange exchange, const char* code, std::size_t length)
{
    InstrumentKey k;
    std::memset(static_cast<void*>(&k), 0, sizeof k);
    k.m_exchangeID = exchange;
    std::memcpy(k.m_instrumentID, code, std::min(length, sizeof k.m_instrumentID - 1));
    return k;
}

} // namespace

std::size_t LtsListFiles::readText(std::istream& in, const Sink& sink)
{
    std::size_t count = 0;
    char line[kMaxLine + 1];
    while (count < kMaxKeys) {
        in.getline(line, sizeof line);
        std::size_t length = static_cast<std::size_t>(in.gcount());
        if (in.bad() || (length == 0 && in.eof())) break;
        if (in.fail()) {
            // A line longer than we keep: its beginning counts, the rest is skipped.
            in.clear();
            in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        } else if (length > 0 && !in.eof()) {
            --length; // the line end that getline consumed
        }
        length = strnlen(line, std::min(length, kMaxLine));
        if (length > 6) {
            sink(listKey(Exchange::SSE, line, 6));
            ++count;
        }
        if (in.eof()) break;
    }
    return count;
}

std::size_t LtsListFiles::readXml(const char* data, std::size_t size, const Sink& sink, std::string& error)
{
    error.clear();
    if (size > kMaxXmlBytes) {
        error = "larger than " + std::to_string(kMaxXmlBytes) + " bytes";
        return 0;
    }
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(data, size);
    if (!parsed) {
        error = std::string(parsed.description()) + " at byte " + std::to_string(parsed.offset);
        return 0;
    }
    pugi::xml_node securities = doc.child("Securities");
    if (!securities)
        securities = doc.find_node([](const pugi::xml_node& n) { return std::strcmp(n.name(), "Securities") == 0; });
    if (!securities) {
        error = "no Securities element";
        return 0;
    }
    std::size_t count = 0;
    for (pugi::xml_node entry = securities.first_child(); entry && count < kMaxKeys; entry = entry.next_sibling()) {
        if (entry.type() != pugi::node_element || !entry.first_child()) continue; // an empty entry
        const pugi::xml_node id = entry.child("SecurityID");
        if (!id) continue;
        std::string code = id.child_value();
        Common::Utils::trim(code);
        if (code.empty()) continue;
        sink(listKey(Exchange::SZSE, code.data(), std::min<std::size_t>(code.size(), 31)));
        ++count;
    }
    return count;
}

bool LtsListFiles::readTextFile(const std::string& path, const Sink& sink, std::size_t& count)
{
    count = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    count = readText(in, sink);
    return true;
}

bool LtsListFiles::readXmlFile(const std::string& path, const Sink& sink, std::size_t& count, std::string& error)
{
    count = 0;
    error.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<char> data;
    char block[65536];
    while (in) {
        in.read(block, sizeof block);
        data.insert(data.end(), block, block + in.gcount());
        if (data.size() > kMaxXmlBytes) {
            error = "larger than " + std::to_string(kMaxXmlBytes) + " bytes";
            return true;
        }
    }
    if (in.bad()) {
        error = "read failed";
        return true;
    }
    count = readXml(data.data(), data.size(), sink, error);
    return true;
}

std::string LtsListFiles::shanghaiSecurities(const std::string& folder, const std::string& day)
{
    return folder + "/cpxx" + day.substr(std::min<std::size_t>(4, day.size())) + ".txt";
}

std::string LtsListFiles::shanghaiIndexes(const std::string& folder, const std::string& day)
{
    return folder + "/zsbx" + day.substr(std::min<std::size_t>(2, day.size())) + ".txt";
}

std::string LtsListFiles::shenzhenSecurities(const std::string& folder, const std::string& day)
{
    return folder + "/securities_" + day + ".xml";
}

std::string LtsListFiles::shenzhenIndexes(const std::string& folder, const std::string& day)
{
    return folder + "/indexinfo_" + day + ".xml";
}

} // namespace Adapter
} // namespace Base
} // namespace QV
