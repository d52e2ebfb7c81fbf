#include <QV/Base/Common/RawDataFormat.h>

#include "RawDataTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <sys/resource.h>
#include <unistd.h>
#include <string>

using QV::Base::Common::RawDataFileReader;
using QV::Base::Common::RawDataFormat;
using QV::Base::Common::RawDataRecord;
using QV::Base::Common::UTC;
namespace qt = QV::Base::Common::testing;

namespace {

const int64_t kTime = 1706664615123456LL; // 2024-01-31 09:30:15.123456 Beijing

std::string record(const std::string& message, int64_t time = kTime)
{
    std::string out;
    RawDataFormat::appendRecord(out, UTC(time), message.data(), static_cast<uint32_t>(message.size()));
    return out;
}

std::string withLength(std::string rec, uint32_t n)
{
    for (int i = 0; i < 4; ++i) rec[23 + i] = static_cast<char>((n >> (8 * i)) & 0xff);
    return rec;
}

TEST(RawDataFormatTest, WritesTheRecordLayoutByteForByte)
{
    const std::string message("a,b\nc", 5);
    const std::string expected = std::string("20240131,093015.123456,") + std::string("\x05\x00\x00\x00", 4) + "," +
                                 message + "\n";
    EXPECT_EQ(expected, record(message));
    // An empty message still gives a 29-byte record with length 0.
    EXPECT_EQ(29u, record("").size());

    std::string bytes = record(message) + record("second");
    RawDataRecord r;
    size_t used = 0;
    ASSERT_EQ(RawDataFormat::RECORD_OK, RawDataFormat::decode(&bytes[0], bytes.size(), r, used));
    EXPECT_EQ(message, std::string(r.data, r.size));
    EXPECT_EQ('\n', r.data[r.size]);
    EXPECT_EQ("20240131,093015.123456", std::string(r.timeText, RawDataFormat::TIME_TEXT_SIZE));
    EXPECT_EQ(kTime + UTC::BEIJING_SHIFT, r.time);
    EXPECT_EQ(message.size() + 29, used);
    ASSERT_EQ(RawDataFormat::RECORD_OK, RawDataFormat::decode(&bytes[used], bytes.size() - used, r, used));
    EXPECT_EQ("second", std::string(r.data, r.size));
}

TEST(RawDataFormatTest, RejectsDamagedRecordsWithoutReadingPastTheEnd)
{
    const std::string good = record("payload");
    std::string noComma8 = good;
    noComma8[8] = ' ';
    std::string noComma22 = good;
    noComma22[22] = ' ';
    std::string pre1970 = good;
    pre1970.replace(0, 4, "1969");
    std::string unreadableTime = good;
    unreadableTime.replace(0, 8, "2024x131");

    const struct {
        const char* name;
        std::string bytes;
        RawDataFormat::Status status;
        int64_t time;
    } cases[] = {
        {"empty", "", RawDataFormat::RECORD_END, 0},
        {"29 bytes are a torn tail", good.substr(0, 29), RawDataFormat::RECORD_END, 0},
        {"length 0 followed by more", record("") + good, RawDataFormat::RECORD_INVALID_HEAD, 0},
        {"negative length", withLength(good, 0x80000000u), RawDataFormat::RECORD_INVALID_HEAD, 0},
        {"missing comma at 8", noComma8, RawDataFormat::RECORD_INVALID_HEAD, 0},
        {"missing comma at 22", noComma22, RawDataFormat::RECORD_INVALID_HEAD, 0},
        {"length one past the end", withLength(good, 8), RawDataFormat::RECORD_TRUNCATED, 0},
        {"huge length", withLength(good, 0x7fffffffu), RawDataFormat::RECORD_TRUNCATED, 0},
        {"cut body", good.substr(0, good.size() - 1), RawDataFormat::RECORD_TRUNCATED, 0},
        {"time before 1970", pre1970, RawDataFormat::RECORD_BAD_TIME, 0},
        {"unreadable time is time 0", unreadableTime, RawDataFormat::RECORD_OK, 0},
        {"good", good, RawDataFormat::RECORD_OK, kTime + UTC::BEIJING_SHIFT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An exact-size heap copy lets the address sanitizer catch any over-read.
        std::unique_ptr<char[]> copy(new char[c.bytes.size() + 1]);
        std::copy(c.bytes.begin(), c.bytes.end(), copy.get());
        RawDataRecord r;
        size_t used = 99;
        EXPECT_EQ(c.status, RawDataFormat::decode(copy.get(), c.bytes.size(), r, used));
        EXPECT_EQ(c.status == RawDataFormat::RECORD_OK ? c.bytes.size() : 0u, used);
        EXPECT_EQ(c.time, r.time);

        std::istringstream in(c.bytes);
        RawDataFileReader reader;
        reader.attach(in, c.bytes.size());
        EXPECT_EQ(c.status, reader.next(r));
    }
}

TEST(RawDataFormatTest, FileReaderStopsAtTornTailAndAtFirstDamage)
{
    qt::ScratchDir dir;
    const std::string clean = record("one") + record("two,\nthree") + std::string(29, 'x');
    qt::writeFile(dir / "clean", clean);
    qt::ReadBack back = qt::readRecords(dir / "clean");
    EXPECT_EQ((std::vector<std::string>{"one", "two,\nthree"}), back.messages);
    EXPECT_EQ(RawDataFormat::RECORD_END, back.end);

    // The length of the second record claims more than the file holds.
    qt::writeFile(dir / "lying", record("one") + withLength(record("two"), 1000) + record("three"));
    back = qt::readRecords(dir / "lying");
    EXPECT_EQ(std::vector<std::string>{"one"}, back.messages);
    EXPECT_EQ(RawDataFormat::RECORD_TRUNCATED, back.end);

    RawDataFileReader reader;
    EXPECT_FALSE(reader.open(dir / "absent"));
}

// Peak resident memory of this process in KiB.
long peakResidentKiB()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(RawDataFormatTest, FileReaderAllocatesOnlyWhatTheSourceReallyHolds)
{
    const uint32_t claimed = 256u << 20;
    qt::ScratchDir dir;
    // A sparse file: a few bytes on disk, hundreds of megabytes of apparent size, and a length
    // field that the apparent size would justify.
    const std::string sparse = dir / "sparse";
    qt::writeFile(sparse, record("one") + withLength(record("two"), claimed));
    ASSERT_EQ(0, ::truncate(sparse.c_str(), static_cast<off_t>(claimed) + 200));
    // A stream that holds far less than its owner says.
    const std::string shortBytes = record("one") + withLength(record("two"), claimed);
    std::istringstream shortStream(shortBytes);

    const long before = peakResidentKiB();
    const struct {
        const char* name;
        bool file;
        RawDataFormat::Status end;
    } cases[] = {
        {"sparse file", true, RawDataFormat::RECORD_TRUNCATED},
        {"short stream", false, RawDataFormat::RECORD_READ_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawDataFileReader reader;
        if (c.file) {
            ASSERT_TRUE(reader.open(sparse));
        } else {
            reader.attach(shortStream, static_cast<uint64_t>(claimed) * 2);
        }
        RawDataRecord r;
        ASSERT_EQ(RawDataFormat::RECORD_OK, reader.next(r));
        EXPECT_EQ("one", std::string(r.data, r.size));
        EXPECT_EQ(c.end, reader.next(r));
    }
    EXPECT_LT(peakResidentKiB() - before, 32 * 1024) << "KiB more at the peak";
}

TEST(RawDataFormatTest, SplitsPathsAndNamesFiles)
{
    const struct {
        const char* path;
        const char* folder;
        const char* base;
    } cases[] = {
        {"./md/L1", "./md/", "L1.qvdat"},
        {"L1", "./", "L1.qvdat"},
        {"md\\L1", "md\\", "L1.qvdat"},
        {"/data/md/", "/data/md/", ".qvdat"},
    };
    for (const auto& c : cases) {
        std::string folder, base;
        RawDataFormat::splitPath(c.path, folder, base);
        EXPECT_EQ(c.folder, folder) << c.path;
        EXPECT_EQ(c.base, base) << c.path;
    }
    EXPECT_EQ("20240131.L1.qvdat", RawDataFormat::fileName("20240131", "L1.qvdat", 0));
    EXPECT_EQ("20240131.L1.qvdat.12", RawDataFormat::fileName("20240131", "L1.qvdat", 12));
    EXPECT_EQ("20240131..qvdat", RawDataFormat::fileName("20240131", ".qvdat", 0));
}

} // namespace
