#include <SarvikBLL/Utility.h>

#include <SarvikBLL/Palette.h>

#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QSettings>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <random>
#include <QV/Base/Common/WallClock.h>

using Market::Quote::Exchange;

namespace {

// Runs a block with the translator's language set, and restores it.
class LanguageScope {
public:
    explicit LanguageScope(LTranslater::Language lg) : m_saved(LTranslater::lg) { LTranslater::lg = lg; }
    ~LanguageScope() { LTranslater::lg = m_saved; }

private:
    LTranslater::Language m_saved;
};

} // namespace

TEST(UtilityExchange, ConversionsFollowTheExchangeTable)
{
    const struct {
        int exchange;
        const char* web;
        const char* shortName;
        int oms;
        const char* colour;
    } table[] = {
        {0, "NA", "NA", 0, "#ffffff"},        {1, "CZCE", "CZCE", 0, "#ffffff"},  {5, "SESH", "SH", 3, "#ff861e"},
        {6, "SESZ", "SZ", 4, "#ff861e"},      {7, "HKEX", "HK", 1, "#a876fb"},    {9, "NASDAQ", "US", 2, "#34a6e1"},
        {10, "NYSE", "US", 2, "#34a6e1"},     {11, "BATS", "US", 2, "#34a6e1"},   {12, "FX", "US", 0, "#34a6e1"},
        {13, "INDEX", "INDEX", 0, "#ffffff"}, {22, "MAX", "MAX", 0, "#ffffff"},   {23, "", "", 0, "#ffffff"},
        {-1, "", "", 0, "#ffffff"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.exchange);
        EXPECT_EQ(Utility::exchangeIntToWebExchange(row.exchange), row.web);
        EXPECT_EQ(Utility::exchangeIntToShortName(row.exchange), row.shortName);
        EXPECT_EQ(static_cast<int>(Utility::omsInstrumentExchange(row.exchange)), row.oms);
        EXPECT_EQ(Utility::exchangeIntToColor(row.exchange).name(), row.colour);
    }
    const struct {
        const char* text;
        int exchange;
    } web[] = {{"SESH", 5}, {"SSE", 5}, {"SESZ", 6}, {"HKEX", 7}, {"HuobiPro", 17}, {"sesh", 0}, {"", 0}, {"NA", 0}, {"XYZ", 0}};
    for (const auto& row : web) EXPECT_EQ(Utility::webExChangeToInt(row.text), row.exchange) << row.text;

    EXPECT_TRUE(Utility::isUSSecurity(Market::Quote::FX));
    EXPECT_FALSE(Utility::isUSSecurity(Market::Quote::HKEX));
    EXPECT_TRUE(Utility::isCNSecurity(Market::Quote::SZSE));
    EXPECT_TRUE(Utility::isHKSecurity(Market::Quote::HKEX));
    EXPECT_EQ(Utility::omsExchangeToClient(QV::EXCHANGE_US), Market::Quote::NASDAQ);
    EXPECT_EQ(Utility::omsExchangeToClient(QV::EXCHANGE_SGX), Market::Quote::NA);
    EXPECT_EQ(Utility::convertExchangeToDislayStr(Market::Quote::CHX), "CHX");
    EXPECT_EQ(Utility::convertExchangeToDislayStr(static_cast<Exchange>(40)), "");
}

TEST(UtilityExchange, NamesOfOtherVocabularies)
{
    EXPECT_EQ(Utility::GetSortName(2), "CLOSEPX");
    EXPECT_EQ(Utility::GetSortName(14), "PRECLOSEPX");
    EXPECT_EQ(Utility::GetSortName(15), "");
    EXPECT_EQ(Utility::InstrumentFileTypeToQString(11), Utility::InstrumentFileTypeToQString(1));
    EXPECT_TRUE(Utility::InstrumentFileTypeToQString(11).startsWith("CN_Security"));
    EXPECT_TRUE(Utility::InstrumentFileTypeToQString(37).startsWith("NYSE"));
    EXPECT_EQ(Utility::InstrumentFileTypeToQString(35), LTranslater::getTranstext(180));
    EXPECT_EQ(Utility::getErrorMassage(5, "x"), "x");
    EXPECT_EQ(Utility::getErrorMassage(5, ""), LTranslater::errorMsg(5));
}

