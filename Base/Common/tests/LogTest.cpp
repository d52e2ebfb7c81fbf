#include <QV/Base/Common/Log.h>
#include <QV/Base/Common/LogMacros.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <chrono>
#include <thread>

using QV::Base::Common::Log;

namespace {

std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        logFile_ = ::testing::TempDir() + "qv-log-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
        ::setenv("QV_TEST_LOG_FILE", logFile_.c_str(), 1);
    }
    void TearDown() override
    {
        while (Log::uninit() != 0) {
        }
        QV::Base::Common::commonLibUninit();
        QV::Base::Common::commonLibUninit();
    }
    std::string logFile_;
};

} // namespace

TEST_F(LogTest, FormatKeepsExactly8191CharactersAndCutsLonger)
{
    const std::string exact(8191, 'a');
    EXPECT_EQ(Log::format("%s", exact.c_str()), exact);
    const std::string longer(8192, 'b');
    EXPECT_EQ(Log::format("%s", longer.c_str()), longer.substr(0, 8191));
    EXPECT_EQ(Log::format("%d-%s", 42, "x"), "42-x");
}

TEST_F(LogTest, ConfiguresFromFileAndHonoursLoggerLevels)
{
    ASSERT_EQ(Log::init(QV_TEST_DATA_DIR "/log-config.xml"), 0);
    EXPECT_TRUE(Log::isDebugEnabled(""));
    EXPECT_FALSE(Log::isDebugEnabled("QV"));
    EXPECT_TRUE(Log::isInfoEnabled("QV"));

    QV_LOG_INFO("QV", "hello %d", 7);
    QV_LOG_DEBUG("QV", "filtered by the check");
    // The write functions do not check again: a forced record reaches the appender.
    Log::debug("QV", "LogTest", "void f()", 12, "forced");
    Log::uninit();

    const std::string text = readAll(logFile_);
    EXPECT_NE(text.find("INFO QV [LogTest.cpp"), std::string::npos) << text;
    EXPECT_NE(text.find("hello 7"), std::string::npos);
    EXPECT_EQ(text.find("filtered by the check"), std::string::npos);
    EXPECT_NE(text.find("forced"), std::string::npos);
}

TEST_F(LogTest, MalformedConfigurationIsReported)
{
    const std::string bad = ::testing::TempDir() + "qv-bad-config.xml";
    std::ofstream(bad) << "<log4j:configuration><unclosed";
    EXPECT_EQ(Log::init(bad.c_str()), -1);
    // The flag stays set: a second init does not try again.
    EXPECT_EQ(Log::init(bad.c_str()), 0);
}

TEST_F(LogTest, LibraryInitIsReferenceCounted)
{
    using namespace QV::Base::Common;
    commonLibInit(QV_TEST_DATA_DIR "/log-config.xml");
    commonLibInit("/nonexistent/other.xml");
    EXPECT_TRUE(Log::isDebugEnabled(""));
    commonLibUninit();
    QV_LOG_INFO("", "still configured");
    commonLibUninit();
    commonLibUninit(); // one too many changes nothing
    EXPECT_NE(readAll(logFile_).find("still configured"), std::string::npos);
}

TEST_F(LogTest, ChangedConfigurationTakesEffectWhileRunning)
{
    const std::string path = ::testing::TempDir() + "qv-log-reload-config.xml";
    auto writeConfig = [&](const char* level) {
        std::ofstream(path) << "<?xml version=\"1.0\"?>\n"
                               "<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">\n"
                               "  <appender name=\"null\" class=\"org.apache.log4j.FileAppender\"><param name=\"File\" value=\"/dev/null\"/><layout class=\"org.apache.log4j.SimpleLayout\"/></appender>\n"
                               "  <logger name=\"QV.reload\"><level value=\""
                            << level << "\"/></logger>\n"
                               "  <root><priority value=\"info\"/><appender-ref ref=\"null\"/></root>\n"
                               "</log4j:configuration>\n";
    };
    writeConfig("error");
    Log::setWatchPeriod(20);
    ASSERT_EQ(Log::init(path.c_str()), 0);
    EXPECT_FALSE(Log::isInfoEnabled("QV.reload")); // also fills this thread's logger cache

    // Different size as well as time, so the change is seen even within one clock tick.
    writeConfig("debug");
    bool changed = false;
    for (int i = 0; i < 200 && !changed; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        changed = Log::isDebugEnabled("QV.reload");
    }
    Log::setWatchPeriod(8000);
    EXPECT_TRUE(changed);
}
