// The numbers of the fixed-width text columns read exactly as a digit-by-digit division
// reads them, to the bit: conversions must not move a price by an ulp.
#include "TextColumn.h"

#include <gtest/gtest.h>

#include <cstring>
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
    };
    for (const std::string& t : texts) {
        for (int width = 0; width <= static_cast<int>(t.size()); ++width) {
            const double got = QV::Feeds::L1::column::decimal(t.data(), width);
            const double want = dividingDecimal(t.data(), width);
            EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << '"' << t << "\" width " << width;
        }
    }
}

} // namespace