TEST(UtilityExchange, TextsOfLanguageFileNumbers)
{
    // The texts come by number from the language file; a file that names each number by
    // itself shows which number each function chose.
    QTemporaryDir dir;
    QFile file(dir.filePath("numbers.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray content = "[Text]\n";
    for (int n : {77, 79, 80, 83, 159, 162, 163, 164, 165, 166, 167, 168, 169, 171, 172, 173, 174, 175, 176, 177, 178,
                  179, 476, Utility::textOrderExpired, Utility::textCurrencyUnknown})
        content += QByteArray::number(n) + "=t" + QByteArray::number(n) + "\n";
    file.write(content);
    file.close();
    ASSERT_TRUE(LTranslater::loadFile(file.fileName()));

    const int statusTexts[] = {83, 168, 476, 77, 169, 79, 80, Utility::textOrderExpired, 171, 172, 83};
    for (int status = 0; status <= 10; ++status)
        EXPECT_EQ(Utility::omsOrderStatusTypeToQstring(static_cast<QV::OrderStatusType>(status)),
                  QStringLiteral("t%1").arg(statusTexts[status]))
            << status;
    // Each currency has its name; an unknown one does not borrow another's.
    for (int c = 1; c <= 7; ++c)
        EXPECT_EQ(Utility::CurrencyName(static_cast<Market::Quote::Currency>(c)), QStringLiteral("t%1").arg(172 + c));
    EXPECT_EQ(Utility::CurrencyName(static_cast<Market::Quote::Currency>(0)), QStringLiteral("t%1").arg(Utility::textCurrencyUnknown));
    EXPECT_NE(Utility::CurrencyName(static_cast<Market::Quote::Currency>(0)), Utility::CurrencyName(static_cast<Market::Quote::Currency>(2)));

    EXPECT_EQ(Utility::dataExchangedToQstring(Market::Quote::BATS), "t165");
    EXPECT_EQ(Utility::dataExchangedToQstring(Market::Quote::FX), "t83");
    EXPECT_EQ(Utility::omsExchangedToQstring(QV::EXCHANGE_US), "t162");
    EXPECT_EQ(Utility::omsDirectionToQstring(QV::DIRECTION_SELL), "t167");
    EXPECT_EQ(Utility::omsDirectionToQstring(static_cast<QV::DirectionType>(3)), "t83");
    LTranslater::loadFile(dir.filePath("absent.ini"));
}

TEST(UtilityExchange, OrderKindsSetTheirFieldsOnly)
{
    const struct {
        int kind;
        OrderKindFields expected;
    } table[] = {
        {9, {2, 1, 7, 7}}, {10, {2, 1, 1, 7}}, {11, {2, 1, 1, 1}}, {12, {1, 4, 7, 7}},
        {13, {2, 4, 7, 7}}, {14, {1, 1, 7, 7}}, {8, {7, 7, 7, 7}},
    };
    for (const auto& row : table) {
        OrderKindFields f{7, 7, 7, 7};
        Utility::getTradeOrderType(static_cast<RwhfInfoData>(row.kind), f);
        EXPECT_EQ(f.orderType, row.expected.orderType) << row.kind;
        EXPECT_EQ(f.timeInForce, row.expected.timeInForce) << row.kind;
        EXPECT_EQ(f.flag1, row.expected.flag1) << row.kind;
        EXPECT_EQ(f.flag2, row.expected.flag2) << row.kind;
    }
}

TEST(UtilityKeys, KeysCutCompareAndOrderByBytes)
{
    const QString longCode(40, QLatin1Char('A'));
    const auto a = Utility::convertKey(longCode, 5);
    EXPECT_EQ(std::string(a.code), std::string(31, 'A'));
    EXPECT_TRUE(Utility::compareInstrumentKey(a, Utility::convertKey(longCode + "B", 5)));
    EXPECT_FALSE(Utility::compareInstrumentKey(Utility::convertKey("600000", 5), Utility::convertKey("600000", 6)));
    EXPECT_TRUE(Utility::compareInstrumentKey(a, a));

    EXPECT_TRUE(Utility::convertKey("ZZZ", 5) < Utility::convertKey("000001", 6));
    EXPECT_TRUE(Utility::convertKey("600000", 5) < Utility::convertKey("600001", 5));
    EXPECT_TRUE(Utility::convertKey("A", 5) < Utility::convertKey("a", 5));
    EXPECT_TRUE(Utility::convertKey("AB", 5) < Utility::convertKey("ABC", 5));
    // UTF-8 bytes compare unsigned: a Chinese code sorts after every ASCII code.
    EXPECT_TRUE(Utility::convertKey("Z", 5) < Utility::convertKey(QString::fromUtf8("\xe4\xb8\xad"), 5));
    // A multi-byte character is cut at byte 31, never written past the field.
    const auto cut = Utility::convertKey(QString(20, QChar(0x4E2D)), 5);
    EXPECT_EQ(std::strlen(cut.code), 31u);
}

TEST(UtilityKeys, OptionGroupsAreRepairedAndCreated)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("config.ini");
    QString key = "SarvikSelfGroup";
    EXPECT_EQ(Utility::getOptionGroup(ini, key), 0);
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value("OptionStockGroup/SarvikSelfGroup").toInt(), 0);
    EXPECT_TRUE(QSettings(ini, QSettings::IniFormat).contains("OptionStockGroup/SarvikSelfGroup"));
    Utility::saveOptionGroup(ini, key, -2);
    EXPECT_EQ(Utility::getOptionGroup(ini, key), 0);
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value("OptionStockGroup/SarvikSelfGroup").toInt(), 0);
    Utility::saveOptionGroup(ini, key, 3);
    EXPECT_EQ(Utility::getOptionGroup(ini, key), 3);

    QMap<QString, int> grey{{"08001", 7}, {"08002", 5}};
    QString code = "08001";
    EXPECT_TRUE(Utility::checkAnPanData(grey, code, 7));
    EXPECT_FALSE(Utility::checkAnPanData(grey, code, 9));
    code = "08002";
    EXPECT_FALSE(Utility::checkAnPanData(grey, code, 7));
    EXPECT_FALSE(Utility::checkAnPanData({}, code, 7));
}

