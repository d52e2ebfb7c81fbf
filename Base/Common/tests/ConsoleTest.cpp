#include <QV/Base/Common/App.h>
#include <QV/Base/Common/Console.h>
#include <QV/Base/Common/ConsoleRunningMode.h>

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

using namespace QV::Base::Common;

namespace {

class RecordingConsole : public Console {
public:
    std::vector<std::pair<std::string, std::vector<std::string>>> calls;

protected:
    void onCustomCommand(const std::string& word, const std::vector<std::string>& args) override
    {
        calls.emplace_back(word, args);
        Console::onCustomCommand(word, args);
    }
};

class FakeApp : public App {
public:
    explicit FakeApp(bool ok) : m_ok(ok) {}
    bool start() override { ++starts; return m_ok; }
    bool stop() override { ++stops; return true; }
    int starts = 0, stops = 0;

private:
    bool m_ok;
};

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return n;
}

} // namespace

TEST(ConsoleTest, SplitsWordsAtBlanksAndAnswersUnknownOnes)
{
    std::istringstream in("  status   all \n\n   \nQuit\nquit\nnever read\n");
    std::ostringstream out;
    RecordingConsole console;
    console.setStreams(in, out);
    console.run();

    ASSERT_EQ(console.calls.size(), 2u);
    EXPECT_EQ(console.calls[0].first, "status");
    EXPECT_EQ(console.calls[0].second, std::vector<std::string>{"all"});
    EXPECT_EQ(console.calls[1].first, "Quit");
    const std::string text = out.str();
    EXPECT_EQ(count(text, "please input command("), 5);
    EXPECT_EQ(count(text, "response time(bj):"), 3); // blank lines get no response line
    EXPECT_NE(text.find(" unknown command:Quit\n"), std::string::npos);
}

TEST(ConsoleTest, HelpListsRegisteredWordsInOrder)
{
    std::istringstream in("help\n");
    std::ostringstream out;
    Console console;
    console.setStreams(in, out);
    EXPECT_FALSE(console.addCommand("", "nothing"));
    EXPECT_TRUE(console.addCommand("zeta", "last"));
    EXPECT_TRUE(console.addCommand("alpha", "first"));
    EXPECT_TRUE(console.removeCommand("missing"));
    console.run(); // ends with the input

    EXPECT_NE(out.str().find("1:help\n2:quit\n3: alpha\tfirst\n4: zeta\tlast\n\n"), std::string::npos) << out.str();
}

TEST(ConsoleRunningModeTest, StopsTheAppInEveryCase)
{
    std::istringstream in("");
    std::ostringstream out;
    Console console;
    console.setStreams(in, out);

    FakeApp failing(false);
    EXPECT_EQ(ConsoleRunningMode::run("host", failing, console), -1);
    EXPECT_EQ(failing.stops, 1);
    EXPECT_TRUE(out.str().empty()); // the console did not run

    FakeApp good(true);
    EXPECT_EQ(ConsoleRunningMode::run("host", good, console), 0);
    EXPECT_EQ(good.starts, 1);
    EXPECT_EQ(good.stops, 1);
}

namespace {

class ThrowingConsole : public Console {
public:
    int calls = 0;

protected:
    void onCustomCommand(const std::string& word, const std::vector<std::string>&) override
    {
        ++calls;
        if (word == "boom") throw std::runtime_error("handler failed");
        throw 42;
    }
};

class ThrowingApp : public App {
public:
    bool start() override { throw std::runtime_error("cannot start"); }
    bool stop() override
    {
        ++stops;
        throw std::runtime_error("cannot stop");
    }
    int stops = 0;
};

} // namespace

TEST(ConsoleTest, ThrowingHandlerDoesNotEndTheConsole)
{
    std::istringstream in("boom\nother\nboom\n");
    std::ostringstream out;
    ThrowingConsole console;
    console.setStreams(in, out);
    console.run();
    EXPECT_EQ(console.calls, 3);
    EXPECT_EQ(count(out.str(), "please input command("), 4);
}

TEST(ConsoleRunningModeTest, ThrowingStartCountsAsFailedAndStillStops)
{
    std::istringstream in("");
    std::ostringstream out;
    Console console;
    console.setStreams(in, out);
    ThrowingApp app;
    EXPECT_EQ(ConsoleRunningMode::run("host", app, console), -1);
    EXPECT_EQ(app.stops, 1);
    EXPECT_TRUE(out.str().empty());
}
