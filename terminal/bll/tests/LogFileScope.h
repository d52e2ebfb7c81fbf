#pragma once

#include <QV/Base/Common/Log.h>
#include <QV/Base/Common/LogMacros.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

// The program's log sent to a file of the test's own, at INFO and above, one "LEVEL message"
// line each, for as long as the scope lives. The log is configured once a process: a suite
// that uses this runs in its own process, and `active` tells whether the lines really arrive.
class LogFileScope {
public:
    explicit LogFileScope(const std::string& name)
        : m_file(::testing::TempDir() + name + "-" + std::to_string(::getpid()) + ".log"),
          m_config(::testing::TempDir() + name + "-" + std::to_string(::getpid()) + ".xml")
    {
        {
            std::ofstream out(m_config);
            out << "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                   "<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">\n"
                   "  <appender name=\"file\" class=\"org.apache.log4j.FileAppender\">\n"
                   "    <param name=\"File\" value=\"" << m_file << "\"/>\n"
                   "    <param name=\"Append\" value=\"false\"/>\n"
                   "    <layout class=\"org.apache.log4j.PatternLayout\"><param name=\"ConversionPattern\" value=\"%p %m%n\"/></layout>\n"
                   "  </appender>\n"
                   "  <root><priority value=\"info\"/><appender-ref ref=\"file\"/></root>\n"
                   "</log4j:configuration>\n";
        }
        m_initialised = QV::Base::Common::Log::init(m_config.c_str()) == 0;
        const std::string probe = name + " probe";
        QV_LOG_INFO("", "%s", probe.c_str());
        m_active = m_initialised && text().find(probe) != std::string::npos;
    }
    ~LogFileScope()
    {
        if (m_initialised) QV::Base::Common::Log::uninit();
        std::remove(m_file.c_str());
        std::remove(m_config.c_str());
    }
    LogFileScope(const LogFileScope&) = delete;
    LogFileScope& operator=(const LogFileScope&) = delete;

    bool initialised() const { return m_initialised; }
    bool active() const { return m_active; }
    std::string text() const
    {
        std::ifstream in(m_file);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

private:
    std::string m_file;
    std::string m_config;
    bool m_initialised = false;
    bool m_active = false;
};
