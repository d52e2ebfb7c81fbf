#include <QV/Base/Common/Log.h>
#include <QV/Base/Common/LogMacros.h>

#include <gtest/gtest.h>

#include <log4cxx/basicconfigurator.h>
#include <log4cxx/fileappender.h>
#include <log4cxx/helpers/pool.h>
#include <log4cxx/level.h>
#include <log4cxx/logger.h>
#include <log4cxx/patternlayout.h>
#include <log4cxx/simplelayout.h>
#include <log4cxx/spi/loggingevent.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <chrono>
#include <thread>

#include <dirent.h>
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

namespace {

// How many of this process's open files are the given file (the facade's own writer makes one
// more beside the appender's).
int openCopies(const std::string& path)
{
    char wanted[4096];
    if (!::realpath(path.c_str(), wanted)) return 0;
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (dirent* e = ::readdir(dir)) {
            char target[4096];
            const std::string link = std::string("/proc/self/fd/") + e->d_name;
            const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
            if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == wanted) ++count;
        }
        ::closedir(dir);
    }
    return count;
}

std::string layoutConfig(const std::string& file, const std::string& layout, const std::string& extra = "")
{
    return "<?xml version=\"1.0\"?>\n"
           "<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">\n"
           "  <appender name=\"file\" class=\"org.apache.log4j.FileAppender\"><param name=\"File\" value=\"" +
           file + "\"/>" + extra + layout +
           "</appender>\n"
           "  <root><priority value=\"debug\"/><appender-ref ref=\"file\"/></root>\n"
           "</log4j:configuration>\n";
}

std::string patternLayout(const std::string& pattern)
{
    return "<layout class=\"org.apache.log4j.PatternLayout\"><param name=\"ConversionPattern\" value=\"" + pattern +
           "\"/></layout>";
}

// The text log4cxx's own layout makes of the same record.
std::string log4cxxText(const log4cxx::LayoutPtr& layout, const std::string& logger, const log4cxx::LevelPtr& level,
                        const std::string& message, const char* file, int line)
{
    log4cxx::spi::LocationInfo where(file, file, "void f()", line);
    auto event = std::make_shared<log4cxx::spi::LoggingEvent>(logger, level, message, where);
    log4cxx::helpers::Pool pool;
    std::string out;
    layout->format(out, event, pool);
    return out;
}

std::string digitsMasked(std::string text)
{
    for (char& c : text)
        if (c >= '0' && c <= '9') c = '#';
    return text;
}

} // namespace

