// The summary rows and calendar items of the order-book channel.
#include <SarvikBLL/DishChannel.h>

#include <SarvikBLL/Utility.h>

#include <SarvikCommon/RTradeCalendarData.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveTradeCalendar.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SharedGlobals/LTranslater.h>

#include <QDate>

namespace {

SummaryItem summaryRow(int label, const QString& value, int color = 0)
{
    SummaryItem item;
    item.label = LTranslater::getTranstext(label);
    item.value = value;
    item.color = color;
    return item;
}

QString summaryPrice(double v, int p) { return Utility::doubleToString(v, p); }
QString summaryPriceOrDash(double v, int p) { return Utility::doubleToQString(v, p); }
QString summaryShort(double v, int n) { return Utility::shortenByPrecision(v, n); }
QString summaryTextOrDash(const QString& t) { return t.isEmpty() ? QStringLiteral("--") : t; }
// The day's amplitude, (high - low) / previous close, from the snapshot the price rows beside it
// show, so it moves with them; the profile's text only while the snapshot lacks a figure.
QString amplitudeText(const TickInner& tick, double base, const QString& profileText)
{
    const double previous = tick.preClose > 0 ? tick.preClose : base;
    if (tick.high <= 0 || tick.low <= 0 || previous <= 0 || tick.high < tick.low) return profileText;
    return QString::number((tick.high - tick.low) / previous * 100.0, 'f', 2) + QLatin1Char('%');
}
int risingColour() { return Utility::getRedisUp() ? 1 : 2; }
int fallingColour() { return Utility::getRedisUp() ? 2 : 1; }

} // namespace

void DishChannel::setSummaryList(const TickInner& tick, QList<SummaryItem>& rows, int p, Market::Quote::InstrumentKey k,
                                 double base)
{
    if (relate.isOption == 1) {
        setOptionSummary(tick, rows, p, base);
        return;
    }
    switch (info.instrumentType()) {
    case 1:
    case 5: setStockSummary(tick, rows, p, k, base); break;
    case 4: setIndexSummary(tick, rows, p, k, base); break;
    case 0x40000:
    case 0x40001:
    case 0x80000:
    case 0x80001: setBullBearSummary(tick, rows, p, base); break;
    case 0xF0000:
    case 0xF0001:
    case 0x100000:
    case 0x100001: setBuySellSummary(tick, rows, p, base); break;
    default: break;
    }
}

void DishChannel::commonData(const TickInner& tick, QList<SummaryItem>& rows, int p, double base)
{
    rows << summaryRow(105, summaryPriceOrDash(tick.open, p), Utility::PriceToColor(tick.open, base, p))
         << summaryRow(107, summaryPriceOrDash(base, p))
         << summaryRow(108, summaryPriceOrDash(tick.low, p), Utility::PriceToColor(tick.low, base, p))
         << summaryRow(109, summaryPriceOrDash(tick.high, p), Utility::PriceToColor(tick.high, base, p))
         << summaryRow(380, summaryShort(double(tick.volume / (volumeUnit > 0 ? volumeUnit : 1)), 2) + unitText)
         << summaryRow(381, summaryShort(tick.turnover, 2));
}

