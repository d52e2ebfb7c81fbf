// The indicator parameter windows over a real settings database.
#include "KLineFixture.h"

#include "TargetArgsWindow.h"
#include "TargetBOLLWindow.h"
#include "TargetKDJWindow.h"
#include "TargetMACDWindow.h"
#include "TargetMAWindow.h"
#include "TargetRSIWindow.h"
#include "TargetVOLWindow.h"

#include <SarvikSignalStock/KLineMainController.h>

#include <SarvikBLL/TargetArgBLL.h>

#include <QV/Base/Persistence/ResultSet.h>
#include <QV/Base/Persistence/SqlDB.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

using QV::Base::Persistence::SqlDB;

class TargetArgsTest : public KLineCentreTest {
protected:
    void SetUp() override
    {
        KLineCentreTest::SetUp();
        std::string pattern = ::testing::TempDir() + "qv-targetargs-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        url = "sqlite://file:///" + dir + "/setting.db";
        table()->initSqlLite(url);
        table()->clearTable();
        cache()->setDefaultMA();
        cache()->setDefaultRSI();
        cache()->setDefaultMACD();
    }
    void TearDown() override
    {
        table()->initSqlLite("");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        KLineCentreTest::TearDown();
    }
    static TargetArgBLL* table() { return LocalMemoryCache::getInstance()->getTargetArgBLL(); }
    static TargetArgCache* cache() { return LocalMemoryCache::getInstance()->getTargetCache(); }
    std::map<std::string, std::pair<int, int>> rows()
    {
        std::vector<TargetArgData> all;
        table()->getAllTargetArgData(all);
        std::map<std::string, std::pair<int, int>> out;
        for (const TargetArgData& r : all)
            out[(r.targetType + QLatin1Char('|') + r.targetParam).toStdString()] = {r.targetDefault, r.targetUser};
        return out;
    }
    // A real refusal of every write, as a database that turned read-only gives.
    void refuseWrites()
    {
        auto db = SqlDB::open(url);
        ASSERT_TRUE(db);
        ASSERT_EQ(db->execute("CREATE TRIGGER refuse BEFORE INSERT ON tb_target_arg BEGIN "
                              "SELECT RAISE(ABORT, 'read-only'); END"),
                  0);
    }
    std::string dir;
    std::string url;
};

}  // namespace

TEST_F(TargetArgsTest, ConfirmStoresUnderFixedKeysAndRenamesTheLine)
{
    TargetMAWindow w;
    QSignalSpy spy(&w, &TargetArgsWindow::sendTargetEnumChanged);
    ASSERT_EQ(w.spinBoxes().size(), 4u);
    EXPECT_EQ(w.spinBoxes()[0]->value(), 5);
    EXPECT_EQ(w.spinBoxes()[3]->value(), 60);
    w.spinBoxes()[0]->setValue(7);
    w.show();
    w.confirmButton()->click();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(*static_cast<const int*>(spy.at(0).at(0).constData()), int(TargetMA));
    EXPECT_FALSE(w.isVisible());
    const QList<TargetArg> ma = cache()->copyTargetArg(TargetMA);
    EXPECT_EQ(ma[0].name, QStringLiteral("MA7"));
    EXPECT_EQ(ma[0].value, 7);
    const auto r = rows();
    EXPECT_EQ(r.at("MA|MA5"), std::make_pair(5, 7));
    EXPECT_EQ(r.at("MA|MA10"), std::make_pair(10, 10));  // unchanged lines are stored again
}

