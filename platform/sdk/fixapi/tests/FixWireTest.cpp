// The stand-in kit's wire: messages of the Apex system decoded from byte arrays, every count
// and length checked against what arrived.
#include "FixWire.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace fixapi_standin;

namespace {

std::string answer(uint32_t id, int32_t code, const std::string& msg, const std::vector<uint32_t>& tags,
                   const std::vector<std::vector<const char*>>& rows, char kind = 'a')
{
    std::string b(1, kind);
    putU32(b, id);
    putU32(b, static_cast<uint32_t>(code));
    putText(b, msg);
    putU32(b, static_cast<uint32_t>(tags.size()));
    for (uint32_t t : tags) putU32(b, t);
    putU32(b, static_cast<uint32_t>(rows.size()));
    for (const auto& r : rows)
        for (const char* c : r) {
            if (c)
                putText(b, c);
            else
                putU32(b, kAbsent);
        }
    return b;
}

bool decode(const std::string& b, ServerMessage& m)
{
    std::string error;
    return decodeServerMessage(reinterpret_cast<const uint8_t*>(b.data()), b.size(), m, error);
}

std::string text(const ServerMessage& m, uint32_t row, uint32_t tag)
{
    const char* d = nullptr;
    std::size_t n = 0;
    return m.cell(row, tag, d, n) ? std::string(d, n) : std::string("<absent>");
}

} // namespace

TEST(FixWire, DecodesAnAnswerTableWithAbsentCells)
{
    ServerMessage m;
    ASSERT_TRUE(decode(answer(7, 1, "ok", {681, 719}, {{"1001", "600000"}, {"1002", nullptr}}), m));
    EXPECT_EQ('a', m.kind);
    EXPECT_EQ(7u, m.id);
    EXPECT_EQ(1, m.code);
    EXPECT_EQ("ok", m.message);
    EXPECT_EQ(2u, m.rows);
    EXPECT_EQ("1001", text(m, 0, 681));
    EXPECT_EQ("600000", text(m, 0, 719));
    EXPECT_EQ("<absent>", text(m, 1, 719));
    EXPECT_EQ("<absent>", text(m, 0, 999));
    EXPECT_EQ("<absent>", text(m, 2, 681));

    // The same storage takes a message without table.
    std::string sub = "s";
    putU32(sub, 3);
    putU32(sub, static_cast<uint32_t>(-5));
    putText(sub, "refused");
    ASSERT_TRUE(decode(sub, m));
    EXPECT_EQ('s', m.kind);
    EXPECT_EQ(-5, m.code);
    EXPECT_EQ(0u, m.rows);
    EXPECT_TRUE(m.cells.empty());
}

TEST(FixWire, RejectsMessagesThatClaimMoreThanArrived)
{
    const std::string good = answer(1, 1, "", {681}, {{"42"}});
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string hugeRows(1, 'a');
    putU32(hugeRows, 1);
    putU32(hugeRows, 1);
    putText(hugeRows, "");
    putU32(hugeRows, 1);
    putU32(hugeRows, 681);
    putU32(hugeRows, 0x40000000u); // a billion rows in a few bytes
    std::string hugeColumns(1, 'p');
    putU32(hugeColumns, 100065);
    putU32(hugeColumns, 1);
    putText(hugeColumns, "");
    putU32(hugeColumns, 0xFFFFFFF0u);
    std::string longCell = answer(1, 1, "", {681}, {{"42"}});
    longCell[longCell.size() - 6] = 0x7F; // the cell's length far beyond the message
    const Case cases[] = {
        {"empty", std::string()},
        {"unknown kind", "x" + good.substr(1)},
        {"cut in the head", good.substr(0, 6)},
        {"cut in a cell", good.substr(0, good.size() - 1)},
        {"trailing bytes", good + "z"},
        {"rows beyond the bytes", hugeRows},
        {"columns beyond the bytes", hugeColumns},
        {"cell beyond the bytes", longCell},
    };
    for (const Case& c : cases) {
        ServerMessage m;
        EXPECT_FALSE(decode(c.bytes, m)) << c.name;
    }
    ServerMessage m;
    EXPECT_TRUE(decode(good, m));
}

TEST(FixWire, PasswordEncodingKeepsLengthAndShiftsPrintableCharacters)
{
    char a[16] = "135790";
    char b[16] = "135790";
    encodePassword(a, 6);
    EXPECT_EQ(6u, std::strlen(a));
    EXPECT_NE(std::string("135790"), a);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(a[i] >= 0x21 && a[i] <= 0x7E);
    // The key depends on the position: equal characters do not encode alike.
    char same[8] = "aaaa";
    encodePassword(same, 4);
    EXPECT_NE(same[0], same[1]);
    // Bytes outside printable ASCII stay.
    char mixed[8] = "a \xC3\xA9";
    encodePassword(mixed, 4);
    EXPECT_EQ(' ', mixed[1]);
    EXPECT_EQ('\xC3', mixed[2]);
    encodePassword(b, 6);
    EXPECT_STREQ(a, b);
}

TEST(FixWire, Utf8CutNeverSplitsACharacter)
{
    const std::string t = "ab\xE4\xB8\xAD"; // "ab" and one three-byte character
    EXPECT_EQ(5u, utf8Cut(t.data(), t.size(), 10));
    EXPECT_EQ(2u, utf8Cut(t.data(), t.size(), 4));
    EXPECT_EQ(2u, utf8Cut(t.data(), t.size(), 3));
    EXPECT_EQ(1u, utf8Cut(t.data(), t.size(), 1));
}
