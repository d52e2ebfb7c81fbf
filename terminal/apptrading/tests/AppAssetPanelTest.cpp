#include "AppAssetPanel.h"
#include "AssetTexts.h"
#include "PropertyWidget.h"
#include "RiskWidget.h"
#include "TextRecorder.h"
#include "TotalAssets.h"

#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikChartLib/CutormCombox.h>
#include <SarvikChartLib/Initialize.h>
#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

QString tx(int n)
{
    return LTranslater::getTranstext(n);
}

void setAccountType(const char* type)
{
    ReceiveLoginData data;
    data.funds_info.type = QString::fromLatin1(type);
    SystemSingleton::getInstance()->setUserInfo(data);
}

// An account whose every figure is recognisable: each value is `seed` plus a field offset.
AssetsMap accountMap(double seed, double usdRate = 7.8, double cnyRate = 1.1)
{
    AssetsMap map;
    for (int key = 0; key < 6; ++key) {
        rtnAssetsdata d;
        d.totalAssets = seed + 1;
        d.holdingValue = seed + 2;
        d.withdrawable = seed + 3;
        d.cash = seed + 4;
        d.credit = seed + 5;
        d.netAssets = seed + 6;
        d.owed = seed + 7;
        d.availableFund = seed + 8;
        d.marginPower = seed + 9;
        d.frozenOther = seed + 10;
        d.totalValue = seed + 11;
        d.positionProfit = seed + 12;
        d.riskRatio = 0.5;
        d.t0Count = 3;
        map.insert(static_cast<StockMarket>(key), d);
    }
    map[StockMarketHKD].currencyExchangeRate = 1;
    map[StockMarketUSD].currencyExchangeRate = usdRate;
    map[StockMarketCNY].currencyExchangeRate = cnyRate;
    return map;
}

// Every value the panel shows now, totals of the shown currency and every box.
QStringList shownValues(AppAssetPanel& panel)
{
    QStringList out;
    for (const auto& row : panel.totals()->shownRows()) out << row.second;
    for (PropertyWidget* box : panel.boxes())
        for (const auto& row : box->rows()) out << row.second;
    return out;
}

bool showsFigureOf(AppAssetPanel& panel, double seed)
{
    for (const QString& v : shownValues(panel)) {
        QString plain = v;
        plain.remove(QLatin1Char(',')).remove(QLatin1Char('+'));
        bool ok = false;
        const double d = plain.toDouble(&ok);
        if (ok && d >= seed && d < seed + 100) return true;
    }
    return false;
}

bool allDashes(AppAssetPanel& panel)
{
    const QStringList values = shownValues(panel);
    for (const QString& v : values)
        if (v != QLatin1String("--")) return false;
    return !values.isEmpty();
}

class AppAssetPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LTranslater::lg = LTranslater::English;
        setAccountType("0");
    }
    void TearDown() override { setAccountType("0"); }

    std::unique_ptr<AppAssetPanel> makePanel()
    {
        auto panel = std::make_unique<AppAssetPanel>();
        panel->setSessionCheck([this] { return sessionOpen; });
        panel->resize(520, 600);
        return panel;
    }

    bool sessionOpen = true;
};

} // namespace

TEST(AssetTextsTest, DayTradeCountTexts)
{
    struct Case {
        int code;
        QString text;
    };
    const std::vector<Case> cases = {
        {0, tx(408)},
        {-1, tx(408)},
        {std::numeric_limits<int>::min(), tx(408)},
        {3, tx(409) + QStringLiteral("2") + tx(410)},
        {25, tx(409) + QStringLiteral("1") + tx(410)},
        {1, tx(409) + QStringLiteral("0") + tx(410)},
        {99999, tx(409) + QStringLiteral("8") + tx(410)},
        {100000, tx(407)},
        {std::numeric_limits<int>::max(), tx(407)},
    };
    for (const Case& c : cases) EXPECT_EQ(AssetTexts::t0CountText(c.code), c.text) << c.code;
    EXPECT_FALSE(tx(407).isEmpty());
    EXPECT_FALSE(tx(409).isEmpty());
}