void DishChannel::setStockSummary(const TickInner& tick, QList<SummaryItem>& rows, int p, Market::Quote::InstrumentKey k,
                                  double base)
{
    commonData(tick, rows, p, base);
    const int ex = k.exchange;
    const bool cn = ex == 5 || ex == 6;
    const bool us = ex >= 9 && ex <= 12;
    if (cn) {
        rows << summaryRow(110, summaryPriceOrDash(profile.limit_up_price, p), risingColour())
             << summaryRow(111, summaryPriceOrDash(profile.limit_down_price, p), fallingColour());
    }
    if (!us) rows << summaryRow(888, profile.bs_ratio);
    rows << summaryRow(889, summaryPriceOrDash(profile.volume_ratio, p)) << summaryRow(890, profile.turnover_rate);
    if (cn) {
        rows << summaryRow(891, amplitudeText(tick, base, profile.swing_rate)) << summaryRow(898, summaryShort(double(profile.sell_vol), p))
             << summaryRow(899, summaryShort(double(profile.buy_vol), p)) << summaryRow(405, summaryShort(profile.tasset, p))
             << summaryRow(894, summaryShort(profile.tshares, p)) << summaryRow(112, summaryPrice(profile.pe, p))
             << summaryRow(114, summaryPrice(profile.pb_ratio, p)) << summaryRow(116, summaryShort(profile.mshares, p))
             << summaryRow(900, summaryShort(profile.masset, p));
    } else if (ex == 7) {
        rows << summaryRow(891, amplitudeText(tick, base, profile.swing_rate)) << summaryRow(892, summaryPrice(profile.year_high_px, p))
             << summaryRow(898, summaryShort(double(profile.sell_vol), p))
             << summaryRow(893, summaryPrice(profile.year_low_px, p))
             << summaryRow(899, summaryShort(double(profile.buy_vol), p))
             << summaryRow(897, QString::number(profile.trading_unit)) << summaryRow(405, summaryShort(profile.tasset, p))
             << summaryRow(112, summaryPrice(profile.pe, p)) << summaryRow(116, summaryShort(profile.mshares, p))
             << summaryRow(114, summaryPrice(profile.pb_ratio, p)) << summaryRow(900, summaryShort(profile.masset, p));
    } else {
        rows << summaryRow(892, summaryPrice(profile.year_high_px, p)) << summaryRow(405, summaryShort(profile.tasset, p))
             << summaryRow(893, summaryPrice(profile.year_low_px, p)) << summaryRow(894, summaryShort(profile.tshares, p))
             << summaryRow(112, summaryPrice(profile.pe, p)) << summaryRow(925, profile.cash_dividend_ps_ratio)
             << summaryRow(114, summaryPrice(profile.pb_ratio, p))
             << summaryRow(926, summaryShort(profile.cash_dividend_ps, p)) << summaryRow(927, summaryShort(profile.eps, p));
    }
}

void DishChannel::setIndexSummary(const TickInner& tick, QList<SummaryItem>& rows, int p, Market::Quote::InstrumentKey k,
                                  double base)
{
    commonData(tick, rows, p, base);
    const int ex = k.exchange;
    if (ex != 5 && ex != 6 && rows.size() > 4) rows.removeAt(4);
    if (ex >= 9 && ex <= 12) {
        rows << summaryRow(889, summaryPrice(profile.volume_ratio, p));
    } else {
        rows << summaryRow(891, amplitudeText(tick, base, profile.swing_rate)) << summaryRow(901, QString::number(profile.advance))
             << summaryRow(902, QString::number(profile.decline)) << summaryRow(903, QString::number(profile.equal));
    }
}

void DishChannel::setBullBearSummary(const TickInner& tick, QList<SummaryItem>& rows, int p, double base)
{
    commonData(tick, rows, p, base);
    rows << summaryRow(921, profile.premium) << summaryRow(123, summaryPrice(profile.strike, p))
         << summaryRow(897, QString::number(profile.trading_unit)) << summaryRow(120, profile.effective_gearing)
         << summaryRow(906, profile.perc_of_still_out) << summaryRow(121, profile.p_str_price)
         << summaryRow(131, profile.break_even_price) << summaryRow(122, profile.conversion_ratio)
         << summaryRow(127, profile.last_trade_day) << summaryRow(128, profile.maturity_date);
}

void DishChannel::setBuySellSummary(const TickInner& tick, QList<SummaryItem>& rows, int p, double base)
{
    commonData(tick, rows, p, base);
    rows << summaryRow(921, profile.premium) << summaryRow(123, summaryPrice(profile.strike, p))
         << summaryRow(907, profile.leverage_ratio) << summaryRow(906, profile.perc_of_still_out)
         << summaryRow(130, profile.implied_volatility) << summaryRow(897, QString::number(profile.trading_unit))
         << summaryRow(131, profile.break_even_price) << summaryRow(122, profile.conversion_ratio)
         << summaryRow(127, profile.last_trade_day) << summaryRow(128, profile.maturity_date);
}

