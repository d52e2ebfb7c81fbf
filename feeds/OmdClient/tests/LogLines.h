#pragma once

#include <memory>
#include <string>
#include <vector>

namespace omdtest {
class Appender;

// Collects the messages written to the root logger while it lives.
class LogLines {
public:
    LogLines();
    ~LogLines();
    // Lines that contain `part`, in the order they were written.
    std::vector<std::string> find(const std::string& part) const;

private:
    std::shared_ptr<Appender> m_appender;
};
} // namespace omdtest
