#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

namespace {

// The numbers of the order-entry block of one language file.
QSet<int> orderEntryNumbers(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
    QTextStream in(&file);
    in.setCodec("UTF-8");
    QSet<int> numbers;
    bool inBlock = false;
    static const QRegularExpression entry(QStringLiteral("^(\\d+)="));
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line == QLatin1String("; order entry")) {
            inBlock = true;
            continue;
        }
        const auto m = entry.match(line);
        if (!m.hasMatch()) {
            if (inBlock) break;
            continue;
        }
        if (inBlock) numbers.insert(m.captured(1).toInt());
    }
    return numbers;
}

TEST(SharedTexts, BothLanguagesHoldTheSameOrderEntryNumbers)
{
    const QSet<int> english = orderEntryNumbers(QStringLiteral(QV_LANGUAGE_DIR "/English.ini"));
    const QSet<int> chinese = orderEntryNumbers(QStringLiteral(QV_LANGUAGE_DIR "/Sim_chinese.ini"));
    EXPECT_FALSE(english.isEmpty());
    EXPECT_EQ(english, chinese);
}

// Every number the order entry paints or labels with gives a displayable text.
TEST(SharedTexts, EveryNumberTheOrderEntryUsesHasAText)
{
    const int used[] = {7,   12,  67,  166, 167, 243, 263, 264, 266, 267, 269, 270, 271, 272, 273, 274, 275,
                        373, 415, 436, 438, 446, 447, 451, 482, 492, 558, 559, 561, 578, 579, 580, 581, 582,
                        583, 584, 588, 711, 723, 724, 859, 860, 861, 862, 863, 864, 870, 871, 908, 909, 929,
                        974, 975, 976, 977, 978, 979, 982, 983, 1010, 1029, 1030, 1032};
    for (const char* file : {"/English.ini", "/Sim_chinese.ini"}) {
        ASSERT_TRUE(LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR) + QLatin1String(file)));
        for (int n : used) EXPECT_FALSE(LTranslater::getTranstext(n).trimmed().isEmpty()) << file << " " << n;
    }
    LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/English.ini"));
}

// Font sizes grow with the rate, and the large layouts start at a rate of 1.5.
TEST(SharedTexts, FontSizesFollowTheScreenRate)
{
    auto& dpi = ScreensDpi::getInstance();
    int previousFont = 0;
    double previousRate = 0;
    bool sawLarge = false;
    for (int index = 0; index < 8; ++index) {
        const double rate = dpi.getRealRate(index);
        const int font = dpi.getFontsize(index);
        EXPECT_GE(font, previousFont) << index;
        EXPECT_GE(rate, previousRate) << index;
        EXPECT_GT(font, 0);
        sawLarge = sawLarge || rate >= 1.5;
        previousFont = font;
        previousRate = rate;
    }
    EXPECT_TRUE(sawLarge);
}

} // namespace
