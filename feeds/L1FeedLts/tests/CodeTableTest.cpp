// The depth caches' code table: one entry per distinct code, whatever its length, found
// again after the index grows, and at the address it had when it was made.
#include "CodeTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Entry {
    int value;
    char text[8];
};

TEST(CodeTable, OneEntryPerCodeAcrossGrowthAndLongCodes)
{
    QV::Feeds::L1::CodeTable<Entry> table;
    std::vector<std::string> codes = {"", "6", "600000", "60000", "6000000", "600000 ", "1234567890123456",
                                      "12345678901234567", "1234567890123456789012345678901", "12345678",
                                      "123456789"};
    // Enough codes to grow the index several times; codes differing only in their later bytes.
    for (int i = 0; i < 3000; ++i) codes.push_back("IO2612-C-" + std::to_string(i));
    std::vector<Entry*> first;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        Entry& e = table.at(codes[i]);
        EXPECT_EQ(e.value, 0) << codes[i];
        EXPECT_EQ(e.text[0], '\0');
        e.value = static_cast<int>(i) + 1;
        first.push_back(&e);
    }
    EXPECT_EQ(table.size(), codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        Entry& e = table.at(codes[i].data(), codes[i].size());
        EXPECT_EQ(&e, first[i]) << codes[i];
        EXPECT_EQ(e.value, static_cast<int>(i) + 1) << codes[i];
    }
    EXPECT_EQ(table.size(), codes.size());

    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.at("600000").value, 0);
    EXPECT_EQ(table.at("12345678901234567").value, 0);
    EXPECT_EQ(table.size(), 2u);
}

// A slot remembers its entry for the table that filled it, and only until that table is cleared.
TEST(CodeTable, SlotsAreHonouredOnlyByTheirTableUntilItIsCleared)
{
    using QV::Feeds::L1::EntrySlot;
    QV::Feeds::L1::CodeTable<Entry> sse, szse;
    EntrySlot slot{};
    Entry& a = sse.at("600000", 6, &slot);
    a.value = 1;
    EXPECT_EQ(&sse.at("600000", 6, &slot), &a);
    // Another table looks the code up itself and takes the slot over.
    Entry& b = szse.at("600000", 6, &slot);
    EXPECT_NE(&b, &a);
    EXPECT_EQ(b.value, 0);
    b.value = 2;
    EXPECT_EQ(&szse.at("600000", 6, &slot), &b);
    EXPECT_EQ(sse.at("600000", 6, &slot).value, 1);
    // After a clear the entry is new, even through a slot filled just before.
    szse.at("600000", 6, &slot);
    szse.clear();
    EXPECT_EQ(szse.at("600000", 6, &slot).value, 0);
    EXPECT_EQ(&szse.at("600000", 6, &slot), &szse.at("600000", 6));
    EXPECT_EQ(&sse.at("600000", 6, nullptr), &a);
}

} // namespace