TEST(UtilityFormat, NumberTexts)
{
    const struct {
        QString actual;
        const char* expected;
    } table[] = {
        {Utility::doubleToQString(0.0, 2), "--"},
        {Utility::doubleToQString(-0.0, 4), "--"},
        {Utility::doubleToQString(1e-300, 2), "0.00"},
        {Utility::doubleToQString(1, 0, 2), "--"},
        {Utility::doubleToQString(1, 4, 2), "0.25"},
        {Utility::doubleToString(0, 2), "0.00"},
        {Utility::getUdValue(0.001, 2), "0.00"},
        {Utility::getUdValue(-0.001, 2), "0.00"},
        {Utility::getUdValue(1.5, 2), "+1.50"},
        {Utility::getUdValue(-1.5, 3), "-1.500"},
        {Utility::getUdRate(0.00001, 100), "0.00%"},
        {Utility::getUdRate(-0.00001, 100), "0.00%"},
        {Utility::getUdRate(1, 100), "+1.00%"},
        {Utility::getUdRate(-1, 100), "-1.00%"},
        {Utility::getUdRate(1, 0), "--"},
        {Utility::getTextPrecision(false, true, 0.5, 2), "+0.50%"},
        {Utility::getTextPrecision(false, true, 0, 2), "--"},
        {Utility::getTextPrecision(true, true, 5, 2), "--"},
        {Utility::getTextPrecision(false, false, -0.001, 2), "0.00"},
        {Utility::getTextByPrecision(false, 0, 2, true, "x"), "--"},
        {Utility::getTextByPrecision(false, 0, 2, false, "x"), "--"},
        {Utility::getTextByPrecision(false, 1.5, 2, false, "x"), "1.50x"},
        {Utility::doubleToPercentage(-0.00004, 2, "%"), "0.00%"},
        {Utility::doubleToPercentage(-0.0004, 2, "%"), "-0.04%"},
        {Utility::doubleToPercentage(-0.5, 2, "%"), "-50.00%"},
        {Utility::doubleToPercentage(0.5, 1, ""), "50.0"},
        {Utility::doubleToPercentage(1, 0, 2, "%"), "--"},
        // Cut, never rounded up.
        {Utility::doubleToStringNoRound(1.2399, 2), "1.23"},
        {Utility::doubleToStringNoRound(1.2349, 2), "1.23"},
        {Utility::doubleToStringNoRound(1.23, 2), "1.23"},
        {Utility::doubleToStringNoRound(0.29, 2), "0.29"},
        {Utility::doubleToStringNoRound(-1.2399, 2), "-1.23"},
        {Utility::doubleToStringNoRound(-0.001, 2), "0.00"},
        {Utility::doubleToStringNoRound(9.99999, 0), "9"},
        {Utility::priceToStringByExhchange(12.3456, 7), "12.346"},
        {Utility::priceToStringByExhchange(0.5, 12), "0.5000"},
        {Utility::priceToStringByExhchange(1.5, 9), "1.50"},
    };
    for (const auto& row : table) EXPECT_EQ(row.actual, row.expected);
}