TEST(AssetTextsTest, RiskLevelsAtTheirBounds)
{
    struct Case {
        const char* value;
        int level;
    };
    const Case cases[] = {
        {"0.00", 0}, {"0.80", 0}, {"0.81", 1}, {"1.00", 1}, {"1.01", 2}, {"1.10", 2}, {"1.11", 3},
        {"1.30", 3}, {"1.31", 4}, {"99,999.00", 4}, {"-3.00", 0}, {"--", -1}, {"abc", -1}, {"", -1},
        {"nan", -1}, {"inf", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(AssetTexts::riskLevel(QLatin1String(c.value)), c.level) << c.value;
    EXPECT_EQ(AssetTexts::riskLevelText(0), tx(419));
    EXPECT_EQ(AssetTexts::riskLevelText(4), tx(423));
    EXPECT_EQ(AssetTexts::riskLevelText(-1), QStringLiteral("--"));
    EXPECT_EQ(AssetTexts::riskLevelColour(4), QColor(255, 55, 55));
}

TEST(AssetTextsTest, AmountsAndTheirSigns)
{
    struct Case {
        double value;
        const char* plain;
        const char* signedText;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {1234567.891, "1,234,567.89", "+1,234,567.89"},
        {-2500.5, "-2,500.50", "-2,500.50"},
        {0, "0.00", "0.00"},
        {-0.001, "-0.00", "-0.00"},
        {nan, "--", "--"},
        {inf, "--", "--"},
        {-inf, "--", "--"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AssetTexts::amount(c.value), QLatin1String(c.plain)) << c.value;
        EXPECT_EQ(AssetTexts::signedAmount(c.value), QLatin1String(c.signedText)) << c.value;
    }
}

TEST_F(AppAssetPanelTest, RowsFollowTheAccountLoggedIn)
{
    struct Case {
        const char* type;
        int rows;
    };
    for (const Case& c : {Case{"0", 8}, Case{"", 8}, Case{"2", 8}, Case{"1", 12}}) {
        setAccountType(c.type);
        auto panel = makePanel();
        const auto& rows = panel->totals()->shownRows();
        ASSERT_EQ(rows.size(), c.rows) << c.type;
        EXPECT_EQ(rows.first().first, tx(403));
        EXPECT_EQ(rows.last().first, tx(418));
        if (c.rows == 12) {
            EXPECT_EQ(rows.at(10).first, tx(415));
        }
        panel->slotRtnAssets(accountMap(1000));
        EXPECT_EQ(panel->totals()->shownRows().size(), c.rows) << c.type;
    }
}

TEST_F(AppAssetPanelTest, CashLogoutMarginNeverShowsTheFirstAccount)
{
    setAccountType("0");
    auto panel = makePanel();
    panel->show();
    std::vector<QString> t0;
    QObject::connect(panel.get(), &AppAssetPanel::sigT0Count, [&](const QString& t) { t0.push_back(t); });
    EXPECT_TRUE(allDashes(*panel));

    panel->slotRtnAssets(accountMap(1000));
    EXPECT_TRUE(showsFigureOf(*panel, 1000));
    EXPECT_EQ(panel->totals()->shownRows().size(), 8);
    EXPECT_EQ(t0.size(), 3u);
    EXPECT_EQ(t0.back(), tx(409) + QStringLiteral("2") + tx(410));

    // The trade link is gone (hub state 3): "--" at once.
    panel->receiveMessage(QVariant::fromValue(static_cast<RwhfInfoData>(3)));
    EXPECT_TRUE(allDashes(*panel));
    // A map of the ended session still on its way, and position totals, change nothing.
    sessionOpen = false;
    panel->slotRtnAssets(accountMap(1000));
    panel->slotPosAssets(1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009);
    EXPECT_TRUE(allDashes(*panel));

    // The margin account logs in: its rows at once, its figures when they come.
    setAccountType("1");
    panel->resetData();
    EXPECT_TRUE(allDashes(*panel));
    EXPECT_EQ(panel->totals()->shownRows().size(), 12);
    sessionOpen = true;
    panel->slotRtnAssets(accountMap(5000));
    EXPECT_FALSE(showsFigureOf(*panel, 1000));
    EXPECT_TRUE(showsFigureOf(*panel, 5000));
    EXPECT_EQ(panel->totals()->shownRows().size(), 12);
    EXPECT_EQ(panel->totals()->shownRows().at(10).second, QStringLiteral("0.50"));
}

TEST_F(AppAssetPanelTest, OtherMessagesLeaveTheFigures)
{
    auto panel = makePanel();
    panel->slotRtnAssets(accountMap(1000));
    for (const QVariant& v : {QVariant(2), QVariant(QStringLiteral("text")), QVariant::fromValue(static_cast<RwhfInfoData>(2)),
                              QVariant()}) {
        panel->receiveMessage(v);
        EXPECT_TRUE(showsFigureOf(*panel, 1000)) << v.typeName();
    }
    panel->receiveMessage(QVariant(3)); // a plain 3 converts to the hub state
    EXPECT_TRUE(allDashes(*panel));
}

TEST_F(AppAssetPanelTest, PositionTotalsRecomputeTheAccount)
{
    setAccountType("1");
    auto panel = makePanel();
    // Before the first assets map nothing can be computed.
    panel->slotPosAssets(100, 200, 300, 50, 10, 20, 1, 2, 3);
    EXPECT_TRUE(allDashes(*panel));

    AssetsMap map = accountMap(0, 8, 2);
    rtnAssetsdata& H = map[StockMarketHKTotal];
    H.netProfit = 30;         // realised profit
    H.accountIndicator = 5;   // profit adjustment
    H.accountValue = 1000;    // opening assets
    H.grossFund = 400;        // buying power base
    H.purchaseFund = 420;     // cash with credit
    H.debt = 25;
    map[StockMarketHKD].netProfit = 1;
    map[StockMarketHKD].accountValue = 100;
    panel->slotRtnAssets(map);
    panel->slotPosAssets(100, 200, 300, 50, 10, 20, 1, 2, 3);

    const auto rowsOf = [&](int currencyText) {
        panel->currencyBox()->setCurrentText(tx(currencyText));
        panel->totals()->showCurrency(tx(currencyText));
        return panel->totals()->shownRows();
    };
    auto hk = rowsOf(429);
    EXPECT_EQ(hk.at(0).second, QStringLiteral("+35.00"));    // 10 + 30 - 5
    EXPECT_EQ(hk.at(1).second, QStringLiteral("+20.00"));
    EXPECT_EQ(hk.at(2).second, QStringLiteral("1,040.00"));  // 1000 + 35 + 5
    EXPECT_EQ(hk.at(3).second, QStringLiteral("600.00"));
    EXPECT_EQ(hk.at(8).second, QStringLiteral("420.00"));    // min(400 + 50, 420)
    EXPECT_EQ(hk.at(10).second, QStringLiteral("0.50"));     // 25 / 50
    auto us = rowsOf(430);
    EXPECT_EQ(us.at(3).second, QStringLiteral("75.00"));
    EXPECT_EQ(us.at(10).second, QStringLiteral("0.06"));
    EXPECT_EQ(panel->boxes().at(0)->rows().at(0).second, QStringLiteral("100.00"));
    EXPECT_EQ(panel->boxes().at(1)->rows().at(0).second, QStringLiteral("25.00"));
    EXPECT_EQ(panel->boxes().at(2)->rows().at(0).second, QStringLiteral("150.00"));
    EXPECT_EQ(panel->boxes().at(0)->rows().at(1).second, QStringLiteral("102.00")); // 1 + 1 + 100
}

TEST_F(AppAssetPanelTest, RiskRatioWithoutCollateralAndRatesNotYetKnown)
{
    setAccountType("1");
    struct Case {
        double debt;
        double usdRate;
        const char* hkRisk;
        const char* usRisk;
        const char* usMarketValue;
    };
    const Case cases[] = {
        {0, 8, "0.00", "0.00", "75.00"},
        {25, 8, "99,999.00", "99,999.00", "75.00"},
        {25, 0, "99,999.00", "99,999.00", "--"},
        {0, 0, "0.00", "0.00", "--"},
    };
    for (const Case& c : cases) {
        auto panel = makePanel();
        AssetsMap map = accountMap(0, c.usdRate, 2);
        map[StockMarketHKTotal].debt = c.debt;
        panel->slotRtnAssets(map);
        panel->slotPosAssets(100, 200, 300, 0, 10, 20, 1, 2, 3);
        panel->totals()->showCurrency(tx(429));
        EXPECT_EQ(panel->totals()->shownRows().at(10).second, QLatin1String(c.hkRisk)) << c.debt << " " << c.usdRate;
        panel->totals()->showCurrency(tx(430));
        EXPECT_EQ(panel->totals()->shownRows().at(10).second, QLatin1String(c.usRisk)) << c.debt << " " << c.usdRate;
        EXPECT_EQ(panel->totals()->shownRows().at(3).second, QLatin1String(c.usMarketValue)) << c.usdRate;
    }
}

TEST_F(AppAssetPanelTest, BadMapsShowZerosOrDashesNeverGarbage)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto panel = makePanel();
    AssetsMap partial;
    rtnAssetsdata hk;
    hk.holdingValue = nan;
    hk.cash = -1500.25;
    partial.insert(StockMarketHKD, hk);
    panel->slotRtnAssets(partial);
    const auto& box0 = panel->boxes().at(0)->rows();
    EXPECT_EQ(box0.at(0).second, QStringLiteral("--"));
    EXPECT_EQ(box0.at(2).second, QStringLiteral("-1,500.25"));
    // Missing keys read as zero records.
    for (const auto& row : panel->boxes().at(2)->rows()) EXPECT_EQ(row.second, QStringLiteral("0.00"));
    for (const QString& v : shownValues(*panel)) EXPECT_FALSE(v.contains(QLatin1String("nan"), Qt::CaseInsensitive));
    // An unknown currency keeps the rows shown.
    const auto before = panel->totals()->shownRows();
    panel->totals()->showCurrency(QStringLiteral("XAU"));
    EXPECT_EQ(panel->totals()->shownRows(), before);
}

TEST_F(AppAssetPanelTest, ChosenCurrencyStaysAcrossRefreshesAndPrefixesFollowTheLanguage)
{
    auto panel = makePanel();
    panel->currencyBox()->setCurrentIndex(1);
    AssetsMap map = accountMap(1000);
    map[StockMarketUSTotal].totalAssets = 4242;
    panel->slotRtnAssets(map);
    EXPECT_EQ(panel->totals()->shownRows().at(2).second, QStringLiteral("4,242.00"));
    EXPECT_EQ(panel->boxes().at(0)->rows().at(0).first, tx(424));

    LTranslater::lg = LTranslater::Chinese;
    panel->refreshData();
    EXPECT_EQ(panel->boxes().at(0)->rows().at(0).first, tx(174) + tx(424));
    EXPECT_EQ(panel->boxes().at(1)->rows().at(0).first, tx(175) + tx(424));
    EXPECT_EQ(panel->boxes().at(2)->rows().at(0).first, tx(173) + tx(424));
    LTranslater::lg = LTranslater::English;
}

TEST_F(AppAssetPanelTest, NarrowingCollapsesToOneColumnAndWideningRestores)
{
    setAccountType("1");
    auto panel = makePanel();
    AssetsMap map = accountMap(1000000000);
    panel->slotRtnAssets(map);
    panel->resize(600, 700);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    QApplication::processEvents();
    EXPECT_FALSE(panel->totals()->oneColumn());
    const int twoColumnHeight = panel->totals()->height();

    panel->resize(220, 700);
    panel->totals()->repaint();
    QApplication::processEvents();
    EXPECT_TRUE(panel->totals()->oneColumn());
    EXPECT_GT(panel->totals()->height(), twoColumnHeight);

    panel->resize(700, 700);
    QApplication::processEvents();
    EXPECT_FALSE(panel->totals()->oneColumn());
    EXPECT_EQ(panel->totals()->height(), twoColumnHeight);
}

// The risk row writes the ratio's level, beside its label on the label's line and in the
// level's colour: a wrong level, colour or place fails.
TEST_F(AppAssetPanelTest, RiskRowIsPaintedInItsLevelColour)
{
    setAccountType("1");
    struct Case {
        double ratio;
        int level;
        QColor colour;
    };
    const Case cases[] = {{0.8, 0, QColor(15, 195, 81)}, {1.0, 1, QColor(0x3B, 0x84, 0xEF)}, {1.1, 2, QColor(255, 255, 0)},
                          {1.3, 3, QColor(255, 153, 0)}, {99999, 4, QColor(255, 55, 55)}};
    for (const Case& c : cases) {
        for (bool oneColumn : {true, false}) {
            TotalAssets totals;
            totals.setMarginAccount(true);
            totals.setOneColumn(oneColumn);
            totals.resize(oneColumn ? 400 : 700, totals.height());
            rtnAssetsdata d;
            d.riskRatio = c.ratio;
            totals.setCurrencyData(QStringLiteral("X"), &d);
            totals.showCurrency(QStringLiteral("X"));
            const apptradingtest::TextRecorder drawn = apptradingtest::TextRecorder::of(&totals);
            const std::string at = std::to_string(c.ratio) + (oneColumn ? " one column: " : " two columns: ") +
                                   drawn.texts().join(QStringLiteral(" | ")).toStdString();
            const auto label = drawn.find(tx(415));
            ASSERT_TRUE(label) << at;
            // The value next right of the label, on its line (in two columns, in the left one).
            std::optional<apptradingtest::DrawnText> level;
            for (const auto& s : drawn.strings())
                if (std::fabs(s.at.y() - label->at.y()) < 0.5 && s.at.x() > label->at.x() + label->width &&
                    (!level || s.at.x() < level->at.x()))
                    level = s;
            ASSERT_TRUE(level) << at;
            if (!oneColumn) EXPECT_LE(level->at.x() + level->width, totals.width() / 2.0) << at;
            EXPECT_EQ(level->text, tx(419 + c.level)) << at;
            EXPECT_EQ(level->colour.name(), c.colour.name()) << at;
        }
    }
}

TEST_F(AppAssetPanelTest, HoveringTheRiskIconShowsTheLegend)
{
    setAccountType("1");
    auto panel = makePanel();
    panel->slotRtnAssets(accountMap(10));
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    TotalAssets* totals = panel->totals();
    totals->repaint();
    const QRect icon = totals->riskIconRect();
    ASSERT_TRUE(icon.isValid());
    QTest::mouseMove(totals, icon.center());
    QMouseEvent over(QEvent::MouseMove, icon.center(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(totals, &over);
    EXPECT_TRUE(totals->riskPopup()->isVisible());
    QMouseEvent away(QEvent::MouseMove, QPoint(1, 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(totals, &away);
    EXPECT_FALSE(totals->riskPopup()->isVisible());
    // Hiding the panel takes the legend with it.
    QApplication::sendEvent(totals, &over);
    EXPECT_TRUE(totals->riskPopup()->isVisible());
    panel->hide();
    EXPECT_FALSE(totals->riskPopup()->isVisible());
}

TEST_F(AppAssetPanelTest, ClickingTheCurrencyEditOpensAndClosesTheList)
{
    auto panel = makePanel();
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    auto* edit = panel->findChild<QLineEdit*>(QStringLiteral("comEdit"));
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_TRUE(panel->currencyBox()->GetShowHide());
    panel->currencyBox()->hidePopup();
    EXPECT_FALSE(panel->currencyBox()->GetShowHide());
}

// In the terminal's skin, so in a process of its own (the suites run one per process).
class AppAssetScreenshotTest : public AppAssetPanelTest {
protected:
    static void SetUpTestSuite() { Initialize::INITIALIZE(0); }
};

TEST_F(AppAssetScreenshotTest, CashAndMarginInEachCurrency)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    for (const char* type : {"0", "1"}) {
        setAccountType(type);
        auto panel = makePanel();
        panel->resize(420, panel->countHeight() + 20);
        AssetsMap map = accountMap(123456.78);
        map[StockMarketHKTotal].riskRatio = 1.05;
        map[StockMarketHKTotal].totalValue = -321.5;
        panel->slotRtnAssets(map);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        for (int i = 0; i < 3; ++i) {
            panel->currencyBox()->setCurrentIndex(i);
            QApplication::processEvents();
            const QString name = QStringLiteral("/assets-%1-%2.png").arg(type[0] == '1' ? "margin" : "cash").arg(i);
            EXPECT_TRUE(panel->grab().save(folder + name));
        }
    }
    RiskWidget legend;
    legend.show();
    EXPECT_TRUE(legend.grab().save(folder + QStringLiteral("/assets-risk-legend.png")));
}