void DishChannel::setOptionSummary(const TickInner& tick, QList<SummaryItem>& rows, int p, double base)
{
    commonData(tick, rows, p, base);
    rows << summaryRow(128, profile.maturity_date) << summaryRow(123, summaryPrice(profile.strike, p))
         << summaryRow(986, QString::number(profile.open_interest) + LTranslater::getTranstext(995))
         << summaryRow(921, summaryTextOrDash(profile.premium))
         << summaryRow(130, summaryTextOrDash(profile.implied_volatility))
         << summaryRow(987, QString::number(profile.trading_unit)) << summaryRow(988, summaryTextOrDash(profile.delta))
         << summaryRow(989, summaryTextOrDash(profile.gamma)) << summaryRow(990, summaryTextOrDash(profile.theta));
}

void DishChannel::calendarItems(const ResponseJsonTemplate<ReceiveNomalHeader, ReceiveTradeCalendar>& answer, int exchange,
                                QList<QPair<QString, QString>>& items)
{
    if (answer.header.response_code != 0) return;
    const bool us = exchange >= 9 && exchange <= 12;
    const bool english = LTranslater::lg == LTranslater::English;
    const QString usNote = us ? LTranslater::getTranstext(67) : QString();
    const QString format = QStringLiteral("yyyy/MM/dd");
    for (const RTradeCalendarData& event : answer.data.response_data) {
        const QDate date = QDate::fromString(event.event_date_str, format);
        // An event without a readable date cannot be placed: it is left out.
        if (!date.isValid()) continue;
        const QDate reference = QDate::fromString(event.remote_event_date, format);
        const qint64 d = date.isValid() && reference.isValid() ? reference.daysTo(date) : 0;
        const bool near = d == 0 || d == 1;
        QString dayWord = d == 0 ? LTranslater::getTranstext(937) : d == 1 ? LTranslater::getTranstext(938) : QString();
        const QString two = QStringLiteral("  ");
        if (event.notce_type == QStringLiteral("除权除息")) {
            QString line = event.event_date_str + two;
            // English words after a bracket take a space ("(ET) Dividend"); Chinese runs on.
            const QString closing = english ? QStringLiteral(") ") : QStringLiteral(")");
            if (us)
                line += QLatin1Char('(') + usNote + (near ? QLatin1Char(' ') + dayWord : QString()) + closing + event.contnt;
            else
                line += near ? QLatin1Char('(') + dayWord + closing + event.contnt : event.contnt;
            items.append({LTranslater::getTranstext(932) + QStringLiteral(": "), line});
        } else if (event.notce_type == QStringLiteral("财报")) {
            QString line = event.event_date_str + two;
            if (us) line += QLatin1Char('(') + usNote + QStringLiteral(") ");
            if (us) {
                const int column = event.ann_time == QLatin1String("pre-market") ? 1 : event.ann_time == QLatin1String("after-hours") ? 2 : 0;
                const int base = d == 0 ? 939 : d == 1 ? 942 : 945;
                line += LTranslater::getTranstext(base + column);
            } else {
                const QString what = exchange == 7 ? LTranslater::getTranstext(949) : event.contnt;
                if (!near)
                    line += what;
                else
                    line += english ? what + QLatin1Char(' ') + dayWord : dayWord + what;
            }
            items.append({LTranslater::getTranstext(951) + QStringLiteral(": "), line});
        } else if (event.notce_type == QStringLiteral("最后交易日")) {
            if (!near) dayWord = event.event_date_str;
            items.append({LTranslater::getTranstext(935) + QStringLiteral(": "),
                          dayWord + QLatin1Char(' ') + LTranslater::getTranstext(936)});
        }
    }
}
