// The order book's volume row against the in-process local backend, in both languages: the
// unit it names agrees with the turnover beside it. The Hong Kong lending line shows the
// shares to borrow and the fee rate as the service writes them, the rate with its unit.

#include "SignalStockFakes.h"

#include "LoggedInCentre.h"

#include "DishOnStock.h"
#include "DishRelateWidget.h"
#include "paintReWidget.h"

#include <SarvikSignalStock/DishWidget.h>

#include <SarvikBLL/StockSearchCache.h>

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// The number a short text stands for ("2382.64万", "5.02亿", "1.25M"); -1 when unreadable.
double shortValue(QString text, QString& rest)
{
    static const QRegularExpression form(QStringLiteral("^([0-9.]+)(亿|万|B|M|K)?(.*)$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch()) return -1;
    static const QMap<QString, double> scale{{QStringLiteral("亿"), 1e8}, {QStringLiteral("万"), 1e4},
                                             {QStringLiteral("B"), 1e8},  {QStringLiteral("M"), 1e6},
                                             {QStringLiteral("K"), 1e3},  {QString(), 1}};
    rest = m.captured(3).trimmed();
    return m.captured(1).toDouble() * scale.value(m.captured(2), 1);
}

class DishUnitsBackend : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    void TearDown() override
    {
        LTranslater::lg = LTranslater::English;
        LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/English.ini"));
        drainEvents();
        logOutAndStopBackend();
    }
};

// A mainland volume is shown in lots of 100 shares; the unit word after it must say so, so
// that turnover / (volume x shares per unit) is a price of the day.
TEST_F(DishUnitsBackend, MainlandVolumeRowNamesTheLotsItCounts)
{
    QV::Testing::Backend::Options options;
    ASSERT_TRUE(startBackendAndLogIn("qv-dish-units", options, {3, "00700", false}));
    const struct {
        const char* file;
        LTranslater::Language language;
        const char* lotWord;   // the unit of 100 shares
        const char* shareWord; // the unit of one share
    } languages[] = {{"Sim_chinese.ini", LTranslater::Chinese, "手", "股"}, {"English.ini", LTranslater::English, "lots", "sh"}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.file);
        LTranslater::lg = l.language;
        ASSERT_TRUE(LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/") + QString::fromLatin1(l.file)));
        QV::Testing::DishOnStock dish("600000", 5);
        ASSERT_TRUE(dish.found);
        const auto row = [&](int text) { return dish.row(text); };
        ASSERT_TRUE(waitUntil([&] { return row(380) != QString() && row(380) != QStringLiteral("--") &&
                                           row(381) != QStringLiteral("--") && row(108) != QStringLiteral("--"); },
                              20000));
        QString unit, none;
        const double volume = shortValue(row(380), unit);
        const double turnover = shortValue(row(381), none);
        const double low = row(108).toDouble(), high = row(109).toDouble();
        ASSERT_GT(volume, 0) << row(380).toStdString();
        ASSERT_GT(turnover, 0) << row(381).toStdString();
        const double perUnit = unit == QString::fromUtf8(l.lotWord) ? 100 : unit == QString::fromUtf8(l.shareWord) ? 1 : 0;
        ASSERT_GT(perUnit, 0) << "unit " << unit.toStdString();
        const double price = turnover / (volume * perUnit);
        // The figures are rounded to two places of their unit: a few per cent either way.
        EXPECT_GT(price, low * 0.95) << row(380).toStdString() << " " << row(381).toStdString();
        EXPECT_LT(price, high * 1.05) << row(380).toStdString() << " " << row(381).toStdString();
    }
}

class DishLendingBackend : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    void SetUp() override
    {
        QV::Testing::LoggedInCentre::Steps steps;
        steps.user = 1;
        ASSERT_TRUE(startBackendAndLogIn("qv-dish-lending", {}, steps));
    }
    void TearDown() override
    {
        LTranslater::lg = LTranslater::English;
        LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/English.ini"));
        drainEvents();
        logOutAndStopBackend();
    }
};

TEST_F(DishLendingBackend, HongKongLendingLineShowsSharesAndRateWithItsUnit)
{
    const struct {
        const char* file;
        LTranslater::Language language;
    } languages[] = {{"Sim_chinese.ini", LTranslater::Chinese}, {"English.ini", LTranslater::English}};
    // A plain stock and one of an A+H pair, whose strip draws the line under the pair's rows.
    const char* const stocks[] = {"00700", "00001", "00005"};
    for (const auto& l : languages) {
        LTranslater::lg = l.language;
        ASSERT_TRUE(LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/") + QString::fromLatin1(l.file)));
        for (const char* code : stocks) {
            SCOPED_TRACE(std::string(code) + " " + l.file);
            StockSearch stock = StockSearchCache::getInstance()->quickGet(QString::fromLatin1(code), 7);
            ASSERT_EQ(stock.code, QString::fromLatin1(code));
            stock.kind = 0;
            // A panel of its own, so no earlier stock's line stands in for this one's.
            DishWidget panel(false, nullptr);
            panel.resize(410, 900);
            panel.setActivate(true);
            panel.customStock(stock);
            panel.show();
            paintReWidget* rows = panel.relatePanel()->painter();
            ASSERT_TRUE(waitUntil([&] { return panel.acceptsAnswers() && !rows->lendingLine().isEmpty(); }, 20000));
            const QString line = rows->lendingLine();
            // "Lending  Available 4500    Rate 2.25%": whole lots of shares, a rate in percent.
            const QRegularExpression form(QStringLiteral("^%1  %2 ([0-9]+)    %3 ([0-9]+\\.[0-9]{2})%$")
                                              .arg(QRegularExpression::escape(LTranslater::getTranstext(878)),
                                                   QRegularExpression::escape(LTranslater::getTranstext(879)),
                                                   QRegularExpression::escape(LTranslater::getTranstext(880))));
            const QRegularExpressionMatch m = form.match(line);
            ASSERT_TRUE(m.hasMatch()) << line.toStdString();
            ASSERT_GT(stock.tradingUnit, 0);
            EXPECT_EQ(m.captured(1).toInt() % stock.tradingUnit, 0) << line.toStdString() << " lot " << stock.tradingUnit;
            EXPECT_GT(m.captured(1).toInt(), 0);
            EXPECT_GT(m.captured(2).toDouble(), 0.0);
            EXPECT_LT(m.captured(2).toDouble(), 20.0);
        }
    }
}

} // namespace