// Set-ups the facade writes itself give the bytes log4cxx's layout gives; the time stamp is
// compared by its shape (and its figures where no date is in the pattern).
TEST_F(LogTest, LinesWrittenByTheFacadeMatchTheLayoutByteForByte)
{
    const ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    struct Case {
        std::string layout;
        bool dated;
    } cases[] = {
        {patternLayout("%d{yyyy-MM-dd HH:mm:ss.SSS} %-5p %m%n"), true},
        {patternLayout("%p %c [%F:%L] %m%n"), false},
        {patternLayout("%5p|%-12c|%8L|%m%%%n"), false},
        {patternLayout("%d %level %logger %message%n"), true},
        {patternLayout("[%d{ABSOLUTE}] %m%n"), true},
        {"<layout class=\"org.apache.log4j.SimpleLayout\"/>", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string file = scratch.path() + "/line-" + std::to_string(++n) + ".log";
        const std::string config = scratch.path() + "/line-" + std::to_string(n) + ".xml";
        std::ofstream(config) << layoutConfig(file, c.layout);
        ASSERT_EQ(Log::init(config.c_str()), 0);
        Log::info("QV.line", "LogTest.cpp", "void f()", 42, "order 7 entered, price 10.50\tok");
        Log::warn("", "LogTest.cpp", "void f()", 7, "");
        Log::error("QV.line.deeper", "Some/Dir/File.cpp", "void f()", 123456, "x");
        EXPECT_EQ(openCopies(file), 2) << c.layout << ": the facade did not write this set-up itself";

        auto appender = std::dynamic_pointer_cast<log4cxx::FileAppender>(log4cxx::Logger::getRootLogger()->getAppender("file"));
        ASSERT_TRUE(appender);
        const log4cxx::LayoutPtr layout = appender->getLayout();
        const std::string expected = log4cxxText(layout, "QV.line", log4cxx::Level::getInfo(), "order 7 entered, price 10.50\tok", "LogTest.cpp", 42) +
                                     log4cxxText(layout, "root", log4cxx::Level::getWarn(), "", "LogTest.cpp", 7) +
                                     log4cxxText(layout, "QV.line.deeper", log4cxx::Level::getError(), "x", "Some/Dir/File.cpp", 123456);
        Log::uninit();
        const std::string written = readAll(file);
        if (c.dated) EXPECT_EQ(digitsMasked(written), digitsMasked(expected)) << c.layout;
        else EXPECT_EQ(written, expected) << c.layout;
    }
}

// What the facade cannot spell exactly stays with log4cxx: lines with other characters go
// through the appender, in order with the facade's own; set-ups it does not know are not
// written twice; a threshold holds.
TEST_F(LogTest, FacadeWritesOnlyWhatItSpellsExactly)
{
    const ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string file = scratch.path() + "/mixed.log";
    const std::string config = scratch.path() + "/mixed.xml";
    std::ofstream(config) << layoutConfig(file, patternLayout("%p %m%n"),
                                          "<param name=\"Threshold\" value=\"INFO\"/><param name=\"Encoding\" value=\"UTF-8\"/>");
    ASSERT_EQ(Log::init(config.c_str()), 0);
    Log::info("QV", "F", "f", 1, "first");
    Log::info("QV", "F", "f", 1, "text \xe8\x82\xa1\xe7\xa5\xa8");
    Log::debug("QV", "F", "f", 1, "below the threshold");
    Log::info("QV", "F", "f", 1, "last");
    Log::uninit();
    EXPECT_EQ(readAll(file), "INFO first\nINFO text \xe8\x82\xa1\xe7\xa5\xa8\nINFO last\n");

    // Layouts and patterns it does not spell: log4cxx alone writes.
    for (const std::string& layout : {patternLayout("%t %m%n"), patternLayout("%.3m%n"), patternLayout("%d{dd MMM yyyy} %m%n"),
                                      std::string("<layout class=\"org.apache.log4j.xml.XMLLayout\"/>")}) {
        const std::string other = scratch.path() + "/other.log";
        std::ofstream(config) << layoutConfig(other, layout);
        ASSERT_EQ(Log::init(config.c_str()), 0);
        Log::info("QV", "F", "f", 1, "plain");
        EXPECT_EQ(openCopies(other), 1) << layout;
        Log::uninit();
        EXPECT_NE(readAll(other).find("plain"), std::string::npos) << layout;
    }
}

// A host that sets up log4cxx in code, after lines were already logged without appenders,
// finds its lines in its file.
TEST_F(LogTest, AppendersAddedInCodeReceiveTheFacadesLines)
{
    const ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string file = scratch.path() + "/host.log";
    EXPECT_EQ(Log::init(""), 0);
    Log::info("QV.host", "F", "f", 1, "before any appender");
    auto layout = std::make_shared<log4cxx::PatternLayout>("%-5p %m%n");
    auto appender = std::make_shared<log4cxx::FileAppender>(layout, file, true);
    log4cxx::BasicConfigurator::configure(appender);
    Log::info("QV.host", "F", "f", 1, "after the appender");
    EXPECT_EQ(openCopies(file), 2);
    // Taken away in code as well: the lines go nowhere, as log4cxx would send them.
    log4cxx::BasicConfigurator::resetConfiguration();
    Log::info("QV.host", "F", "f", 1, "after the reset");
    Log::uninit();
    EXPECT_EQ(readAll(file), "INFO  after the appender\n");
}

// A file named relative to the working folder stays the one the appender opened when the
// program moves to another folder.
TEST_F(LogTest, RelativeFileStaysWhereTheAppenderOpenedIt)
{
    const ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const ScratchFolder elsewhere;
    ASSERT_FALSE(elsewhere.path().empty());
    const std::string config = scratch.path() + "/relative.xml";
    std::ofstream(config) << layoutConfig("relative.log", patternLayout("%m%n"));
    {
        WorkingFolder cwd(scratch.path());
        ASSERT_TRUE(cwd.ok());
        ASSERT_EQ(Log::init(config.c_str()), 0);
    }
    WorkingFolder cwd(elsewhere.path());
    ASSERT_TRUE(cwd.ok());
    Log::info("QV", "F", "f", 1, "written after moving");
    EXPECT_EQ(openCopies(scratch.path() + "/relative.log"), 2);
    Log::uninit();
    EXPECT_EQ(readAll(scratch.path() + "/relative.log"), "written after moving\n");
    EXPECT_FALSE(std::filesystem::exists(elsewhere.path() + "/relative.log"));
}
