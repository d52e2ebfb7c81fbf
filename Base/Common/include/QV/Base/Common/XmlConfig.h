#pragma once

#include <QV/Base/Common/Export.h>

#include <memory>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Common {

// Typed look-ups into a small XML configuration by slash-separated path. A value is the
// "value" attribute of the <item key="..."> child named by the path's last component:
//   "/configure/adapters/trade" -> <configure><adapters><item key="trade" value="..."/>
// Every look-up returns its default when the value is missing or empty.
// Loads and look-ups on one reader must not run on different threads at once.
class QV_COMMON_API XmlConfig {
public:
    XmlConfig();
    explicit XmlConfig(const std::string& path);
    ~XmlConfig();
    XmlConfig(const XmlConfig&) = delete;
    XmlConfig& operator=(const XmlConfig&) = delete;

    // 0 loaded; -1 the file cannot be opened; -2 not well-formed XML.
    int loadFile(const std::string& path);
    // 0 loaded; -2 not well-formed XML.
    int loadText(const std::string& text);

    std::string getString(const std::string& path, const std::string& defaultValue) const;
    int getInt(const std::string& path, int defaultValue) const;
    double getDouble(const std::string& path, double defaultValue) const;
    bool getBool(const std::string& path, bool defaultValue) const;

private:
    struct Document;

    int parse();
    // The value text of the path's item, or null when there is none (or it is empty).
    const char* findValue(const std::string& path) const;

    std::unique_ptr<Document> m_doc;
    std::string m_text;
};

} // namespace Common
} // namespace Base
} // namespace QV