TEST_F(TargetArgsTest, ConfirmedLinesTakeTheirWindowsName)
{
    struct Case {
        std::function<TargetArgsWindow*()> make;
        TargetTypeEnum kind;
        int line;
        const char* name;
    };
    const Case cases[] = {
        {[] { return new TargetRSIWindow(); }, TargetRSI, 0, "RSI8"},
        {[] { return new TargetVOLWindow(); }, TargetMAVOL, 1, "MAVOL8"},
        {[] { return new TargetKDJWindow(); }, TargetKDJ, 0, "K"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TargetArgsWindow> w(c.make());
        w->spinBoxes()[0]->setValue(8);
        w->show();
        w->confirmButton()->click();
        const QList<TargetArg> args = cache()->copyTargetArg(c.kind);
        ASSERT_GT(args.size(), c.line) << c.name;
        EXPECT_EQ(args[c.line].name, QString::fromLatin1(c.name));
        EXPECT_EQ(args[c.line].value, 8) << c.name;
    }
}

TEST_F(TargetArgsTest, ResetStoresTheDefaultsOfEachWindow)
{
    struct Case {
        std::function<TargetArgsWindow*()> make;
        std::vector<std::pair<std::string, int>> stored;
    };
    const Case cases[] = {
        {[] { return new TargetRSIWindow(); }, {{"RSI|RSI1", 6}, {"RSI|RSI2", 12}, {"RSI|RSI3", 24}}},
        {[] { return new TargetMACDWindow(); }, {{"MACD|DIF", 19}, {"MACD|DEA", 26}, {"MACD|MACD", 9}}},
        {[] { return new TargetKDJWindow(); }, {{"KDJ|K", 9}, {"KDJ|D", 3}, {"KDJ|J", 3}}},
        {[] { return new TargetVOLWindow(); }, {{"MAVOL|MAVOL15", 15}, {"MAVOL|MAVOL10", 10}, {"MAVOL|MAVOL20", 20}}},
        {[] { return new TargetBOLLWindow(); }, {{"BOLL|MID", 5}, {"BOLL|UPPER", 2}}},
    };
    for (const Case& c : cases) {
        table()->clearTable();
        std::unique_ptr<TargetArgsWindow> w(c.make());
        for (QSpinBox* box : w->spinBoxes()) box->setValue(77);
        QSignalSpy spy(w.get(), &TargetArgsWindow::sendTargetEnumChanged);
        w->resetButton()->click();
        EXPECT_EQ(spy.count(), 1);
        const auto r = rows();
        EXPECT_EQ(r.size(), c.stored.size());
        for (const auto& s : c.stored) EXPECT_EQ(r.at(s.first), std::make_pair(s.second, s.second)) << s.first;
        const QList<TargetArg> args = cache()->copyTargetArg(w->targetKind());
        for (const TargetArg& a : args) EXPECT_NE(a.value, 77) << a.name.toStdString();
    }
}

TEST_F(TargetArgsTest, SpinBoxesKeepToTheRangeAndEnterOnTheFocusedButtonConfirms)
{
    TargetKDJWindow w;
    QSignalSpy spy(&w, &TargetArgsWindow::sendTargetEnumChanged);
    for (int v : {-3, 1200}) {
        w.spinBoxes()[0]->setValue(v);
        EXPECT_EQ(w.spinBoxes()[0]->value(), v < 0 ? 0 : 999);
    }
    w.show();
    QTest::keyClick(w.spinBoxes()[1], Qt::Key_Return);
    EXPECT_EQ(spy.count(), 0);
    QTest::keyClick(w.confirmButton(), Qt::Key_Return);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(TargetArgsTest, ClosingByTheTitleBarStoresNothing)
{
    TargetRSIWindow w;
    QSignalSpy spy(&w, &TargetArgsWindow::sendTargetEnumChanged);
    w.spinBoxes()[0]->setValue(40);
    w.show();
    w.onClose();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(cache()->copyTargetArg(TargetRSI)[0].value, 6);
}

TEST_F(TargetArgsTest, AFailedWriteLeavesCacheAndTableAndSaysSo)
{
    TargetMACDWindow w;
    w.spinBoxes()[0]->setValue(12);
    w.confirmButton()->click();  // one good write first
    ASSERT_EQ(rows().at("MACD|DIF"), std::make_pair(19, 12));
    refuseWrites();
    TargetMACDWindow again;
    QSignalSpy spy(&again, &TargetArgsWindow::sendTargetEnumChanged);
    again.show();
    again.spinBoxes()[0]->setValue(30);
    again.spinBoxes()[2]->setValue(4);
    again.confirmButton()->click();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(again.isVisible());
    EXPECT_FALSE(again.errorLabel()->isHidden());
    EXPECT_FALSE(again.errorLabel()->text().isEmpty());
    EXPECT_EQ(cache()->copyTargetArg(TargetMACD)[0].value, 12);
    EXPECT_EQ(cache()->copyTargetArg(TargetMACD)[2].value, 9);
    EXPECT_EQ(rows().at("MACD|DIF"), std::make_pair(19, 12));
    again.resetButton()->click();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(cache()->copyTargetArg(TargetMACD)[0].value, 12);
}

TEST_F(TargetArgsTest, APeriodOfZeroIsComputedWithoutFault)
{
    KLineMainController c;
    QList<QDateTime> times;
    QObject::connect(&c, &KLineMainController::sendInitTimeList, &c, [&](const QList<QDateTime>& t) { times = t; });
    c.setStockType(dayType());
    c.setCurrentStock(stockOf(QStringLiteral("00700"), 7));
    ASSERT_TRUE(waitUntil([&] { return !times.isEmpty(); }));
    for (auto make : std::vector<std::function<TargetArgsWindow*()>>{
             [] { return new TargetMAWindow(); }, [] { return new TargetBOLLWindow(); }, [] { return new TargetVOLWindow(); },
             [] { return new TargetKDJWindow(); }, [] { return new TargetMACDWindow(); }, [] { return new TargetRSIWindow(); }}) {
        std::unique_ptr<TargetArgsWindow> w(make());
        for (QSpinBox* box : w->spinBoxes()) box->setValue(0);
        w->confirmButton()->click();
        QList<MapTargetData> out;
        c.getTarget(w->targetKind(), times[0], 120, out);
        for (const MapTargetData& series : out)
            for (const TargetData& d : series.getlistData())
                EXPECT_FALSE(std::isnan(d.value) || std::isinf(d.value)) << int(w->targetKind());
        w->resetButton()->click();
    }
}
