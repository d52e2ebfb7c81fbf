#include <QV/Base/Common/RawDataSaver.h>

#include <QV/Base/Common/RawDataFormat.h>
#include <QV/Base/Common/UTC.h>

#include "RawDataTestSupport.h"

#include <boost/asio/io_context.hpp>
#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

using QV::Base::Common::RawDataFormat;
using QV::Base::Common::RawDataSaver;
using QV::Base::Common::UTC;
namespace qt = QV::Base::Common::testing;

namespace {

std::string today()
{
    return UTC().toBeiJing1().substr(0, 8);
}

class RawDataSaverTest : public ::testing::Test {
protected:
    boost::asio::io_context io;
    RawDataSaver::StrandPtr strand = boost::make_shared<boost::asio::io_service::strand>(io);
    qt::ScratchDir dir;

    // Everything ready to run now (the flush timer keeps a started recorder busy).
    void drain()
    {
        io.restart();
        io.poll();
    }
    // Until no work is left: after stop.
    void finish()
    {
        io.restart();
        io.run();
    }
    // Messages of every file of a folder, in file-name order (which is the numbering order
    // for up to nine further files).
    std::vector<std::string> allMessages(const std::string& folder)
    {
        std::vector<std::string> all;
        for (const std::string& name : qt::listFiles(folder)) {
            const qt::ReadBack back = qt::readRecords(folder + "/" + name);
            all.insert(all.end(), back.messages.begin(), back.messages.end());
        }
        return all;
    }
};

TEST_F(RawDataSaverTest, RecordsWhatArrivesWhileStartedIntoTodaysFile)
{
    const std::string folder = dir / "md/deeper";
    {
        RawDataSaver saver(strand, folder + "/L1", 0);
        saver.write("before start");
        drain();
        EXPECT_FALSE(std::filesystem::exists(folder)); // nothing opened yet

        ASSERT_EQ(0, saver.start());
        EXPECT_EQ(0, saver.start());
        const std::string bytes("a,b\nc\0d", 7);
        saver.write(bytes);
        saver.write("");
        saver.write("last");
        EXPECT_EQ(0, saver.stop());
        EXPECT_EQ(0, saver.stop());
        saver.write("after stop");
        // Destroyed with everything still queued: the queued work keeps what it needs.
    }
    finish();

    const std::vector<std::string> files = qt::listFiles(folder);
    ASSERT_EQ(1u, files.size());
    const std::string date = files[0].substr(0, 8);
    EXPECT_TRUE(date == today() || date < today()) << files[0];
    EXPECT_EQ(date + ".L1.qvdat", files[0]);

    const std::string content = qt::readFile(folder + "/" + files[0]);
    EXPECT_EQ(7u + 29 + 29 + 4 + 29, content.size());
    // The empty message gives a record of length 0, which readers take as the end of valid data.
    const qt::ReadBack back = qt::readRecords(folder + "/" + files[0]);
    EXPECT_EQ(std::vector<std::string>{std::string("a,b\nc\0d", 7)}, back.messages);
    EXPECT_EQ(RawDataFormat::RECORD_INVALID_HEAD, back.end);
    EXPECT_EQ(date, back.timeTexts[0].substr(0, 8));
}

TEST_F(RawDataSaverTest, EveryStartOfADayOpensTheNextNumberedFile)
{
    RawDataSaver saver(strand, dir / "L1", 0);
    const std::string date = today();
    auto runOnce = [&](const std::string& message) {
        ASSERT_EQ(0, saver.start());
        saver.write(message);
        saver.stop();
    };
    runOnce("first");
    // Restarting before the strand has closed the old file: each record still goes to the
    // file of its own run.
    runOnce("second");
    drain();
    qt::writeFile(dir / (date + ".L1.qvdat.bak"), ""); // extension bak counts as 0
    runOnce("third");
    drain();
    qt::writeFile(dir / (date + ".L1.qvdat.7"), "");
    runOnce("fourth");
    finish();
    if (today() != date) GTEST_SKIP() << "midnight passed during the test";

    const auto messagesOf = [&](const std::string& suffix) {
        return qt::readRecords(dir / (date + ".L1.qvdat" + suffix)).messages;
    };
    EXPECT_EQ(std::vector<std::string>{"first"}, messagesOf(""));
    EXPECT_EQ(std::vector<std::string>{"second"}, messagesOf(".1"));
    EXPECT_EQ(std::vector<std::string>{"third"}, messagesOf(".2"));
    EXPECT_EQ(std::vector<std::string>{"fourth"}, messagesOf(".8"));
}

TEST_F(RawDataSaverTest, ReplacesTheFileOnceItHoldsMoreThanTheLimit)
{
    const struct {
        int megabytes;
        std::vector<uintmax_t> sizes;
    } cases[] = {
        // 429-byte records: the 2446th finds 1,049,005 > 1,048,576 bytes and opens the next file.
        {1, {2445u * 429, 55u * 429}},
        {0, {2500u * 429}},
        {-1, {2500u * 429}},
    };
    const std::string message(400, 'm');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.megabytes);
        const std::string folder = dir / ("limit" + std::to_string(c.megabytes));
        RawDataSaver saver(strand, folder + "/L1", c.megabytes);
        ASSERT_EQ(0, saver.start());
        for (int i = 0; i < 2500; ++i) saver.write(message);
        saver.stop();
        finish();
        std::vector<uintmax_t> sizes;
        for (const std::string& name : qt::listFiles(folder)) sizes.push_back(std::filesystem::file_size(folder + "/" + name));
        EXPECT_EQ(c.sizes, sizes);
    }
}

