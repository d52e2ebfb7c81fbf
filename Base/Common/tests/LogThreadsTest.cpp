// The log facade under load: threads log at every level, through the lines the facade writes
// itself and through log4cxx, while the configuration file is applied again and again. Run
// under ThreadSanitizer by the test command.
#include <QV/Base/Common/Log.h>

#include "LogHooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using QV::Base::Common::Log;
using QV::Base::Common::LogHooks;

namespace {

std::string wholeFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Two appenders: one the facade writes itself, one whose layout (the thread's name) only
// log4cxx spells. Each variant names its own files and turns the levels of one logger round.
std::string reloadedConfig(const std::string& direct, const std::string& viaLog4cxx, bool quietThreads)
{
    return std::string("<?xml version=\"1.0\"?>\n"
                       "<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">\n"
                       "  <appender name=\"direct\" class=\"org.apache.log4j.FileAppender\"><param name=\"File\" value=\"") +
           direct +
           "\"/><layout class=\"org.apache.log4j.PatternLayout\"><param name=\"ConversionPattern\" "
           "value=\"%d %-5p %c %F:%L - %m%n\"/></layout></appender>\n"
           "  <appender name=\"viaLog4cxx\" class=\"org.apache.log4j.FileAppender\"><param name=\"File\" value=\"" +
           viaLog4cxx +
           "\"/><layout class=\"org.apache.log4j.PatternLayout\"><param name=\"ConversionPattern\" "
           "value=\"%d [%t] %p %c - %m%n\"/></layout></appender>\n"
           "  <logger name=\"QV.threads\"><level value=\"" +
           (quietThreads ? "warn" : "debug") +
           "\"/></logger>\n"
           "  <logger name=\"QV.threads.log4cxx\"><level value=\"debug\"/><appender-ref ref=\"viaLog4cxx\"/></logger>\n"
           "  <root><priority value=\"" +
           (quietThreads ? "debug" : "info") + "\"/><appender-ref ref=\"direct\"/></root>\n" +
           (quietThreads ? "  <!-- quiet -->\n" : "") + "</log4j:configuration>\n";
}

void logAtEveryLevel(const std::string& logger, const std::string& message)
{
    if (Log::isDebugEnabled(logger)) Log::debug(logger, __FILE__, __func__, __LINE__, message);
    if (Log::isInfoEnabled(logger)) Log::info(logger, __FILE__, __func__, __LINE__, message);
    if (Log::isWarnEnabled(logger)) Log::warn(logger, __FILE__, __func__, __LINE__, message);
    if (Log::isErrorEnabled(logger)) Log::error(logger, __FILE__, __func__, __LINE__, message);
    if (Log::isFatalEnabled(logger)) Log::fatal(logger, __FILE__, __func__, __LINE__, message);
}

// Written whole and then moved into place, as the watcher may read it at any moment.
void replaceFile(const std::string& path, const std::string& text)
{
    std::ofstream(path + ".new") << text;
    std::rename((path + ".new").c_str(), path.c_str());
}

// One line stopped by the hook once its way is chosen, and what the applies did meanwhile.
struct HeldLine {
    std::mutex mutex;
    std::condition_variable changed;
    std::thread::id writer;
    bool stopped = false;
    bool released = false;
    bool applyWaited = false;
    bool applied = false;

    template <class Condition>
    bool waitFor(Condition condition)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), condition);
    }
    void update(bool HeldLine::*flag)
    {
        std::lock_guard<std::mutex> lock(mutex);
        this->*flag = true;
        changed.notify_all();
    }
};

HeldLine& heldLine()
{
    static HeldLine line;
    return line;
}

void holdTheWritersLine(LogHooks::Event event)
{
    HeldLine& held = heldLine();
    switch (event) {
    case LogHooks::LineChosen: {
        std::unique_lock<std::mutex> lock(held.mutex);
        if (std::this_thread::get_id() != held.writer || held.stopped) return;
        held.stopped = true;
        held.changed.notify_all();
        held.changed.wait_for(lock, std::chrono::seconds(30), [&] { return held.released; });
        break;
    }
    case LogHooks::ApplyWaits: held.update(&HeldLine::applyWaited); break;
    case LogHooks::Applied: held.update(&HeldLine::applied); break;
    }
}

