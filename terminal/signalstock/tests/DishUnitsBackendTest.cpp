// The order book's volume row against the in-process local backend, in both languages: the
// unit it names agrees with the turnover beside it.

#include "SignalStockFakes.h"

#include "LoggedInCentre.h"

#include "DishOnStock.h"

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

} // namespace
