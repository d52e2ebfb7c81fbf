// The chart title bar: the start period from the saved key, period changes, the stock texts,
// the side-panel buttons and the four-chart window made once.

#include "SignalStockFakes.h"

#include "FakeQuoteCentre.h"

#include "GroupTimerWindow.h"
#include "KLineTitle.h"

#include <SarvikSignalStock/KLineTitleListModel.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/UserKeyValueBLL.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <SarvikChartLib/CustomListView.h>

#include <SharedGlobals/LTranslater.h>

#include <QColor>
#include <QFont>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The user settings table in a folder of the test's own.
class SavedKeys : public ::testing::Test {
protected:
    struct Centre : FakeQuoteCentre {
        ~Centre() override { install(nullptr); }
    };
    void SetUp() override
    {
        // The real centre first: it installs itself once, and the fake takes its place after.
        StockDataCenter::getInstance();
        previous = StockDataCenter::getInstance();
        centre = std::make_unique<Centre>();
        keys()->initSqlLite("sqlite://file:///" + dir.path().toStdString() + "/setting.db");
        keys()->delteKey(QStringLiteral("KLINETYPE"));
    }
    void TearDown() override
    {
        drainEvents();
        keys()->delteKey(QStringLiteral("KLINETYPE"));
        centre.reset();
        // The real centre back in place for the tests that follow.
        IQuoteDataCenter::install(previous);
    }
    static UserKeyValueBLL* keys() { return LocalMemoryCache::getInstance()->getUserKeyValueBLL(); }
    void save(const char* code, int value)
    {
        UserKeyValueStruct v;
        v.m_key = QStringLiteral("KLINETYPE");
        v.m_value = value;
        v.m_remart = QString::fromLatin1(code);
        keys()->addKey(v);
    }
    QTemporaryDir dir;
    std::unique_ptr<Centre> centre;
    IQuoteDataCenter* previous = nullptr;
};

}  // namespace

TEST_F(SavedKeys, TitleStartsOnTheSavedPeriodByItsCode)
{
    struct Case {
        const char* saved;  // null: nothing saved
        int row;
        const char* code;
    };
    const Case cases[] = {{nullptr, 1, "dk"}, {"zz", 0, "tk"}, {"5k", 5, "5k"}, {"tk", 0, "tk"}, {"60k", 8, "60k"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved ? c.saved : "nothing");
        keys()->delteKey(QStringLiteral("KLINETYPE"));
        // The number saved beside the code does not count.
        if (c.saved) save(c.saved, 42);
        KLineTitle title;
        EXPECT_EQ(title.periodRow()->currentIndex().row(), c.row);
        EXPECT_EQ(title.getKLineType().code, QString::fromLatin1(c.code));
    }
}

TEST_F(SavedKeys, PeriodModelHoldsTheNinePeriodsAndTheirRoles)
{
    KLineTitle title;
    KLineTitleListModel* model = title.periodModel();
    ASSERT_EQ(model->rowCount(), 9);
    EXPECT_EQ(model->columnCount(), 1);
    const char* codes[] = {"tk", "dk", "wk", "mk", "1k", "5k", "15k", "30k", "60k"};
    const int stockTypes[] = {9, 6, 7, 8, 0, 1, 3, 4, 5};
    const int sendTypes[] = {8, 1, 2, 0, 3, 4, 5, 6, 7};
    for (int i = 0; i < 9; ++i) {
        const KLineType t = model->index(i, 0).data(Qt::UserRole).value<KLineType>();
        EXPECT_EQ(t.code, QString::fromLatin1(codes[i]));
        EXPECT_EQ(t.stockType, stockTypes[i]);
        EXPECT_EQ(t.sendType, sendTypes[i]);
        EXPECT_EQ(model->index(i, 0).data().toString(), t.name);
    }
    EXPECT_EQ(model->index(0, 0).data().toString(), LTranslater::getTranstext(249));
    EXPECT_EQ(model->index(1, 0).data(Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_EQ(model->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::transparent));
    EXPECT_TRUE(model->index(1, 0).data(Qt::FontRole).canConvert<QFont>());
    EXPECT_FALSE(model->index(1, 0).data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model->index(-1, 0).data().isValid());
    EXPECT_FALSE(model->index(20, 0).data().isValid());
}

TEST_F(SavedKeys, ChoosingAPeriodAnnouncesItOnceAndTheButtonsTheirState)
{
    KLineTitle title;
    title.resize(900, 30);
    title.show();
    QSignalSpy changed(&title, &KLineTitle::klineTypeChanged);
    QSignalSpy right(&title, &KLineTitle::sendShowOrHide);
    QSignalSpy left(&title, &KLineTitle::sigLeftShowOrHide);
    title.periodRow()->setCurrentIndex(title.periodModel()->index(2, 0));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<KLineType>().code, QStringLiteral("wk"));
    // The current period again: nothing.
    title.periodRow()->setCurrentIndex(title.periodModel()->index(2, 0));
    EXPECT_EQ(changed.count(), 1);

    title.rightShrinkButton()->click();
    title.rightShrinkButton()->click();
    title.leftShrinkButton()->click();
    ASSERT_EQ(right.count(), 2);
    EXPECT_TRUE(right.at(0).at(0).toBool());
    EXPECT_FALSE(right.at(1).at(0).toBool());
    ASSERT_EQ(left.count(), 1);
    EXPECT_TRUE(left.at(0).at(0).toBool());
}

TEST_F(SavedKeys, GroupWindowIsMadeOnceWithTheStockOfThatMoment)
{
    KLineTitle title;
    title.setStock(stockOf(QStringLiteral("00700"), 7, QStringLiteral("Tencent")));
    title.groupButton()->click();
    GroupTimerWindow* window = title.groupWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    window->onClose();
    title.setStock(stockOf(QStringLiteral("09988"), 7));
    title.groupButton()->click();
    EXPECT_EQ(title.groupWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(title.stock().code, QStringLiteral("09988"));
    window->onClose();
    drainEvents();
}
