#pragma once

// The business library's static conversions: exchanges, currencies and order-system values to
// numbers and texts, instrument keys, and the number formatting, price rules, colours and
// option measures every page shares. Reentrant: any thread.

#include <SarvikBLL/Export.h>
#include <SarvikBLL/MarketTypes.h>

#include <ordersystem/Comm/TradeEnums.h>

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>

// Order kinds of the order ticket; also the value of the simple frame messages (0 open the
// settings window, 1 restore the main window, 2 recompute the minimum width, 7 the display
// scale changed, 8 lock trading after idle time), carried in a QVariant.
enum RwhfInfoData : int {};
Q_DECLARE_METATYPE(RwhfInfoData)

// The fields of an order request that the order kind decides (the trading channel's request
// record carries these among its own).
struct SARVIKBLL_API OrderKindFields {
    int orderType = 0;
    int timeInForce = 0;
    int flag1 = 0;
    int flag2 = 0;
};

class SARVIKBLL_API Utility {
public:
    Utility& operator=(const Utility&) { return *this; }
    Utility& operator=(Utility&&) { return *this; }

    enum COLOR { GRAY = 0, RED = 1, GREEN = 2, PURPLE = 3, YELLOW = 4 };

    // Texts of their own where the order system and the currencies had only the fallback.
    static constexpr int textOrderExpired = 9101;
    static constexpr int textCurrencyUnknown = 9102;

    // --- Exchanges ---------------------------------------------------------------------
    static QString exchangeIntToWebExchange(int exchange);
    static int webExChangeToInt(const QString& webCode);
    static Market::Quote::Exchange webExChangeToEx(const QString& webCode);
    static QString exchangeIntToShortName(int exchange);
    static QString exchangeIntToShortName(Market::Quote::Exchange exchange);
    static QString convertExchangeToDislayStr(Market::Quote::Exchange exchange);
    static QString dataExchangedToQstring(Market::Quote::Exchange exchange);
    static QColor exchangeIntToColor(int exchange);
    static bool isCNSecurity(Market::Quote::Exchange exchange);
    static bool isHKSecurity(Market::Quote::Exchange exchange);
    static bool isUSSecurity(Market::Quote::Exchange exchange);
    // The name text of an exchange number ("SSE"), empty outside the table.
    static QString exchangeName(int exchange);

    // --- Order system --------------------------------------------------------------------
    static QV::ExchangeIDType omsInstrumentExchange(int exchange);
    static Market::Quote::Exchange omsExchangeToClient(QV::ExchangeIDType exchange);
    static QString omsExchangedToQstring(QV::ExchangeIDType exchange);
    static QString omsDirectionToQstring(QV::DirectionType direction);
    static QString omsOrderStatusTypeToQstring(QV::OrderStatusType status);
    // Sets the fields the order kind decides; other kinds change nothing.
    static void getTradeOrderType(RwhfInfoData kind, OrderKindFields& fields);

    // --- Other vocabularies ----------------------------------------------------------------
    static QString CurrencyName(Market::Quote::Currency currency);
    static QString GetSortName(int column);
    static QString InstrumentFileTypeToQString(int kind);
    static QString getErrorMassage(int number, const QString& message);

    // --- Keys ----------------------------------------------------------------------------
    static Market::Quote::InstrumentKey convertKey(const QString& code, int exchange);
    static bool compareInstrumentKey(const Market::Quote::InstrumentKey& a, const Market::Quote::InstrumentKey& b);

    // --- Ini files -----------------------------------------------------------------------
    static void saveOptionGroup(const QString& iniPath, QString& key, int group);
    static int getOptionGroup(const QString& iniPath, QString& key);
    static bool checkAnPanData(const QMap<QString, int>& greyMarket, QString& code, int exchange);

    // --- Precision and price rules ---------------------------------------------------------
    static int getPrecision(const Market::Quote::InstrumentKey& key, bool& typeFive, double price);
    // The same rule for a caller that holds the instrument's type code: the one rule of a shown
    // price's decimals, so a header, its bars and every list read one instrument alike.
    static int getPrecision(int exchange, int instrumentType, double price);
    static int getEntrustPrec(const Market::Quote::InstrumentKey& key, double price);
    static QString priceToStringByExhchange(double price, int exchange);
    static int getSuccesPrec() { return 4; }
    static double priceSingleStep(double price);
    static int hkPircePrecision(double price);
    static double usaPriceSingleStep(double price);
    static int usaPircePrecision(double price);
    static int doublePriceToInt(double price, int decimals);
    static double intPriceToDouble(int price, int decimals);

