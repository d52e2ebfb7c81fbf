#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/OmsErrorMessage.h>
#include <SharedGlobals/ScreensDpi.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QFile>

TEST(LTranslaterTest, LoadsNumberedTextsAndErrorsOfOneFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("English.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Text]\n0=Line busy\n62=hundred million\n334=\"Sell, ask\"\n[Error]\n-3=Not connected\n");
    f.close();

    ASSERT_TRUE(LTranslater::loadFile(path));
    EXPECT_EQ(LTranslater::getTranstext(0), "Line busy");
    EXPECT_EQ(LTranslater::getTranstext(334), "Sell, ask");
    EXPECT_EQ(LTranslater::getTranstext(9999), "");
    EXPECT_EQ(LTranslater::errorMsg(-3), "Not connected");
    EXPECT_FALSE(LTranslater::loadFile(dir.filePath("missing.ini")));
    EXPECT_EQ(LTranslater::getTranstext(62), "hundred million"); // a failed load keeps the texts
}

TEST(OmsErrorMessageTest, StoresTextsByKey)
{
    OmsErrorMessage::loadData("3006a", "Price out of range");
    EXPECT_EQ(OmsErrorMessage::errorMsg("3006a"), "Price out of range");
    EXPECT_EQ(OmsErrorMessage::errorMsg("nope"), "");
}

TEST(ScreensDpiTest, RatesAndSizesStayPositive)
{
    auto& dpi = ScreensDpi::getInstance();
    EXPECT_DOUBLE_EQ(dpi.getRealRate(0), 1.0);
    for (int i = -2; i < 10; ++i) {
        EXPECT_GT(dpi.getRealRate(i), 0.0);
        EXPECT_GT(dpi.getFontsize(i), 0);
    }
}

TEST(ScreensDpiTest, LogicalDpiPicksTheNearestStep)
{
    struct Case {
        double dpi;
        int index;
    };
    const Case cases[] = {{96, 0}, {0, 0}, {-5, 0}, {100, 0}, {120, 1}, {144, 2}, {150, 2}, {168, 3}, {192, 4}, {400, 4}};
    for (const Case& c : cases) EXPECT_EQ(ScreensDpi::indexForDpi(c.dpi), c.index) << c.dpi;
    auto& dpi = ScreensDpi::getInstance();
    dpi.setMinwidth(1280);
    dpi.setMinheiht(800);
    EXPECT_EQ(dpi.getMinsize(), qMakePair(1280, 800));
    dpi.init(); // no GUI application here: the step stays
    EXPECT_DOUBLE_EQ(dpi.getNewRate(), dpi.getRealRate());
}

TEST(ScreensDpiTest, ScaleRatioIsNewOverOldWhileTheRateStaysAbsolute)
{
    auto& dpi = ScreensDpi::getInstance();
    const int saved = dpi.getCurrentIndex();
    struct Case {
        int from, to;
        double ratio, rate;
    };
    const Case cases[] = {{0, 2, 1.5, 1.5}, {2, 0, 1.0 / 1.5, 1.0}, {4, 4, 1.0, 2.0}, {1, 9, 2.0 / 1.25, 2.0}};
    for (const Case& c : cases) {
        dpi.setCurrentIndex(c.from);
        dpi.setCurrentIndex(c.to);
        EXPECT_DOUBLE_EQ(dpi.getScaleRatio(), c.ratio) << c.from << "->" << c.to;
        EXPECT_DOUBLE_EQ(dpi.getNewRate(), c.rate);
        EXPECT_DOUBLE_EQ(dpi.getRealRate(), c.rate);
    }
    dpi.setCurrentIndex(saved);
    dpi.setCurrentIndex(saved);
}
