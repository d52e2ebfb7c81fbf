#include <QV/Base/Common/RawDataPlayer.h>

#include <QV/Base/Common/RawDataFormat.h>
#include <QV/Base/Common/UTC.h>

#include "RawDataTestSupport.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using QV::Base::Common::RawDataFormat;
using QV::Base::Common::RawDataPlayer;
using QV::Base::Common::UTC;
namespace qt = QV::Base::Common::testing;

namespace {

// 2024-01-31 09:30:00 Beijing time.
const int64_t kBase = 1706664600000000LL;
const int64_t kSecond = 1000000;

struct Rec {
    std::string message;
    int64_t offset; // microseconds after kBase
};

std::string records(const std::vector<Rec>& recs)
{
    std::string out;
    for (const Rec& r : recs) {
        RawDataFormat::appendRecord(out, UTC(kBase + r.offset), r.message.data(), static_cast<uint32_t>(r.message.size()));
    }
    return out;
}

class RawDataPlayerTest : public ::testing::Test {
protected:
    boost::asio::io_context io;
    RawDataPlayer::StrandPtr strand = boost::make_shared<boost::asio::io_service::strand>(io);
    qt::ScratchDir dir;

    struct Seen {
        std::string message;
        std::string timeText;
        std::chrono::steady_clock::time_point at;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Seen> seen;

    std::unique_ptr<RawDataPlayer> makePlayer(const std::string& first, const std::string& last)
    {
        std::unique_ptr<RawDataPlayer> player(new RawDataPlayer(strand, dir / "L1", first, last));
        player->setFileDelays(0, 0);
        player->sigRawData.connect([this](char* data, int size, std::string timeText) {
            EXPECT_EQ('\n', data[size]);
            std::lock_guard<std::mutex> lock(mutex);
            seen.push_back({std::string(data, static_cast<size_t>(size)), timeText, std::chrono::steady_clock::now()});
            changed.notify_all();
        });
        return player;
    }
    std::vector<std::string> messages()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out;
        for (const Seen& s : seen) out.push_back(s.message);
        return out;
    }
};

TEST_F(RawDataPlayerTest, PlaysEachDatesFilesInOrderSkippingGapsAndDamage)
{
    std::string damagedHead = records({{"bad-1", 0}}) + records({{"", 0}}) + records({{"never", 0}});
    std::string lyingLength = records({{"lie-1", 0}, {"lie-2", 0}});
    lyingLength[34 + 26] = '\x7f'; // the second record claims far more than is left
    std::string before1970 = records({{"old-1", 0}, {"old-2", 0}});
    before1970.replace(34, 4, "1969"); // the second record

    qt::writeFile(dir / "20240131.L1.qvdat", records({{"a1", 0}, {"a2", 0}}) + std::string(12, 't'));
    qt::writeFile(dir / "20240131.L1.qvdat.1", records({{"b1", 0}}));
    // number 2 is missing: one failed open, the date goes on
    qt::writeFile(dir / "20240131.L1.qvdat.3", damagedHead);
    qt::writeFile(dir / "20240131.L1.qvdat.4", lyingLength);
    qt::writeFile(dir / "20240131.L1.qvdat.5", before1970);
    qt::writeFile(dir / "20240201.L1.qvdat", records({{"c1", 0}}));
    qt::writeFile(dir / "20240203.L1.qvdat", records({{"not in range", 0}}));

    auto player = makePlayer("20240131", "20240202");
    EXPECT_EQ(0, player->start());
    EXPECT_EQ(0, player->start());
    io.run(); // ends when the last date is done

    EXPECT_EQ((std::vector<std::string>{"a1", "a2", "b1", "bad-1", "lie-1", "old-1", "c1"}), messages());
    EXPECT_EQ("20240131,093000.000000", seen.at(0).timeText);
}

TEST_F(RawDataPlayerTest, DateRangeDefaultsToTodayAndNeverRunsBackwards)
{
    const std::string today = UTC().toBeiJing1().substr(0, 8);
    qt::writeFile(dir / (today + ".L1.qvdat"), records({{"today", 0}}));
    qt::writeFile(dir / "20240131.L1.qvdat", records({{"first", 0}}));
    qt::writeFile(dir / "20240201.L1.qvdat", records({{"second", 0}}));

    auto todayOnly = makePlayer("", "");
    todayOnly->start();
    io.run();
    EXPECT_EQ(std::vector<std::string>{"today"}, messages());

    seen.clear();
    auto backwards = makePlayer("20240131", "20240130");
    backwards->start();
    io.restart();
    io.run();
    EXPECT_EQ(std::vector<std::string>{"first"}, messages());
}

TEST_F(RawDataPlayerTest, PacingDelayFollowsTheSpeed)
{
    const struct {
        int64_t gap;
        int speed;
        int64_t wait;
    } cases[] = {
        {50 * kSecond, 0, 50 * kSecond},  {50 * kSecond, 4, 10 * kSecond},
        {50 * kSecond, -1, 100 * kSecond}, {200 * kSecond, 0, 0},
        {200 * kSecond, -3, 0},           {101 * kSecond, 0, 0},
        {101 * kSecond - 1, 0, 101 * kSecond - 1}, {7, 2, 2},
        {0, 0, 0},                        {50 * kSecond, -2147483647 - 1, 86400 * kSecond},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.wait, RawDataPlayer::pacingDelay(c.gap, c.speed)) << c.gap << " at speed " << c.speed;
    }
}