TEST(UtilityFormat, UnitsByLanguage)
{
    const QString yi = QString::fromUtf8("\xe4\xba\xbf");
    const QString wan = QString::fromUtf8("\xe4\xb8\x87");
    {
        LanguageScope chinese(LTranslater::Chinese);
        EXPECT_EQ(Utility::shortenByPrecision(150000000, 2), "1.50" + yi);
        EXPECT_EQ(Utility::shortenByPrecision(15000, 1), "1.5" + wan);
        EXPECT_EQ(Utility::shortenByPrecision(-150000000, 2), "-150000000.00");
        EXPECT_EQ(Utility::marketToString(300000000), "3" + yi);
        EXPECT_EQ(Utility::marketToString(12000), "1.20" + wan);
        EXPECT_EQ(Utility::marketToString(999), "999.00");
        EXPECT_EQ(Utility::marketToString(-5000000), "-5000000.00");
    }
    {
        LanguageScope english(LTranslater::English);
        // B is a billion: 86.00亿 shares read 8.60B, 1.5亿 reads 150.00M.
        EXPECT_EQ(Utility::shortenByPrecision(8600000000.0, 2), "8.60B");
        EXPECT_EQ(Utility::shortenByPrecision(150000000, 2), "150.00M");
        EXPECT_EQ(Utility::shortenByPrecision(2500000, 1), "2.5M");
        EXPECT_EQ(Utility::shortenByPrecision(2500, 1), "2.5K");
        EXPECT_EQ(Utility::shortenByPrecision(0, 1), "--");
        EXPECT_EQ(Utility::marketToString(12000), "12K");
        EXPECT_EQ(Utility::marketToString(999), "999.00");
        EXPECT_EQ(Utility::marketToString(1500000), "1.50M");
        EXPECT_EQ(Utility::marketToString(43000000000LL), "43B");
        EXPECT_EQ(Utility::marketToString(300000000), "300M");
        EXPECT_EQ(Utility::marketToString(1250000000), "1.25B");
    }
}

