#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace logcapture {
class CaptureAppender;
}

// Collects the messages written to the root logger while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines() const;
    // Lines that contain `part`.
    std::vector<std::string> find(const std::string& part) const;
    // Lines logged at WARN or above.
    std::vector<std::string> warnings() const;
    void clear();

private:
    std::shared_ptr<logcapture::CaptureAppender> m_appender;
};
