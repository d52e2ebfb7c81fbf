#include "StorageWidget.h"

#include <SarvikBLL/FrameManager.h>
#include <SarvikBLL/Utility.h>

#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QLocale>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Presets : ::testing::Test {
    void SetUp() override
    {
        previous = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(previous); }
    void store(const QString& value)
    {
        QSettings s(dir.filePath(QStringLiteral("config.ini")), QSettings::IniFormat);
        s.setValue(QStringLiteral("Storage/HK"), value);
    }
    void load(StorageWidget& w) { w.loadStorageFrom(dir.filePath(QStringLiteral("config.ini"))); }
    QTemporaryDir dir;
    QLocale previous;
};

TEST_F(Presets, StoredListsOfEveryLength)
{
    const QString whole = LTranslater::getTranstext(243);
    for (int n = 0; n <= 12; ++n) {
        QString value;
        for (int i = 0; i < n; ++i) value += (i < 3 ? QStringLiteral("1/%1").arg(i + 2) : QStringLiteral("300")) + QLatin1Char(';');
        store(value);
        StorageWidget w;
        load(w);
        // One to eight items is no stored list: the defaults stay.
        const bool full = n >= 9;
        EXPECT_EQ(w.descriptor(0).title, full ? QStringLiteral("1/2") : whole) << n;
        EXPECT_EQ(w.descriptor(1).title, full ? QStringLiteral("1/3") : QStringLiteral("1/2")) << n;
        EXPECT_EQ(w.descriptor(3).quantity, full ? QStringLiteral("300") : QStringLiteral("--")) << n;
    }
}

TEST_F(Presets, FractionLabelsAreReadAsWholeNumbers)
{
    const struct {
        const char* label;
        qint64 num;
        qint64 den;
        const char* quantity;  // of 10,000 shares, lot 100
    } cases[] = {
        {"1/10", 1, 10, "1,000"}, {"10/3", 10, 3, "33,300"}, {"1/0", 0, 0, "--"},
        {"", 1, 1, "10,000"},     {"ab", 1, 1, "10,000"},   {"1", 1, 1, "10,000"},
    };
    for (const auto& c : cases) {
        store(QString::fromLatin1(c.label) + QStringLiteral(";1/2;1/4;;;;;;;"));
        StorageWidget w;
        w.m_lotSize = 100;
        load(w);
        w.updateBuyValues({{}, {10000, 0}});
        const auto f = w.fraction(0);
        if (QByteArray(c.label) == "1/0") {
            EXPECT_EQ(f.second, 0) << c.label;
        } else {
            EXPECT_EQ(f.first, c.num) << c.label;
            EXPECT_EQ(f.second, c.den) << c.label;
        }
        EXPECT_EQ(w.cell(0).text, QString::fromLatin1(c.quantity)) << c.label;
        EXPECT_EQ(w.cell(0).enabled, QByteArray(c.quantity) != "--") << c.label;
    }
}

TEST_F(Presets, CellsRoundDownToTheLotAndStayOffWithoutALot)
{
    store(QStringLiteral("1;1/2;1/4;250;50;;;;;"));
    StorageWidget w;
    load(w);
    w.updateBuyValues({{}, {1050, 700}});
    EXPECT_FALSE(w.cell(0).enabled);  // lot 0 computes nothing
    EXPECT_FALSE(w.cell(3).enabled);
    w.m_lotSize = 100;
    w.updateBuyValues({{}, {1050, 700}});
    EXPECT_EQ(w.cell(0).text, QStringLiteral("1,000"));
    EXPECT_EQ(w.cell(1).text, QStringLiteral("500"));
    EXPECT_EQ(w.cell(2).text, QStringLiteral("200"));
    EXPECT_EQ(w.cell(4).text, QStringLiteral("700"));
    EXPECT_TRUE(w.cell(3).enabled);   // 250 within the buying power
    EXPECT_FALSE(w.cell(7).enabled);  // 50 is less than a lot
    w.setSellData(0, 10);
    EXPECT_FALSE(w.cell(8).enabled);
    w.setSellData(330, 10);
    EXPECT_EQ(w.cell(8).text, QStringLiteral("300"));
    EXPECT_EQ(w.cell(10).text, QStringLiteral("--"));  // a quarter of 330 is less than a lot
}

TEST_F(Presets, AmountModeTurnsMoneyIntoQuantities)
{
    store(QStringLiteral("1;1/2;1/4;;;;5000;;;"));
    StorageWidget w;
    w.m_lotSize = 100;
    w.m_canSelect = true;
    load(w);
    w.setAmountMode(true);
    w.setBuyData({0, 20000, 10}, 10, 0);
    w.setSellData(1000, 5);  // position value 5,000
    w.updateBuyValues({{0, 20000, 10}, {2000, 0}});
    EXPECT_EQ(w.cell(0).text, QStringLiteral("20,000.00"));
    EXPECT_EQ(w.cell(0).quantity, 2000);
    EXPECT_EQ(w.cell(2).quantity, 500);
    EXPECT_FALSE(w.cell(4).enabled);  // no margin amount
    // The custom amount equal to the position value gives its quantity, rounded to the lot.
    EXPECT_TRUE(w.cell(3).enabled);
    EXPECT_EQ(w.cell(3).quantity, 500);
    QSignalSpy chosen(&w, &StorageWidget::SigNum);
    w.show();
    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, w.cell(3).rect.center());
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("500"));
}