TEST(UtilityFormat, Volumes)
{
    using M = Market::Quote::Exchange;
    const struct {
        QString actual;
        const char* expected;
    } table[] = {
        {Utility::valumeToString(M::SSE, 1550), "15.50"},
        {Utility::valumeToString(M::SSE, 1500), "15"},
        {Utility::valumeToString(M::HKEX, 1500), "1.5K"},
        {Utility::valumeToString(M::HKEX, 2000), "2K"},
        {Utility::valumeToString(M::HKEX, 999), "999"},
        {Utility::valumeToString(M::NA, 999), ""},
        {Utility::valumeToString(M::SSE, 0), "0"},
        {Utility::valumeToString(M::NYSE, 12345), "12345"},
        {Utility::valumeToString(M::HKEX, 0, 3, false), "--"},
        {Utility::valumeToString(M::HKEX, 2000000, 12, true), "2M (  12)"},
        {Utility::valumeToString(M::HKEX, 500, 12345, true), "500 (12345)"},
        // No count from the venue (0, or a meaningless negative one): the volume alone.
        {Utility::valumeToString(M::HKEX, 500, -5, true), "500"},
        {Utility::valumeToString(M::NASDAQ, 1500, 0, true), "1.5K"},
        {Utility::valumeToString(M::HKEX, 800, 1, true), "800 (   1)"},
        {Utility::valumeToString(M::HKEX, 2500000, 1, false), "2.5M"},
        {Utility::valumeToString(M::NYSE, 1500, 1, false), "1.5K"},
        {Utility::valumeToString(M::SSE, 99, 1, false), "--"},
        {Utility::valumeToString(M::SSE, 1234, 1, false), "12"},
        {Utility::valumeToString(M::MAX, 5, 1, false), ""},
        {Utility::getVolUnit(0, 5), "--"},
        {Utility::getVolUnit(7, 0), "--"},
        {Utility::getVolUnit(7, 2), "3"},
        {Utility::getVolUnitZero(0, 5), "0"},
    };
    for (const auto& row : table) EXPECT_EQ(row.actual, row.expected);
}

TEST(UtilityFormat, PriceRulesAndColours)
{
    EXPECT_EQ(Utility::priceSingleStep(0.25), 0.005);
    EXPECT_EQ(Utility::priceSingleStep(0.1), 0.001);
    EXPECT_EQ(Utility::priceSingleStep(9.99), 0.01);
    EXPECT_EQ(Utility::priceSingleStep(9994.99), 5);
    EXPECT_EQ(Utility::priceSingleStep(9995), 0);
    EXPECT_EQ(Utility::priceSingleStep(-1), 0);
    EXPECT_EQ(Utility::usaPircePrecision(1), 4);
    EXPECT_EQ(Utility::usaPriceSingleStep(1), 0.01);
    EXPECT_EQ(Utility::hkPircePrecision(1000), 0);
    EXPECT_EQ(Utility::hkPircePrecision(0.4), 3);
    EXPECT_EQ(Utility::doublePriceToInt(12.345, 2), 1235);
    EXPECT_EQ(Utility::doublePriceToInt(1e300, 2), INT_MAX);
    EXPECT_EQ(Utility::intPriceToDouble(1235, 2), 12.35);

    bool typeFive = false;
    EXPECT_EQ(Utility::getPrecision(Utility::convertKey("00700", 7), typeFive, 1), 3);
    EXPECT_EQ(Utility::getPrecision(Utility::convertKey("600000", 5), typeFive, 1), 2);
    EXPECT_FALSE(typeFive);
    EXPECT_EQ(Utility::getPrecision(Utility::convertKey("AAPL", 9), typeFive, -0.5), 4);
    EXPECT_EQ(Utility::getEntrustPrec(Utility::convertKey("AAPL", 9), 0.5), 3);
    EXPECT_EQ(Utility::getEntrustPrec(Utility::convertKey("AAPL", 9), 5), 2);

    EXPECT_EQ(Utility::PriceToColor(10.01, 10.0, 2), 1);
    EXPECT_EQ(Utility::PriceToColor(9.99, 10.0, 2), 2);
    EXPECT_EQ(Utility::PriceToColor(10.004, 10.0, 2), 0);
    Utility::setRedisUp(false);
    EXPECT_EQ(Utility::PriceToColor(10.01, 10.0, 2), 2);
    EXPECT_FALSE(Utility::getRedisUp());
    Utility::setRedisUp(true);
    EXPECT_EQ(*Utility::getQcolor(1), ColorRed);
    EXPECT_EQ(*Utility::getQcolor(Utility::YELLOW), ColorYellow);
    EXPECT_EQ(*Utility::getQcolor(99), ColorWhite);
    EXPECT_NE(ColorTransparent, ColorBlack);
    EXPECT_EQ(ColorBlue, ColorRoyalBlue);
    EXPECT_TRUE(Utility::isEqualnumber(0.1 + 0.2, 0.3));
    EXPECT_FALSE(Utility::lessNumber(0.1 + 0.2, 0.3));
}

