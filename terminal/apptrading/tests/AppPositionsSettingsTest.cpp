// The pages' stored settings in the current user's ini file: column widths and orders of
// the right and the wrong counts, the widths saved when a page goes, and "ShowClear".

#include "LoggedInCentre.h"

#include "AppHistoryWidget.h"
#include "AppPositionsWidget.h"

#include <SarvikBLL/SettingSingleton.h>
#include <SarvikChartLib/CustomTable.h>
#include <ordersystem/Comm/TradeRecords.h>

#include <QCoreApplication>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

class AppPositionsSettings : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startBackendAndLogIn("qv-apptables-settings", QV::Testing::Backend::Options{}, {3, "00700", true}));
        ini = SettingSingleton::getInstance()->getCurrentUserIni();
        ASSERT_FALSE(ini.isEmpty());
    }
    void TearDown() override
    {
        QCoreApplication::processEvents();
        logOutAndStopBackend();
    }
    void store(const QString& key, const QVariant& value)
    {
        QSettings s(ini, QSettings::IniFormat);
        if (value.isValid())
            s.setValue(key, value);
        else
            s.remove(key);
        s.sync();
    }
    QString stored(const QString& key) { return QSettings(ini, QSettings::IniFormat).value(key).toString(); }

    QString ini;
};

TEST_F(AppPositionsSettings, WidthsOfTheRightCountAreTakenOthersGiveTheDefaults)
{
    struct Case {
        const char* widths;
        int key0, key1, key8;
    };
    // Widths at least the table's minimum section (80).
    const Case cases[] = {{"111/122/133/144/155/166/177/188/199/211/100/", 111, 122, 199},
                          {"111/122/133/144/155/166/177/188/199/211/", 100, 250, 150},
                          {"", 100, 250, 150}};
    for (const Case& c : cases) {
        store(QStringLiteral("HeaderWidth/AppPositionsWidget"), QString::fromLatin1(c.widths));
        auto page = std::make_unique<AppPositionsWidget>();
        CustomTable* t = page->table();
        EXPECT_EQ(t->columnWidth(page->tableColumnOf(0)), c.key0) << c.widths;
        EXPECT_EQ(t->columnWidth(page->tableColumnOf(1)), c.key1) << c.widths;
        EXPECT_EQ(t->columnWidth(page->tableColumnOf(8)), c.key8) << c.widths;
        page.reset();
        EXPECT_EQ(stored(QStringLiteral("HeaderWidth/AppPositionsWidget")).split('/', Qt::SkipEmptyParts).size(), 11)
            << "saved when the page goes, one width per column";
    }
}

TEST_F(AppPositionsSettings, AnOrderOfAnotherCountIsResetAndWrittenBack)
{
    store(QStringLiteral("HeaderOrder/AppPositionsWidget"), QStringLiteral("1/0/2"));
    AppPositionsWidget page;
    EXPECT_EQ(page.tableColumnOf(1), 1) << "design order";
    const QStringList order = stored(QStringLiteral("HeaderOrder/AppPositionsWidget")).split('/', Qt::SkipEmptyParts);
    EXPECT_EQ(order.size(), 11) << stored(QStringLiteral("HeaderOrder/AppPositionsWidget")).toStdString();
}

TEST_F(AppPositionsSettings, ShowClearOffLeavesOutPositionsWithoutShares)
{
    store(QStringLiteral("Setting/ShowClear"), false);
    AppPositionsWidget page;
    page.setSubscriber({[](const auto&) {}, [] {}});
    TradePositionNodeData held, cleared;
    held.code = QStringLiteral("00700");
    held.exchange = cleared.exchange = 7;
    held.volume = held.volumeInt = 100;
    cleared.code = QStringLiteral("00005");
    page.setPositionSource([&] { return QList<TradePositionNodeData>{held, cleared}; });
    QV::RspInfoField ok{};
    page.slotRespTradePosition(ok);
    ASSERT_EQ(page.positionsCopy().size(), 1);
    EXPECT_EQ(page.positionsCopy()[0].code, QStringLiteral("00700"));
}

TEST_F(AppPositionsSettings, HistoryWidthsAndTheHiddenAmountColumn)
{
    store(QStringLiteral("HeaderWidth/AppHistoryEntrust"), QStringLiteral("101/102/103/104/105/106/107/108/109/110/111/112/"));
    {
        AppHistoryWidget page;
        EXPECT_EQ(page.entrustTable()->columnWidth(page.entrustColumnOf(0)), 101);
        EXPECT_EQ(page.entrustTable()->columnWidth(page.entrustColumnOf(10)), 111);
    }
    const QStringList saved = stored(QStringLiteral("HeaderWidth/AppHistoryEntrust")).split('/', Qt::SkipEmptyParts);
    ASSERT_EQ(saved.size(), 12);
    EXPECT_EQ(saved[8], QStringLiteral("100")) << "the hidden amount column is kept as 100";

    store(QStringLiteral("HeaderWidth/AppHistoryEntrust"), QStringLiteral("101/102/103/104/105/106/107/108/109/110/111/"));
    AppHistoryWidget page;
    EXPECT_EQ(page.entrustTable()->columnWidth(page.entrustColumnOf(0)), 110) << "another count: the defaults";
    EXPECT_EQ(page.entrustTable()->columnWidth(page.entrustColumnOf(1)), 250);
}

} // namespace
