// The US index adapter: time texts, snapshots, frames, the allow-list and the index file.
#include "AdapterUSIndex_Quote.h"
#include "USIndexServer.h"
#include "USIndexText.h"

#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Common/XmlConfig.h>
#include <QV/Testing/UsIndexSource.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

using namespace QV::Base::Adapter;
using QV::Testing::UsIndexSource;

TEST(USIndexText, TimeTexts)
{
    struct Case {
        const char* text;
        int today;
        bool ok;
        int date, time;
    };
    const Case cases[] = {
        {"09 10 09:45:00 AM EST", 20190910, true, 20190910, 94500000},
        {"09 10 03:15:00 PM EST", 20190910, true, 20190910, 151500000},
        {"09 10 12:30 PM EST", 20190910, true, 20190910, 123000000}, // 12 PM is noon
        {"09 10 12:30 AM EST", 20190910, true, 20190910, 3000000},   // 12 AM is midnight
        {"12 31 04:00:00 PM EST", 20240101, true, 20231231, 160000000}, // last year's on 1 January
        {"Sep 10 04:00:00 PM EST", 20190911, true, 20190910, 160000000},
        {"02 30 04:00:00 PM EST", 20190910, true, 0, 160000000}, // no calendar date: day 0
        // -1: left as it was. Not five tokens: nothing is read.
        {"09 10 04:00:00 PM", 20190910, false, -1, -1},
        // A clock that cannot be read leaves the time alone, never the day.
        {"09 10 13:30:00 AM EST", 20190910, true, 20190910, 133000000}, // a 24-hour "AM" hour
        {"09 10 13:30:00 PM EST", 20190910, false, 20190910, -1},
        {"09 10 24:00:00 AM EST", 20190910, false, 20190910, -1},
        {"09 10 09:60:00 AM EST", 20190910, false, 20190910, -1},
        {"09 10 0930 AM EST", 20190910, false, 20190910, -1},
        {"02 30 13:30:00 PM EST", 20190910, false, 0, -1},
    };
    for (const auto& c : cases) {
        int32_t date = -1, time = -1;
        EXPECT_EQ(c.ok, USIndexText::timeConvert(c.text, c.today, date, time)) << c.text;
        EXPECT_EQ(c.date, date) << c.text;
        EXPECT_EQ(c.time, time) << c.text;
    }
}

TEST(USIndexText, FramesAndSnapshots)
{
    const std::string two = UsIndexSource::snapshot("SPX", 4500, "09 10 04:00:00 PM EST", 123) + "|" +
                            UsIndexSource::snapshot("DJI", 35000, "09 10 04:00:00 PM EST", 456);
    const std::string stream = UsIndexSource::frame(16, two) + UsIndexSource::frame(17, "x");
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        USIndexText::Framer f;
        std::vector<int> types;
        uint16_t type;
        std::string body;
        f.append(stream.data(), cut);
        while (f.pop(type, body)) types.push_back(type);
        f.append(stream.data() + cut, stream.size() - cut);
        while (f.pop(type, body)) types.push_back(type);
        EXPECT_EQ((std::vector<int>{16, 17}), types) << cut;
    }
    L2Index index;
    ASSERT_TRUE(USIndexText::parseToL2Index(UsIndexSource::snapshot("SPX", 4500, "09 10 04:00:00 PM EST", 123),
                                            "USINDEXES", 20190910, index));
    EXPECT_EQ(Exchange::INDEX, index.m_instrumentKey.m_exchangeID);
    EXPECT_EQ(std::string("USINDEX\0", 8), std::string(index.m_source, 8)); // seven characters at most
    const double last = index.m_lastPrice;
    const int64_t volume = index.m_volume;
    EXPECT_EQ(4500.0, last);
    EXPECT_EQ(123, volume);
    EXPECT_FALSE(USIndexText::parseToL2Index("SPX;1;2", "S", 20190910, index));
}

namespace {
struct Indices {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> codes;
    void add(const L2Index* r)
    {
        std::lock_guard<std::mutex> lock(mutex);
        codes.push_back(r->m_instrumentKey.m_instrumentID);
        changed.notify_all();
    }
    bool wait(std::size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return codes.size() >= n; });
    }
};
} // namespace

TEST(AdapterUSIndex, ListensAdmitsOnlyAllowedPeersRecordsAndStartsAgain)
{
    char pattern[] = "/tmp/qv_usindex_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    // A free port for the listener.
    int port = 0;
    {
        boost::asio::io_context io;
        boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
        port = probe.local_endpoint().port();
    }
    QV::Base::Common::XmlConfig config;
    ASSERT_EQ(0, config.loadText("<configure><adapters><item key=\"realMD\" value=\"idx\"/><item key=\"pluginDir\" value=\"" +
                                 std::string(QV_PLUGIN_DIR) + "\"/><idx><item key=\"dll\" value=\"QV_Adapter_MHUSA.dll\"/>"
                                 "<item key=\"source\" value=\"USINDEX\"/><item key=\"quoteAddrs\" value=\"tcp://127.0.0.1:" +
                                 std::to_string(port) + "\"/><item key=\"allowedPeers\" value=\"127.0.0.1\"/>"
                                 "<item key=\"recordFile\" value=\"" + folder + "\"/></idx></adapters></configure>"));
    AdapterFactory factory;
    factory.loadConfig(config);
    auto adapter = factory.createQuoteAdapter("idx");
    ASSERT_TRUE(adapter);
    Indices seen;
    adapter->sigL2Index.connect([&](const L2Index* r) { seen.add(r); });
    for (int run = 1; run <= 2; ++run) {
        ASSERT_EQ(0, adapter->start());
        UsIndexSource stranger;
        ASSERT_TRUE(stranger.connect(port, "127.0.0.2"));
        EXPECT_TRUE(stranger.waitClosed()); // not on the list: closed at once
        UsIndexSource source;
        ASSERT_TRUE(source.connect(port));
        const std::string body = UsIndexSource::snapshot("SPX", 4500, "09 10 04:00:00 PM EST", 1) + "|" +
                                 UsIndexSource::snapshot("DJI", 35000, "09 10 04:00:00 PM EST", 2) + "|" +
                                 UsIndexSource::snapshot("NDX", 15000, "09 10 04:00:00 PM EST", 3);
        const std::string frame = UsIndexSource::frame(16, body);
        ASSERT_TRUE(source.send(frame.substr(0, 5))); // the head split across receptions
        ASSERT_TRUE(source.send(frame.substr(5) + UsIndexSource::frame(17, "dropped")));
        ASSERT_TRUE(seen.wait(3u * run));
        adapter->stop();
    }
    EXPECT_EQ((std::vector<std::string>{"SPX", "DJI", "NDX", "SPX", "DJI", "NDX"}), seen.codes);
    std::string file;
    for (auto& f : std::filesystem::recursive_directory_iterator(folder))
        if (f.path().filename().string().find("_Index@") != std::string::npos) file = f.path();
    ASSERT_FALSE(file.empty());
    std::ifstream in(file);
    int lines = 0;
    for (std::string l; std::getline(in, l);) ++lines;
    EXPECT_EQ(2, lines); // one line per message, written before the file closed
    std::filesystem::remove_all(folder);
}