class LogThreads : public ::testing::Test {
protected:
    void TearDown() override
    {
        LogHooks::set(nullptr);
        while (Log::uninit() != 0) {
        }
        Log::setWatchPeriod(8000);
        for (const std::string& f : m_files) std::remove(f.c_str());
    }
    std::string scratch(const std::string& leaf)
    {
        m_files.push_back(::testing::TempDir() + "qv-log-threads-" + leaf);
        std::remove(m_files.back().c_str());
        return m_files.back();
    }
    std::vector<std::string> m_files;
};

} // namespace

TEST_F(LogThreads, EveryLevelFromManyThreadsWhileTheConfigurationIsAppliedAgain)
{
    const std::string path = scratch("config.xml");
    const std::string files[2][2] = {{scratch("a.log"), scratch("a-log4cxx.log")}, {scratch("b.log"), scratch("b-log4cxx.log")}};
    replaceFile(path, reloadedConfig(files[0][0], files[0][1], false));
    Log::setWatchPeriod(2);
    ASSERT_EQ(Log::init(path.c_str()), 0);

    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &stop] {
            const std::string loggers[] = {"", "QV.threads", "QV.threads.log4cxx", "QV.threads.n" + std::to_string(t)};
            for (unsigned i = 0; !stop.load(); ++i) {
                // Every eighth message holds a byte the facade leaves to log4cxx's encoder.
                const std::string message = "t" + std::to_string(t) + " n" + std::to_string(i) + (i % 8 == 0 ? " \xe4\xb8\xad" : "");
                logAtEveryLevel(loggers[i % 4], message);
            }
        });

    // Each change is seen once a marker logged after it reaches the new file.
    bool applied = true;
    for (int round = 1; round <= 6 && applied; ++round) {
        const auto& now = files[round % 2];
        replaceFile(path, reloadedConfig(now[0], now[1], round % 2 == 1));
        const std::string marker = "applied " + std::to_string(round);
        applied = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!applied && std::chrono::steady_clock::now() < deadline) {
            Log::error("QV.threads.log4cxx", __FILE__, __func__, __LINE__, marker);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            applied = wholeFile(now[0]).find(" - " + marker + "\n") != std::string::npos &&
                      wholeFile(now[1]).find(" - " + marker + "\n") != std::string::npos;
        }
        EXPECT_TRUE(applied) << "round " << round;
    }
    stop = true;
    for (auto& thread : threads) thread.join();
    Log::uninit();

    // Every line is whole: one record's text, never two records' parts.
    const std::regex direct(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} (DEBUG|INFO |WARN |ERROR|FATAL) [A-Za-z0-9.]* )"
                            R"([^ ]+:\d+ - (t\d n\d+( \xe4\xb8\xad| \?)?|applied \d))");
    const std::regex viaLog4cxx(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} \[[^\]]*\] (DEBUG|INFO|WARN|ERROR|FATAL) )"
                                R"(QV\.threads\.log4cxx - (t\d n\d+( \xe4\xb8\xad| \?)?|applied \d))");
    for (const auto& pair : files)
        for (int k = 0; k < 2; ++k) {
            std::istringstream lines(wholeFile(pair[k]));
            std::size_t count = 0;
            for (std::string line; std::getline(lines, line); ++count)
                ASSERT_TRUE(std::regex_match(line, k == 0 ? direct : viaLog4cxx)) << pair[k] << ": " << line;
            EXPECT_GT(count, 0u) << pair[k];
        }
}