TEST(UtilityFormat, DatesAndTimes)
{
    EXPECT_EQ(Utility::IntToQDateTime(0, 93000000), QDateTime(QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs()).date(), QTime(9, 30)));
    EXPECT_EQ(Utility::IntToQDateTime(20240528, 93015500), QDateTime(QDate(2024, 5, 28), QTime(9, 30)));
    EXPECT_EQ(Utility::IntToQDateTimeSecond(20240528, 93015500), QDateTime(QDate(2024, 5, 28), QTime(9, 30, 15)));
    EXPECT_EQ(Utility::DateToQDateTime(QDate(2024, 5, 28), 93015500), QDateTime(QDate(2024, 5, 28), QTime(9, 30, 15)));
}

// A field out of range gives an invalid date-time (callers check it), never a valid midnight.
TEST(UtilityFormat, DatesAndTimesOutOfRangeAreInvalid)
{
    const struct {
        int date;
        int time;
    } cases[] = {
        {20240528, 250000000}, // hour 25
        {20240528, 240000000}, // hour 24
        {20240528, 96100000},  // minute 61
        {20240528, 93061000},  // second 61
        {20240528, -1},        // negative
        {20241328, 93000000},  // month 13
        {20240532, 93000000},  // day 32
        {0, 250000000},        // today, hour 25
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Utility::IntToQDateTime(c.date, c.time).isValid()) << c.date << " " << c.time;
        EXPECT_FALSE(Utility::IntToQDateTimeSecond(c.date, c.time).isValid()) << c.date << " " << c.time;
        const QDate day = c.date == 0 ? QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs()).date() : QDate(c.date / 10000, c.date / 100 % 100, c.date % 100);
        EXPECT_FALSE(Utility::DateToQDateTime(day, c.time).isValid()) << c.date << " " << c.time;
    }
    // The last moment of a day is in range.
    EXPECT_EQ(Utility::IntToQDateTimeSecond(20240528, 235959999), QDateTime(QDate(2024, 5, 28), QTime(23, 59, 59)));
}

// The deal rows' time texts, made from the digits, read as the date-times would.
TEST(UtilityFormat, TimeTextsReadAsTheDateTimes)
{
    const struct {
        int date;
        int time;
    } cases[] = {
        {20240528, 93015500}, {20240528, 0},         {20240528, 235959999}, {0, 130501000},   {20240229, 101010000},
        {20240528, 250000000}, {20240528, 96100000}, {20240528, 93061000},  {20240528, -1},   {20241328, 93000000},
        {20230229, 93000000},  {0, 240000000},       {20240528, 5000},      {19991231, 95959000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utility::IntToTimeText(c.date, c.time, true),
                  Utility::IntToQDateTimeSecond(c.date, c.time).toString(QStringLiteral("HH:mm:ss")))
            << c.date << " " << c.time;
        EXPECT_EQ(Utility::IntToTimeText(c.date, c.time, false),
                  Utility::IntToQDateTime(c.date, c.time).toString(QStringLiteral("hh:mm")))
            << c.date << " " << c.time;
    }
    EXPECT_EQ(Utility::IntToTimeText(20240528, 93015500, true), QStringLiteral("09:30:15"));
    EXPECT_EQ(Utility::IntToTimeText(20240528, 93015500, false), QStringLiteral("09:30"));
    EXPECT_TRUE(Utility::IntToTimeText(20240528, 250000000, true).isEmpty());
}