    // --- Number texts ----------------------------------------------------------------------
    static QString doubleToQString(double value, int decimals);
    static QString doubleToQString(double a, double b, int decimals);
    static QString doubleToString(double value, int decimals);
    // Cuts after `decimals` digits; never rounds up.
    static QString doubleToStringNoRound(double value, int decimals);
    static QString doubleToPercentage(double value, int decimals, const QString& suffix);
    static QString doubleToPercentage(double a, double b, int decimals, const QString& suffix);
    static QString shortenByPrecision(double value, int decimals);
    static void excludeSym(QString& text, int decimals);
    static QString getUdValue(double change, int decimals);
    static QString getUdRate(double change, double reference);
    static QString getTextByPrecision(bool invalid, double value, int decimals, bool shorten, const QString& unit);
    static QString getTextPrecision(bool invalid, bool percent, double value, int decimals);

    // --- Volumes and amounts ---------------------------------------------------------------
    static QString getVolUnit(qint64 volume, int divisor);
    static QString getVolUnitZero(qint64 volume, int divisor);
    static QString valumeToString(Market::Quote::Exchange exchange, qint64 volume);
    static QString valumeToString(Market::Quote::Exchange exchange, qint64 volume, int count, bool withCount);
    static QString marketToString(qint64 amount);
    // A count of shares or lots, for every view that shows one: whole below the language's first
    // unit ("1622手"), else shortened with 2 decimals ("77.80万", "1.62K"); then `unit`. "--"
    // for none, without the unit.
    static QString shortenVolume(double count, const QString& unit = QString());

    // --- Colours and comparisons -----------------------------------------------------------
    static int PriceToColor(double price, double reference, int decimals);
    static const QColor* getQcolor(int code);
    static const QColor* getQcolor(COLOR code);
    static void setRedisUp(bool redUp);
    static bool getRedisUp();
    static bool isEqualnumber(double a, double b);
    static bool lessNumber(double a, double b);

    // --- Dates and times -------------------------------------------------------------------
    static QDateTime IntToQDateTime(int date, int time);
    static QDateTime IntToQDateTimeSecond(int date, int time);
    static QDateTime DateToQDateTime(const QDate& date, int time);
    // "HH:mm" or "HH:mm:ss" of a yyyymmdd (0 for today) and hhmmssmmm pair, as the date-time
    // of IntToQDateTime(Second) would read, empty where that is invalid. Made from the digits:
    // deal rows are formatted at the push rate and a local date-time costs a time-zone lookup.
    static QString IntToTimeText(int date, int time, bool withSeconds);

    // --- Stock ratios ----------------------------------------------------------------------
    static double calcPERatios(double price, double earnings);
    static double calcCurrMarket(double price, qint64 shares);
    static double calcIValue(double a, double b, double c);
    static double calcDistanceRecoverPrice(double a, double b);

    // --- Warrants (kind 1 and 3 are calls) ----------------------------------------------------
    static QString getBreakEventPrice(double strike, double price, double ratio, int kind);
    static QString getPremium(double strike, double price, double ratio, double underlying, int kind);
    static QString getEffectiveGearing(double underlying, double price, double ratio);
    static QString getImpliedVolatility(double underlying, double strike, double price, double ratio, double years, int kind);
    static QString getLeverageRatio(double underlying, double strike, double price, double ratio, double years, int kind);

    // --- Bytes, digests, layout ------------------------------------------------------------
    static unsigned char* varint_encode_uint32(uint32_t value, unsigned char* out);
    // Null for a malformed or cut value; never reads at or beyond `end`.
    static const unsigned char* varint_decode_uint32(const unsigned char* in, const unsigned char* end, uint32_t* value);
    static QString getMd5(const QString& path);
    static QList<QString> getQstringData(int width, int pixelSize, const QString& text);

    static const double B1;
    static const double B2;
    static const double B3;
    static const double B4;
    static const double B5;
    static const double P;
    static const double PI;

    // Implied volatility by Newton's method; bounded, and 0 when it does not settle.
    static double impliedVolatility(bool call, double S, double K, double r, double T, double price, double ratio);
    static double calculate(bool call, double S, double K, double r, double T, double s);
    static double getDelta(bool call, double S, double K, double r, double T, double s);
    static double getVega(bool call, double S, double K, double r, double T, double s);
    static double getEffectiveLeverageRatio(bool call, double S, double K, double r, double T, double s, double price, double ratio);
    static double dl(double S, double K, double r, double T, double s);
    static double dL(double S, double K, double r, double T, double s);
    static double standardNormalDistribution(double x);
    static double cumulativeDistribution(double x);
    static double cumulativeDistribution(double x, double density);

private:
    static QString Exchangename(Market::Quote::Exchange exchange);
    static QString getPlussign(double value);
    static std::atomic<bool> isredUp;
};