// A line whose appenders and files are chosen is written through them before a new
// configuration takes them away: one written beside the apply could go through a closed
// appender, or through the old configuration's file beside the new one's writers of the same
// file, with nothing keeping the two from interleaving.
TEST_F(LogThreads, AConfigurationAppliedWhileALineIsWrittenWaitsForTheLine)
{
    const std::string path = scratch("held-config.xml");
    const std::string direct = scratch("held.log"), viaLog4cxx = scratch("held-log4cxx.log");
    replaceFile(path, reloadedConfig(direct, viaLog4cxx, false));
    Log::setWatchPeriod(2);
    ASSERT_EQ(Log::init(path.c_str()), 0);
    LogHooks::set(holdTheWritersLine);

    bool quiet = false;
    // Written by the facade itself, and by log4cxx (whose record also holds the facade's file).
    struct Case {
        std::string logger;
        std::string message;
    };
    const Case cases[] = {{"", "held root"}, {"QV.threads.log4cxx", "held log4cxx"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        HeldLine& held = heldLine();
        {
            std::lock_guard<std::mutex> lock(held.mutex);
            held.writer = std::thread::id();
            held.stopped = held.released = held.applyWaited = held.applied = false;
        }
        std::thread writer([&] {
            {
                std::lock_guard<std::mutex> lock(held.mutex);
                held.writer = std::this_thread::get_id();
            }
            Log::error(c.logger, __FILE__, __func__, __LINE__, c.message);
        });
        const bool stopped = held.waitFor([&] { return held.stopped; });
        EXPECT_TRUE(stopped);
        if (stopped) {
            quiet = !quiet;
            replaceFile(path, reloadedConfig(direct, viaLog4cxx, quiet));
            EXPECT_TRUE(held.waitFor([&] { return held.applyWaited || held.applied; }));
            EXPECT_FALSE(held.applied) << "applied while the line was being written";
        }
        held.update(&HeldLine::released);
        writer.join();
        EXPECT_TRUE(held.waitFor([&] { return held.applied; }));
    }
    LogHooks::set(nullptr);
    Log::uninit();

    const std::string facadeFile = wholeFile(direct);
    EXPECT_NE(facadeFile.find(" - held root\n"), std::string::npos) << facadeFile;
    EXPECT_NE(facadeFile.find(" - held log4cxx\n"), std::string::npos) << facadeFile;
    EXPECT_NE(wholeFile(viaLog4cxx).find(" - held log4cxx\n"), std::string::npos);
}

// Two appenders of one configuration name the same file: a record log4cxx writes there in
// parts (a long one, with a character its encoder replaces) through the one has no line the
// facade writes through the other in between.
TEST_F(LogThreads, TwoAppendersOfOneFileNeverInterleaveTheirLines)
{
    const std::string path = scratch("same-config.xml");
    const std::string file = scratch("same.log");
    auto appender = [&file](const char* name) {
        return std::string("  <appender name=\"") + name + "\" class=\"org.apache.log4j.FileAppender\"><param name=\"File\" value=\"" +
               file +
               "\"/><layout class=\"org.apache.log4j.PatternLayout\"><param name=\"ConversionPattern\" "
               "value=\"%d %p %c - %m%n\"/></layout></appender>\n";
    };
    replaceFile(path, "<?xml version=\"1.0\"?>\n<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">\n" +
                          appender("first") + appender("second") +
                          "  <logger name=\"QV.same\" additivity=\"false\"><appender-ref ref=\"second\"/></logger>\n"
                          "  <root><priority value=\"debug\"/><appender-ref ref=\"first\"/></root>\n"
                          "</log4j:configuration>\n");
    ASSERT_EQ(Log::init(path.c_str()), 0);

    const std::string record = std::string(3000, 'x') + " \xe4\xb8\xad";
    std::atomic<bool> done{false};
    std::thread lines([&done] {
        for (unsigned i = 0; !done.load(); ++i) Log::info("QV.same", __FILE__, __func__, __LINE__, "n" + std::to_string(i));
    });
    for (int i = 0; i < 200; ++i) Log::info("", __FILE__, __func__, __LINE__, record);
    done = true;
    lines.join();
    Log::uninit();

    const std::regex whole(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} INFO (root - x{3000} (\xe4\xb8\xad|\?)|QV\.same - n\d+))");
    std::istringstream text(wholeFile(file));
    std::size_t records = 0;
    for (std::string line; std::getline(text, line);) {
        ASSERT_TRUE(std::regex_match(line, whole)) << line.substr(0, 200);
        records += line.size() > 3000;
    }
    EXPECT_EQ(records, 200u);
}