TEST_F(RawDataSaverTest, KeepsWritingTheOldFileWhileTheNextCannotBeOpened)
{
    const std::string folder = dir / "md";
    const std::string moved = dir / "moved";
    RawDataSaver saver(strand, folder + "/L1", 1);
    saver.setRetryInterval(0);
    ASSERT_EQ(0, saver.start());
    const std::string filler(1024 * 1024, 'f');
    saver.write("r0");
    saver.write(filler); // the file now holds more than the limit
    drain();

    // The folder goes away and a plain file takes its name: the next file cannot be opened.
    std::filesystem::rename(folder, moved);
    qt::writeFile(folder, "blocker");
    saver.write("r1");
    saver.write("r2");
    drain();

    std::filesystem::remove(folder);
    saver.write("r3");
    saver.write("r4");
    saver.stop();
    finish();

    EXPECT_EQ((std::vector<std::string>{"r0", filler, "r1", "r2"}), allMessages(moved));
    EXPECT_EQ((std::vector<std::string>{"r3", "r4"}), allMessages(folder));
}

// A file-size limit makes the disk "full" for this process only: writes past it fail with
// EFBIG (SIGXFSZ ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        EXPECT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &m_saved));
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = m_saved;
        small.rlim_cur = bytes;
        EXPECT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    struct rlimit m_saved {};
    void (*m_handler)(int) = SIG_DFL;
};

std::string numbered(int i, std::size_t size)
{
    std::string message = std::to_string(i) + ":";
    message.resize(size, 'x');
    return message;
}

TEST_F(RawDataSaverTest, AFullFileLosesNoRecordTheNextFileTakesThemAll)
{
    std::vector<std::string> sent;
    RawDataSaver saver(strand, dir / "L1", 0);
    {
        FileSizeLimit limit(1 << 20);
        ASSERT_EQ(0, saver.start());
        for (int i = 0; i < 5000; ++i) {
            sent.push_back(numbered(i, 1000));
            saver.write(sent.back());
        }
        saver.stop();
        finish();
    }

    EXPECT_EQ(0u, saver.droppedRecords());
    const std::vector<std::string> files = qt::listFiles(dir.str());
    ASSERT_GE(files.size(), 5u);
    for (const std::string& name : files) {
        EXPECT_LE(std::filesystem::file_size(dir / name), 1u << 20) << name;
        EXPECT_EQ(RawDataFormat::RECORD_END, qt::readRecords(dir / name).end) << name << " ends with a whole record";
    }
    const std::vector<std::string> all = allMessages(dir.str());
    ASSERT_EQ(sent.size(), all.size());
    EXPECT_TRUE(sent == all) << "every record once, in order";
}

TEST_F(RawDataSaverTest, RecordsAreDroppedAndCountedOnlyWhileNoFileCanBeOpened)
{
    const std::string folder = dir / "md";
    const std::string moved = dir / "moved";
    RawDataSaver saver(strand, folder + "/L1", 0);
    saver.setRetryInterval(0);
    {
        FileSizeLimit limit(100000);
        ASSERT_EQ(0, saver.start());
        for (int i = 0; i < 50; ++i) saver.write(numbered(i, 1000));
        drain();
        // The file fills up while the folder cannot take a new one.
        std::filesystem::rename(folder, moved);
        qt::writeFile(folder, "blocker");
        for (int i = 50; i < 150; ++i) saver.write(numbered(i, 1000));
        drain();
        std::filesystem::remove(folder);
        saver.write("after");
        saver.stop();
        finish();
    }

    const std::vector<std::string> kept = allMessages(moved);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(numbered(static_cast<int>(kept.size()) - 1, 1000), kept.back());
    EXPECT_EQ(150u, kept.size() + saver.droppedRecords());
    EXPECT_GT(saver.droppedRecords(), 0u);
    EXPECT_EQ(std::vector<std::string>{"after"}, allMessages(folder));
}

TEST_F(RawDataSaverTest, FlushesBufferedRecordsWhileRecording)
{
    RawDataSaver saver(strand, dir / "L1", 0);
    // Long enough that the record is seen waiting even on a loaded machine.
    saver.setFlushInterval(250);
    ASSERT_EQ(0, saver.start());
    saver.write("buffered");
    drain();
    const std::string file = dir / qt::listFiles(dir.str()).at(0);
    EXPECT_EQ(0u, qt::readFile(file).size()); // still in the recorder's buffer
    for (int i = 0; i < 500 && qt::readFile(file).empty(); ++i) {
        io.restart();
        io.run_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(std::vector<std::string>{"buffered"}, qt::readRecords(file).messages);
    saver.stop();
    finish();
}

TEST_F(RawDataSaverTest, StartReportsAFolderThatCannotBeMadeWithoutThrowing)
{
    qt::writeFile(dir / "blocker", "x");
    RawDataSaver saver(strand, dir / "blocker/md/L1", 0);
    EXPECT_EQ(-1, saver.start());
    saver.write("dropped");
    EXPECT_EQ(0, saver.stop());
    finish();
    EXPECT_EQ(std::vector<std::string>{"blocker"}, qt::listFiles(dir.str()));
}

} // namespace
