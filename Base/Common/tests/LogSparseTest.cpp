// A log site reached on every push writes a few lines a second and says how many it left out.
#include <QV/Base/Common/Log.h>
#include <QV/Base/Common/LogMacros.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

using QV::Base::Common::Log;

// A named namespace: a unity batch joins this file with the other tests.
namespace logsparse {

TEST(LogSparse, TheBudgetLetsAFewLinesThroughEachSecondAndCountsTheRest)
{
    QV::Base::Common::detail::LogBudget budget(5);
    const struct {
        long long second;
        int calls;
        int written;
        long long firstLeftOut; // what the first line written in that second reports
    } steps[] = {
        {100, 1000, 5, 0},
        {100, 10, 0, 0},
        {101, 3, 3, 1005}, // the next second's first line says what the last one left out
        {105, 7, 5, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.second);
        int written = 0;
        long long first = -1;
        for (int i = 0; i < s.calls; ++i) {
            long long leftOut = -1;
            if (budget.takeAt(s.second, leftOut)) {
                if (first < 0) first = leftOut;
                ++written;
            }
        }
        EXPECT_EQ(written, s.written);
        if (s.written > 0) EXPECT_EQ(first, s.firstLeftOut);
    }
}

void pushArrived(int n)
{
    QV_LOG_INFO_SPARSE("QV", 5, "onRtnOrder %d", n);
}

TEST(LogSparse, ABurstThroughTheMacroWritesAFewLines)
{
    const std::string file = ::testing::TempDir() + "qv-log-sparse.log";
    ::setenv("QV_TEST_LOG_FILE", file.c_str(), 1);
    std::remove(file.c_str());
    ASSERT_EQ(Log::init(QV_TEST_DATA_DIR "/log-config.xml"), 0);
    for (int n = 0; n < 2000; ++n) pushArrived(n);
    while (Log::uninit() != 0) {
    }
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    int lines = 0;
    const std::regex line("onRtnOrder \\d+");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it) ++lines;
    // Five a second; a burst may straddle a second's edge.
    EXPECT_GE(lines, 5);
    EXPECT_LE(lines, 10);
    EXPECT_NE(text.find("INFO QV"), std::string::npos) << "at the info level";
    EXPECT_NE(text.find("onRtnOrder 0"), std::string::npos) << "the first push is written";
    std::remove(file.c_str());
}

} // namespace logsparse