TEST_F(RawDataPlayerTest, WaitsAsRecordedAndMeasuresFromTheLatestTime)
{
    const int64_t ms = 1000;
    // The third record goes back in time: emitted at once; the fourth waits 40 ms after the second.
    qt::writeFile(dir / "20240131.L1.qvdat", records({{"r1", 0}, {"r2", 40 * ms}, {"r3", 10 * ms}, {"r4", 80 * ms}}));
    auto player = makePlayer("20240131", "20240131");
    player->start();
    io.run();
    ASSERT_EQ((std::vector<std::string>{"r1", "r2", "r3", "r4"}), messages());
    EXPECT_GE(seen[1].at - seen[0].at, std::chrono::milliseconds(39));
    EXPECT_GE(seen[3].at - seen[1].at, std::chrono::milliseconds(39));
    EXPECT_LT(seen[2].at - seen[1].at, seen[3].at - seen[2].at);
}

TEST_F(RawDataPlayerTest, StopCutsAWaitShortAndEmitsOnlyTheRecordInProgress)
{
    qt::writeFile(dir / "20240131.L1.qvdat", records({{"r1", 0}, {"r2", 60 * kSecond}, {"r3", 61 * kSecond}}));
    qt::writeFile(dir / "20240131.L1.qvdat.1", records({{"next", 0}}));
    auto player = makePlayer("20240131", "20240131");
    player->start();
    const auto began = std::chrono::steady_clock::now();
    std::thread runner([this] { io.run(); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [this] { return !seen.empty(); }));
    }
    // Queued behind the handler that emitted r1, so r2's wait has begun when stop comes.
    boost::asio::post(*strand, [&player] { player->stop(); });
    runner.join(); // nothing is left to run: the 60-second wait is gone
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(20));
    EXPECT_EQ((std::vector<std::string>{"r1", "r2"}), messages());

    // A new start goes on with the next file.
    player->start();
    io.restart();
    std::thread again([this] { io.run(); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [this] { return seen.size() == 3; }));
    }
    player.reset(); // destroyed while its timer is queued
    again.join();
    EXPECT_EQ((std::vector<std::string>{"r1", "r2", "next"}), messages());
}

TEST_F(RawDataPlayerTest, SlotMayStopOrDestroyThePlayer)
{
    qt::writeFile(dir / "20240131.L1.qvdat", records({{"r1", 0}, {"r2", 0}}));
    qt::writeFile(dir / "20240131.L1.qvdat.1", records({{"s1", 0}, {"s2", 0}}));

    auto player = makePlayer("20240131", "20240131");
    RawDataPlayer* raw = player.get();
    player->sigRawData.connect([raw](char*, int, std::string) { raw->stop(); });
    player->start();
    io.run();
    EXPECT_EQ(std::vector<std::string>{"r1"}, messages());

    player->sigRawData.disconnect_all_slots();
    std::vector<std::string> got;
    player->sigRawData.connect([&](char* data, int size, std::string) {
        got.emplace_back(data, static_cast<size_t>(size));
        player.reset();
    });
    raw->start();
    io.restart();
    io.run();
    EXPECT_EQ(std::vector<std::string>{"s1"}, got);
    EXPECT_EQ(nullptr, player);
}

} // namespace
