#include "LogCapture.h"

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/helpers/object.h>
#include <log4cxx/logger.h>
#include <log4cxx/spi/loggingevent.h>

namespace logcapture {
using namespace log4cxx;

class CaptureAppender : public AppenderSkeleton {
public:
    DECLARE_LOG4CXX_OBJECT(CaptureAppender)
    BEGIN_LOG4CXX_CAST_MAP()
    LOG4CXX_CAST_ENTRY(CaptureAppender)
    LOG4CXX_CAST_ENTRY_CHAIN(AppenderSkeleton)
    END_LOG4CXX_CAST_MAP()

    void append(const spi::LoggingEventPtr& event, helpers::Pool&) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(event->getRenderedMessage());
        if (event->getLevel()->isGreaterOrEqual(Level::getWarn())) warnings.push_back(event->getRenderedMessage());
    }
    void close() override {}
    bool requiresLayout() const override { return false; }

    mutable std::mutex mutex;
    std::vector<std::string> lines;
    std::vector<std::string> warnings;
};

IMPLEMENT_LOG4CXX_OBJECT(CaptureAppender)
} // namespace logcapture

LogCapture::LogCapture() : m_appender(std::make_shared<logcapture::CaptureAppender>())
{
    auto root = log4cxx::Logger::getRootLogger();
    root->setLevel(log4cxx::Level::getDebug());
    root->addAppender(m_appender);
}

LogCapture::~LogCapture()
{
    log4cxx::Logger::getRootLogger()->removeAppender(m_appender);
}

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard<std::mutex> lock(m_appender->mutex);
    return m_appender->lines;
}

std::vector<std::string> LogCapture::find(const std::string& part) const
{
    std::vector<std::string> out;
    for (const std::string& l : lines()) {
        if (l.find(part) != std::string::npos) out.push_back(l);
    }
    return out;
}

std::vector<std::string> LogCapture::warnings() const
{
    std::lock_guard<std::mutex> lock(m_appender->mutex);
    return m_appender->warnings;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> lock(m_appender->mutex);
    m_appender->lines.clear();
    m_appender->warnings.clear();
}
