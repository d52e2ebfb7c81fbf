#include "SarvikQuoteTableHeader.h"

#include <SharedGlobals/LTranslater.h>

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class HeaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        header.resize(700, 24);
        header.setSections({LTranslater::getTranstext(371), LTranslater::getTranstext(372), QStringLiteral("A"),
                            QStringLiteral("B"), QStringLiteral("C")});
        header.show();
    }
    QPoint at(int x) const { return {x, 10}; }

    SarvikQuoteTableHeader header{nullptr};
};

TEST_F(HeaderTest, SectionWidthsFollowTheirTitles)
{
    const int widths[] = {78, 108, 98, 98, 98};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(header.sectionWidth(i), widths[i]) << i;
    EXPECT_EQ(header.section(0).rect.left(), 0);
    EXPECT_EQ(header.getTotalWidth(), 480);
}

TEST_F(HeaderTest, ClicksCycleDescendingAscendingAndOneSectionHoldsTheMark)
{
    QSignalSpy sorted(&header, &SarvikQuoteTableHeader::sectionSorted);
    for (int i = 0; i < 3; ++i) QTest::mouseClick(&header, Qt::LeftButton, {}, at(230));
    ASSERT_EQ(sorted.size(), 3);
    const Qt::SortOrder expected[] = {Qt::DescendingOrder, Qt::AscendingOrder, Qt::DescendingOrder};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sorted[i][0].toInt(), 2);
        EXPECT_EQ(sorted[i][1].value<Qt::SortOrder>(), expected[i]);
    }
    EXPECT_EQ(header.section(2).sortState, 2);
    QTest::mouseClick(&header, Qt::LeftButton, {}, at(330));
    EXPECT_EQ(header.section(2).sortState, 0);
    EXPECT_EQ(header.section(3).sortState, 2);

    sorted.clear();
    header.clearSort(false);
    EXPECT_EQ(header.section(3).sortState, 0);
    EXPECT_TRUE(sorted.isEmpty());
    QTest::mouseClick(&header, Qt::LeftButton, {}, at(330));
    sorted.clear();
    header.clearSort(true);
    header.clearSort(true);  // nothing sorted any more: silent
    ASSERT_EQ(sorted.size(), 1);
    EXPECT_EQ(sorted[0][0].toInt(), -1);
    EXPECT_EQ(sorted[0][1].value<Qt::SortOrder>(), Qt::AscendingOrder);
}

TEST_F(HeaderTest, GripResizesWithinLimitsAndLaterSectionsFollow)
{
    QSignalSpy sized(&header, &SarvikQuoteTableHeader::sectionSizeChanged);
    QSignalSpy sorted(&header, &SarvikQuoteTableHeader::sectionSorted);
    // 1 px right of the border between sections 2 and 3 (x 283/284) resizes section 2.
    QTest::mousePress(&header, Qt::LeftButton, {}, at(285));
    EXPECT_TRUE(sorted.isEmpty());
    QTest::mouseMove(&header, at(0));
    EXPECT_EQ(header.sectionWidth(2), 51);
    EXPECT_EQ(header.section(3).rect.left(), 186 + 51);
    QTest::mouseMove(&header, at(690));
    EXPECT_EQ(header.sectionWidth(2), 301);
    EXPECT_EQ(header.getTotalWidth(), 480 - 98 + 301);
    QTest::mouseRelease(&header, Qt::LeftButton, {}, at(690));
    EXPECT_GE(sized.size(), 2);
}

TEST_F(HeaderTest, OffsetShiftsPaintingAndHitTests)
{
    header.setOffset(-50);
    EXPECT_EQ(header.sectionAt(0), 0);
    EXPECT_EQ(header.sectionAt(60), 1);  // rect 78..185 drawn at 28..135
    QSignalSpy sorted(&header, &SarvikQuoteTableHeader::sectionSorted);
    QTest::mouseClick(&header, Qt::LeftButton, {}, at(140));  // rect 186..283 drawn at 136..233
    ASSERT_EQ(sorted.size(), 1);
    EXPECT_EQ(sorted[0][0].toInt(), 2);
}

} // namespace
