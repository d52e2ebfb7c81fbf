#include "LogLines.h"

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/logger.h>
#include <log4cxx/spi/loggingevent.h>

#include <mutex>

namespace omdtest {
using namespace log4cxx;

class Appender : public AppenderSkeleton {
public:
    DECLARE_LOG4CXX_OBJECT(Appender)
    BEGIN_LOG4CXX_CAST_MAP()
    LOG4CXX_CAST_ENTRY(Appender)
    LOG4CXX_CAST_ENTRY_CHAIN(AppenderSkeleton)
    END_LOG4CXX_CAST_MAP()

    void append(const spi::LoggingEventPtr& event, helpers::Pool&) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(event->getRenderedMessage());
    }
    void close() override {}
    bool requiresLayout() const override { return false; }

    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

IMPLEMENT_LOG4CXX_OBJECT(Appender)

LogLines::LogLines() : m_appender(std::make_shared<Appender>())
{
    auto root = ::log4cxx::Logger::getRootLogger();
    root->setLevel(::log4cxx::Level::getInfo());
    root->addAppender(m_appender);
}

LogLines::~LogLines()
{
    ::log4cxx::Logger::getRootLogger()->removeAppender(m_appender);
}

std::vector<std::string> LogLines::find(const std::string& part) const
{
    std::lock_guard<std::mutex> lock(m_appender->mutex);
    std::vector<std::string> out;
    for (const std::string& l : m_appender->lines)
        if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
}

} // namespace omdtest