TEST(UtilityFormat, WarrantMeasuresGuardTheirDivisorsAndEnd)
{
    EXPECT_EQ(Utility::getBreakEventPrice(100, 0.5, 10, 1), "105.00");
    EXPECT_EQ(Utility::getBreakEventPrice(100, 0.5, 10, 2), "95.00");
    EXPECT_EQ(Utility::getBreakEventPrice(100, 0.5, 0, 1), "--");
    EXPECT_EQ(Utility::getPremium(100, 0.5, 10, 100, 1), "5.00%");
    EXPECT_EQ(Utility::getPremium(100, 0.5, 10, 0, 1), "--");
    EXPECT_EQ(Utility::getEffectiveGearing(100, 0.5, 10), "20.00");
    EXPECT_EQ(Utility::getEffectiveGearing(100, 0, 10), "--");
    EXPECT_EQ(Utility::getLeverageRatio(100, 100, 0, 10, 0.5, 1), "--");
    EXPECT_EQ(Utility::getLeverageRatio(100, 100, 1, 10, 0, 1), "--");

    // A call priced by the model at 30% volatility gives back 30.00.
    const double price = Utility::calculate(true, 100, 110, 0, 0.5, 0.3) / 10;
    EXPECT_EQ(Utility::getImpliedVolatility(100, 110, price, 10, 0.5, 1), "30.00");
    const QString leverage = Utility::getLeverageRatio(100, 110, price, 10, 0.5, 3);
    EXPECT_GT(leverage.toDouble(), 1.0);
    // Below the lower bound the estimate falls below 0: 0.00. Nonsense inputs end too.
    EXPECT_EQ(Utility::getImpliedVolatility(100, 50, 0.0001, 1, 0.5, 1), "0.00");
    EXPECT_EQ(Utility::getImpliedVolatility(100, 100, 1e9, 1, 0.5, 1), "0.00");
    EXPECT_EQ(Utility::getImpliedVolatility(0, 100, 1, 1, 0.5, 2), "0.00");
    EXPECT_EQ(Utility::getImpliedVolatility(100, 100, 1, 1, 0, 2), "0.00");
    EXPECT_NEAR(Utility::cumulativeDistribution(0), 0.5, 1e-7);
    EXPECT_NEAR(Utility::cumulativeDistribution(1.96), 0.975, 1e-4);
    EXPECT_EQ(Utility::calcPERatios(10, 0), 0);
    EXPECT_EQ(Utility::calcIValue(3, 1, 0), 0);
    EXPECT_EQ(Utility::calcIValue(3, 1, 4), 0.5);
    EXPECT_EQ(Utility::calcDistanceRecoverPrice(1, 3), 2);
    EXPECT_EQ(Utility::calcCurrMarket(2.5, 4), 10);
}

TEST(UtilityBytes, VarintsStopAtTheirEnd)
{
    unsigned char buf[16] = {};
    EXPECT_EQ(Utility::varint_encode_uint32(300, buf) - buf, 2);
    EXPECT_EQ(buf[0], 0xAC);
    EXPECT_EQ(buf[1], 0x02);
    const struct {
        uint32_t value;
        int bytes;
    } sizes[] = {{0, 1}, {127, 1}, {128, 2}, {16383, 2}, {16384, 3}, {2097152, 4}, {268435456, 5}, {0xFFFFFFFFu, 5}};
    for (const auto& row : sizes) {
        const unsigned char* end = Utility::varint_encode_uint32(row.value, buf);
        ASSERT_EQ(end - buf, row.bytes) << row.value;
        uint32_t v = 1;
        EXPECT_EQ(Utility::varint_decode_uint32(buf, end, &v), end);
        EXPECT_EQ(v, row.value);
        // One byte short: the reader stops at the end instead of reading past it.
        v = 7;
        EXPECT_EQ(Utility::varint_decode_uint32(buf, end - 1, &v), nullptr);
        EXPECT_EQ(v, 7u);
    }
    // A 64-bit varint is cut to 32 bits; ten bytes with the high bit are malformed.
    const unsigned char wide[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01};
    uint32_t v = 0;
    EXPECT_EQ(Utility::varint_decode_uint32(wide, wide + 10, &v), wide + 10);
    EXPECT_EQ(v, 0xFFFFFFFFu);
    const unsigned char bad[10] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
    EXPECT_EQ(Utility::varint_decode_uint32(bad, bad + 10, &v), nullptr);
}

