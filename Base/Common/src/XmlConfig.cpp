#include <QV/Base/Common/XmlConfig.h>

#include <QV/Base/Common/Utils.h>

#include <QV/Base/Common/SplitText.h>

#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace QV {
namespace Base {
namespace Common {

struct XmlConfig::Document {
    pugi::xml_document xml;
};

XmlConfig::XmlConfig() : m_doc(new Document) {}

XmlConfig::XmlConfig(const std::string& path) : m_doc(new Document)
{
    loadFile(path);
}

XmlConfig::~XmlConfig() = default;

int XmlConfig::loadFile(const std::string& path)
{
    m_doc->xml.reset();
    m_text.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    std::ostringstream content;
    content << in.rdbuf();
    m_text = content.str();
    return parse();
}

int XmlConfig::loadText(const std::string& text)
{
    m_doc->xml.reset();
    m_text = text;
    return parse();
}

int XmlConfig::parse()
{
    const pugi::xml_parse_result result =
        m_doc->xml.load_buffer(m_text.data(), m_text.size(), pugi::parse_default, pugi::encoding_utf8);
    // An empty file is a document without nodes, not an error.
    if (result || result.status == pugi::status_no_document_element) return 0;
    m_doc->xml.reset();
    return -2;
}

const char* XmlConfig::findValue(const std::string& path) const
{
    std::vector<std::string> parts = splitTrimmed(path, '/');
    if (parts.size() < 2) return nullptr;
    const std::string key = parts.back();
    parts.pop_back();

    pugi::xml_node node = m_doc->xml.first_child();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        while (node && (node.type() != pugi::node_element || parts[i] != node.name())) node = node.next_sibling();
        if (!node) return nullptr;
        if (i + 1 < parts.size()) {
            node = node.first_child();
            if (!node) return nullptr;
        }
    }
    // The first item with this key that carries a value wins.
    for (pugi::xml_node item = node.child("item"); item; item = item.next_sibling("item")) {
        const pugi::xml_attribute k = item.attribute("key");
        if (!k || key != k.value()) continue;
        const char* value = item.attribute("value").value();
        if (value && *value) return value;
    }
    return nullptr;
}

std::string XmlConfig::getString(const std::string& path, const std::string& defaultValue) const
{
    const char* v = findValue(path);
    return v ? std::string(v) : defaultValue;
}

int XmlConfig::getInt(const std::string& path, int defaultValue) const
{
    const char* v = findValue(path);
    return v ? std::atoi(v) : defaultValue;
}

double XmlConfig::getDouble(const std::string& path, double defaultValue) const
{
    const char* v = findValue(path);
    return v ? std::atof(v) : defaultValue;
}

bool XmlConfig::getBool(const std::string& path, bool defaultValue) const
{
    const char* v = findValue(path);
    if (!v) return defaultValue;
    return std::strcmp(v, "true") == 0 || std::strcmp(v, "Y") == 0 || std::strcmp(v, "yes") == 0;
}

} // namespace Common
} // namespace Base
} // namespace QV
