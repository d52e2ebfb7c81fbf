#include <QV/Base/Common/Log.h>
#include <QV/Base/Common/LogMacros.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <chrono>
#include <thread>

#include <unistd.h>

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
        m_logFile = ::testing::TempDir() + "qv-log-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
        ::setenv("QV_TEST_LOG_FILE", m_logFile.c_str(), 1);
        std::remove(m_logFile.c_str()); // a file left by an earlier run must not answer for this one
    }
    void TearDown() override
    {
        while (Log::uninit() != 0) {
        }
        QV::Base::Common::commonLibUninit();
        QV::Base::Common::commonLibUninit();
    }
    std::string m_logFile;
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
    QV_LOG_INFO("QV", "text %s", "\xe8\x82\xa1\xe7\xa5\xa8"); // UTF-8 stays UTF-8 in any locale
    QV_LOG_DEBUG("QV", "filtered by the check");
    // The write functions do not check again: a forced record reaches the appender.
    Log::debug("QV", "LogTest", "void f()", 12, "forced");
    Log::uninit();

    const std::string text = readAll(m_logFile);
    EXPECT_NE(text.find("INFO QV [LogTest.cpp"), std::string::npos) << text;
    EXPECT_NE(text.find("hello 7"), std::string::npos);
    EXPECT_NE(text.find("text \xe8\x82\xa1\xe7\xa5\xa8"), std::string::npos);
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
    EXPECT_NE(readAll(m_logFile).find("still configured"), std::string::npos);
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

namespace {

// A fresh folder per test, removed with everything in it afterwards.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = ::testing::TempDir() + "qv-log-XXXXXX";
        if (::mkdtemp(pattern.data())) m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

void copyFile(const std::string& from, const std::string& to)
{
    std::ofstream(to) << readAll(from);
}

// Leaves the working folder as it found it, also when an assertion fails.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& path)
    {
        char buffer[4096];
        if (::getcwd(buffer, sizeof buffer)) m_previous = buffer;
        m_ok = ::chdir(path.c_str()) == 0;
    }
    ~WorkingFolder()
    {
        if (!m_previous.empty() && ::chdir(m_previous.c_str()) != 0) {
        }
    }
    bool ok() const { return m_ok; }

private:
    std::string m_previous;
    bool m_ok = false;
};

} // namespace

TEST_F(LogTest, NullPathReadsConfigXmlOfTheWorkingFolderAndEmptyPathNothing)
{
    const ScratchFolder scratch;
    const std::string& folder = scratch.path();
    ASSERT_FALSE(folder.empty());
    copyFile(QV_TEST_DATA_DIR "/log-config.xml", folder + "/config.xml");
    WorkingFolder cwd(folder);
    ASSERT_TRUE(cwd.ok());

    QV::Base::Common::commonLibInit(nullptr);
    QV_LOG_INFO("", "from the default file");
    QV::Base::Common::commonLibUninit();

    // An empty name is watched but configures nothing: the file is neither emptied nor written.
    EXPECT_EQ(Log::init(""), 0);
    QV_LOG_INFO("", "nowhere");
    Log::uninit();

    const std::string text = readAll(m_logFile);
    EXPECT_NE(text.find("from the default file"), std::string::npos) << text;
    EXPECT_EQ(text.find("nowhere"), std::string::npos) << text;
}

TEST_F(LogTest, MissingFileIsAppliedOnceItAppears)
{
    const ScratchFolder scratch;
    const std::string& folder = scratch.path();
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/later.xml";
    Log::setWatchPeriod(20);
    EXPECT_EQ(Log::init(path.c_str()), 0);

    // Placed whole (written beside it, then renamed), so the watch never sees half a file.
    copyFile(QV_TEST_DATA_DIR "/log-config.xml", path + ".new");
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
    // The watch applies the file on its own thread: wait until records reach its appender.
    bool applied = false;
    for (int i = 0; i < 200 && !applied; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QV_LOG_INFO("QV", "probe %d", i);
        applied = readAll(m_logFile).find("probe") != std::string::npos;
    }
    Log::setWatchPeriod(8000);
    ASSERT_TRUE(applied);
    EXPECT_FALSE(Log::isDebugEnabled("QV"));
    Log::uninit();
}

TEST_F(LogTest, RestartAfterTheLastUninitUsesTheNewPath)
{
    using namespace QV::Base::Common;
    const ScratchFolder scratch;
    const std::string& folder = scratch.path();
    ASSERT_FALSE(folder.empty());
    const std::string first = folder + "/first.xml";
    std::ofstream(first) << "<?xml version=\"1.0\"?>\n"
                            "<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">\n"
                            "  <logger name=\"QV\"><level value=\"error\"/></logger>\n"
                            "  <root><priority value=\"error\"/></root>\n"
                            "</log4j:configuration>\n";
    commonLibInit(first.c_str());
    EXPECT_FALSE(Log::isInfoEnabled("QV"));
    commonLibUninit();

    commonLibInit(QV_TEST_DATA_DIR "/log-config.xml");
    EXPECT_TRUE(Log::isInfoEnabled("QV"));
    QV_LOG_INFO("QV", "second start");
    commonLibUninit();
    EXPECT_NE(readAll(m_logFile).find("second start"), std::string::npos);
}

// A program started under the C locale (a minimal container) still logs readable Chinese:
// the first commonLibInit falls back to UTF-8. Run in a fresh process, since log4cxx keeps
// the converter it made first.
TEST_F(LogTest, ChineseIsReadableUnderTheCLocale)
{
    const std::string config = ::testing::TempDir() + "qv-log-locale-config.xml";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n"
                             "<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">\n"
                             "  <appender name=\"file\" class=\"org.apache.log4j.FileAppender\">\n"
                             "    <param name=\"File\" value=\"${QV_TEST_LOG_FILE}\"/><param name=\"Append\" value=\"false\"/>\n"
                             "    <layout class=\"org.apache.log4j.PatternLayout\"><param name=\"ConversionPattern\" value=\"%m%n\"/></layout>\n"
                             "  </appender>\n"
                             "  <root><priority value=\"debug\"/><appender-ref ref=\"file\"/></root>\n"
                             "</log4j:configuration>\n";
    const std::string stock = "\xe8\x82\xa1\xe7\xa5\xa8"; // no Encoding set: the appender follows the locale
    for (const char* environment : {"C", "POSIX", "xx_NOWHERE.UTF-8"}) {
        ::setenv("LC_ALL", environment, 1);
        ::testing::FLAGS_gtest_death_test_style = "threadsafe";
        EXPECT_EXIT(
            {
                QV::Base::Common::commonLibInit(config.c_str());
                QV_LOG_INFO("", "text %s", stock.c_str());
                QV::Base::Common::commonLibUninit();
                std::exit(readAll(m_logFile).find("text " + stock) != std::string::npos ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << environment << ": " << readAll(m_logFile);
    }
    ::unsetenv("LC_ALL");
}

// An object of static lifetime may log from its destructor: by then the thread's own caches
// are gone (a use after free before).
TEST_F(LogTest, DestructorsOfStaticObjectsCanLogAtExit)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            QV::Base::Common::commonLibInit(QV_TEST_DATA_DIR "/log-config.xml");
            QV_LOG_WARN("QV.exit", "started"); // log4cxx's own objects outlive what is made after
            static struct LogsAtExit {
                ~LogsAtExit() { QV_LOG_WARN("QV.exit", "static object gone"); }
            } atExit;
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_NE(readAll(m_logFile).find("static object gone"), std::string::npos) << readAll(m_logFile);
}