TEST(UtilityBytes, Md5OfAFile)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("a.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("abc");
    file.close();
    EXPECT_EQ(Utility::getMd5(file.fileName()), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Utility::getMd5(dir.filePath("missing")), "");
}

TEST(UtilityLayout, WordWrapEndsOnWordsWiderThanTheLine)
{
    QFont font;
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    {
        LanguageScope english(LTranslater::English);
        const int width = metrics.horizontalAdvance("aa bb ");
        EXPECT_EQ(Utility::getQstringData(width, 12, "aa bb cc"), QList<QString>({"aa bb ", "cc "}));
        // A word wider than the line gets a line of its own, and the wrap ends.
        const QList<QString> lines = Utility::getQstringData(metrics.horizontalAdvance("aa "), 12, "aa averyveryverylongword bb");
        EXPECT_EQ(lines, QList<QString>({"aa ", "averyveryverylongword ", "bb "}));
        EXPECT_EQ(Utility::getQstringData(1, 12, "word").size(), 1);
    }
    {
        LanguageScope chinese(LTranslater::Chinese);
        const QString text = QString::fromUtf8("\xe4\xb8\xad\xe5\x9b\xbd\xe4\xba\xba");
        int three = 0;
        for (QChar c : text) three += metrics.horizontalAdvance(c);
        // Three characters filling the width exactly: the third goes to the next line.
        const QList<QString> lines = Utility::getQstringData(three, 12, text);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0].size(), 2);
        EXPECT_EQ(Utility::getQstringData(1, 12, text).size(), 3);
    }
}

// The fixed-point and integer texts are written without QString::number, and must be
// exactly its texts: ties of the binary value (0.125, 2.5), values just around them,
// negatives, zero, values that round to zero, huge and non-finite values, and a sweep.
TEST(UtilityTest, NumberTextsMatchQtExactly)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {0.0,   -0.0,     0.5,      1.5,        2.5,     0.125,    0.375,  -0.125,
                             2.675, 1.005,    0.045,    -0.001,     -0.5,    1e-300,   -1e-300, 0.0049999999999999,
                             10.01, 189.5,    350.2,    9.995,      99.995,  123456789.0, 4.35, 1e15,
                             9e15,  1.234e17, -7.25e18, 5e-324,     nan,     inf,      -inf,   0.30000000000000004};
    for (double v : values)
        for (int d = 0; d <= 8; ++d)
            EXPECT_EQ(Utility::doubleToString(v, d), QString::number(v, 'f', d)) << v << " d=" << d;

    std::mt19937_64 rng(7);
    for (int k = 0; k < 20000; ++k) {
        const int d = int(rng() % 7);
        const double scale = std::pow(10.0, d);
        const double tie = (double(rng() % 1000000) + 0.5) / scale; // ties where binary allows
        const double raw = std::ldexp(double(rng() >> 11), -int(rng() % 60)) * (rng() % 2 ? 1 : -1);
        for (double v : {tie, -tie, raw, std::nextafter(tie, 0.0), std::nextafter(tie, 1e9)})
            ASSERT_EQ(Utility::doubleToString(v, d), QString::number(v, 'f', d)) << v << " d=" << d;
    }

    for (qint64 v : {qint64(0), qint64(7), qint64(-7), qint64(1000), std::numeric_limits<qint64>::max(),
                     std::numeric_limits<qint64>::min()})
        EXPECT_EQ(Utility::getVolUnitZero(v, 1), QString::number(v));
}
