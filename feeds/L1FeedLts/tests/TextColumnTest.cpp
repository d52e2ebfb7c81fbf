// The numbers of the fixed-width text columns read exactly as a digit-by-digit division
// reads them, to the bit: conversions must not move a price by an ulp.
#include "TextColumn.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The reading the columns have always had: a tenth more precision for every digit.
double dividingDecimal(const char* p, int width)
{
    const char* end = p + width;
    while (p < end && *p == ' ') ++p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    double whole = 0, fraction = 0, scale = 1;
    bool point = false;
    for (; p < end; ++p) {
        const char c = *p;
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        if (point) {
            scale /= 10;
            fraction += (c - '0') * scale;
        } else {
            whole = whole * 10 + (c - '0');
        }
    }
    const double v = whole + fraction;
    return negative ? -v : v;
}

TEST(TextColumn, DecimalsReadToTheBitAsDividingDigitByDigit)
{
    const std::vector<std::string> texts = {
        "   10.25", "0.1", "-3.07", "+12.3456", "  .5", "7.", "1.2.3", "12a.4", "", "   ", "-", "99999999.99",
        "0.123456789012345678901234567890", "123456789012.000001", "  10.2 5", "3.14159265358979323846",
        "123456789012345678901.5", "000000000000000000007.25", "9007199254740993", "-900719925474099.30",
        "            1234.5", "        ", "                 7", "       -8.125          ", "        x1",
        "1234567:9", "12\xfa" "45678.5", "//00.5", "9\xff\xff\xff\xff\xff\xff\xff", "87654321.125", "0000000012345678",
        "        \xb5" "1.5", "         -12.5", "12345678901234567.75", "        .", "                -",
        "999999999999999.9", "1000000000000000.5", "0.000000000000000000000000012345",
        // Digit runs either side of eight and fifteen, and fractions either side of three and eight.
        "12345678", "123456789", "1234567.8", "12345678.9", "123456789012345", "123456789012345.25",
        "1234567890123456", "12345678.1234567", "1.12345678", "0.1234567", "  -0.0", "-0.000", "9.999",
        "99999999.9999999", "00000000.00000000", "12345678/.5", "1.2345678x", "  7.05 ", "3.1:",
    };
    std::vector<std::string> all = texts;
    // Every fraction of up to four digits, as prices and turnovers carry them.
    for (int i = 0; i < 10000; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "%10d.%04d", 1 + i % 977, i);
        all.push_back(line);
    }
    for (const std::string& t : all) {
        for (int width = 0; width <= static_cast<int>(t.size()); ++width) {
            // A buffer of exactly the column, so that a read past it is caught.
            const std::unique_ptr<char[]> column(new char[static_cast<std::size_t>(width) + 1]);
            std::memcpy(column.get(), t.data(), static_cast<std::size_t>(width));
            const double got = QV::Feeds::L1::column::decimal(column.get(), width);
            const double want = dividingDecimal(t.data(), width);
            EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << '"' << t << "\" width " << width;
        }
    }
}

TEST(TextColumn, WholeNumbersSkipBlanksStopAtTheColumnAndSaturate)
{
    struct Case {
        const char* text;
        int width;
        std::int64_t want;
    };
    const Case cases[] = {
        {"                 42", 19, 42},  {"                 42", 18, 4},   {"        -17", 11, -17},
        {"          ", 10, 0},          {"   +9 9", 7, 9},               {"12345678901234567890123", 23, INT64_MAX},
        {"        x1", 10, 0},          {"0000000000000000000042", 22, 42}, {"", 0, 0},
        {"87654321x", 9, 87654321},   {"1234567:9", 9, 1234567},     {"9\xff\xff\xff\xff\xff\xff\xff", 8, 9},
        // Past 19 digits the value must not wrap back below the limit.
        {"20000000000000000000", 20, INT64_MAX}, {"-99999999999999999999", 21, -INT64_MAX},
        {"9223372036854775807", 19, INT64_MAX}, {"9223372036854775808", 19, INT64_MAX},
        {"   922337203685477580", 21, 922337203685477580},
        {"12345678", 8, 12345678}, {"  123456789", 11, 123456789}, {"123456789012345", 15, 123456789012345},
        {"1234567890123456", 16, 1234567890123456}, {"  -00000042", 11, -42}, {"12345678 9", 10, 12345678},
        {"       100", 10, 100}, {"  1234567.", 10, 1234567}, {"123", 2, 12},
        // Blanks then digits to the column's end, around the last eight bytes.
        {"    87654321", 12, 87654321}, {"   987654321", 12, 987654321}, {"           0", 12, 0},
        {"            ", 12, 0}, {"1           ", 12, 1}, {"   1    2345", 12, 1}, {"        12 4", 12, 12},
        {"       1234-", 12, 1234}, {"       -1234", 12, -1234}, {"    0000100", 11, 100},
        {"        /9", 10, 0}, {"        9:", 10, 9}, {"   \0" "1234", 8, 0}, {" 9      ", 8, 9},
        {"   12345678901234", 17, 12345678901234}, {"               7", 16, 7}, {"x              7", 16, 0},
    };
    for (const Case& c : cases) {
        const std::size_t width = static_cast<std::size_t>(c.width);
        const std::unique_ptr<char[]> column(new char[width + 1]);
        std::memcpy(column.get(), c.text, width);
        EXPECT_EQ(QV::Feeds::L1::column::whole(column.get(), c.width), c.want) << c.text << " " << c.width;
    }
}

} // namespace