// The buying power answer is (margin funds, cash funds, effective price) with the maximum
// quantities (with cash, with margin): the cash column shows what the cash buys, the financing
// column what margin buys, so a cash account's cash column is full and its financing one empty.
TEST_F(Presets, EachBuyColumnHoldsTheMaximumItsHeaderNames)
{
    StorageWidget w;
    w.m_lotSize = 1;
    w.m_canSelect = true;
    load(w);
    w.updateBuyValues({{0, 3480, 10}, {348, 0}});
    EXPECT_EQ(w.cell(0).text, QStringLiteral("348"));
    EXPECT_EQ(w.cell(1).text, QStringLiteral("174"));
    EXPECT_TRUE(w.cell(0).enabled);
    EXPECT_EQ(w.cell(4).text, QStringLiteral("--"));
    EXPECT_FALSE(w.cell(4).enabled);
    w.updateBuyValues({{12200, 3480, 10}, {348, 1220}});
    EXPECT_EQ(w.cell(0).text, QStringLiteral("348"));
    EXPECT_EQ(w.cell(4).text, QStringLiteral("1,220"));
    w.setAmountMode(true);
    w.setBuyData({12200, 3480, 10}, 10, 0);
    w.updateBuyValues({{12200, 3480, 10}, {348, 1220}});
    EXPECT_EQ(w.cell(0).text, QStringLiteral("3,480.00"));
    EXPECT_EQ(w.cell(0).quantity, 348);
    EXPECT_EQ(w.cell(4).text, QStringLiteral("12,200.00"));
    EXPECT_EQ(w.cell(4).quantity, 1220);
}

TEST_F(Presets, KeysChooseOnlyEnabledCells)
{
    StorageWidget w;
    w.m_lotSize = 100;
    w.m_canSelect = true;
    load(w);
    w.updateBuyValues({{}, {1000, 0}});
    w.show();
    QSignalSpy chosen(&w, &StorageWidget::SigNum);
    QTest::keyClick(&w, Qt::Key_Down);
    EXPECT_EQ(w.selectedCell(), 0);
    QTest::keyClick(&w, Qt::Key_Right);  // columns 1 and 2 are empty: on to the next row
    EXPECT_EQ(w.selectedCell(), 1);
    QTest::keyClick(&w, Qt::Key_Down);
    EXPECT_EQ(w.selectedCell(), 2);
    QTest::keyClick(&w, Qt::Key_Return);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("200"));  // a quarter, to the lot
    EXPECT_EQ(w.selectedCell(), -1);
}

TEST(PresetKeys, ArrowsTryTheRowOrColumnFirstThenScanTheRest)
{
    struct Case {
        Qt::Key key;
        int selected;
        std::vector<int> cells;
    };
    const Case cases[] = {
        {Qt::Key_Up, -1, {}},
        {Qt::Key_Down, -1, {0, 1, 2, 3}},
        {Qt::Key_Right, -1, {0, 4, 8}},
        // column 1, row 1: rows 0, 3, 2 of the column; then column 2; then row 0
        {Qt::Key_Up, 5, {4, 7, 6, 8, 9, 10, 11, 0, 4, 8}},
        // column 0, row 3: rows 0, 1, 2; then columns 1 and 2; no row below
        {Qt::Key_Down, 3, {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11}},
        // column 2, row 3: columns 0 and 1 of the row; then rows 0, 1, 2
        {Qt::Key_Right, 11, {3, 7, 0, 4, 8, 1, 5, 9, 2, 6, 10}},
        // column 0, row 1: columns 1 and 2; then rows 2, 3 and 0
        {Qt::Key_Right, 1, {5, 9, 2, 6, 10, 3, 7, 11, 0, 4, 8}},
        // column 1, row 2: columns 0 and 2; then rows 1, 0, then 3
        {Qt::Key_Left, 6, {2, 10, 1, 5, 9, 0, 4, 8, 3, 7, 11}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StorageWidget::keyScan(c.key, c.selected), c.cells) << c.key << " from " << c.selected;
}

TEST_F(Presets, TheSettingsIconAsksTheShellForItsSettings)
{
    StorageWidget w;
    w.show();
    QVariant asked;
    auto c = QObject::connect(FrameManager::getInstance(), &FrameManager::SigSimpleMessage, [&](const QVariant& v) { asked = v; });
    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, QPoint(w.width() - 15, w.height() - 10));
    QObject::disconnect(c);
    ASSERT_TRUE(asked.isValid());
    EXPECT_EQ(int(asked.value<RwhfInfoData>()), 0);
    EXPECT_FALSE(w.isVisible());
}

} // namespace
