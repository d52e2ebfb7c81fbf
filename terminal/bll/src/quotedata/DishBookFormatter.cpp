#include <SarvikBLL/DishBookFormatter.h>

#include <SarvikBLL/Utility.h>

#include <cstdint>

DishBookData DishBookFormatter::format(const TickInner& tick, const Market::Quote::InstrumentKey& key, int recordPrecision)
{
    DishBookData book;
    const auto exchange = Market::Quote::Exchange(tick.key.exchange);
    auto quantityText = [exchange](Figure& f, std::int64_t q) -> const QString& {
        if (!f.valid || f.quantity != q || f.exchange != exchange) {
            f.text = Utility::valumeToString(exchange, q);
            f.quantity = q;
            f.exchange = exchange;
            f.valid = true;
        }
        return f.text;
    };
    auto priceText = [recordPrecision](Figure& f, double v) -> const QString& {
        if (!f.valid || f.value != v || f.decimals != recordPrecision) {
            f.text = Utility::doubleToQString(v, recordPrecision);
            f.value = v;
            f.decimals = recordPrecision;
            f.valid = true;
        }
        return f.text;
    };
    book.totalBidText = quantityText(totalBid, tick.totalBidQty);
    book.avgBidText = priceText(avgBid, tick.avgBidPrice != 0 ? tick.avgBidPrice : tick.altAvgBidPrice);
    book.totalAskText = quantityText(totalAsk, tick.totalAskQty);
    book.avgAskText = priceText(avgAsk, tick.avgAskPrice != 0 ? tick.avgAskPrice : tick.altAvgAskPrice);
    book.bidLevels.reserve(10);
    book.askLevels.reserve(10);
    // SSE and SZSE prices take the instrument's decimals (one look-up per book); elsewhere the
    // price decides per level.
    bool fund = false;
    const bool byInstrument = key.exchange == Market::Quote::SSE || key.exchange == Market::Quote::SZSE;
    const int instrumentDecimals = byInstrument ? Utility::getPrecision(key, fund, 0) : 0;
    for (int side = 0; side < 2; ++side) {
        const TickLevel* raw = side == 0 ? tick.bidLevels : tick.askLevels;
        QList<DishPriceLevel>& out = side == 0 ? book.bidLevels : book.askLevels;
        for (int i = 0; i < 10; ++i) {
            const TickLevel& r = raw[i];
            const int decimals = byInstrument ? instrumentDecimals : Utility::getPrecision(key, fund, r.price);
            Level& held = levels[side][i];
            if (!held.valid || held.raw.price != r.price || held.decimals != decimals) {
                held.priceText = Utility::doubleToQString(r.price, decimals);
                held.raw.price = r.price;
                held.decimals = decimals;
            }
            if (!held.valid || held.raw.volume != r.volume || held.raw.orders != r.orders || held.exchange != exchange) {
                held.volumeText = Utility::valumeToString(exchange, r.volume, r.orders, true);
                held.raw.volume = r.volume;
                held.raw.orders = r.orders;
                held.exchange = exchange;
            }
            held.valid = true;
            DishPriceLevel level;
            level.level = i + 1;
            level.priceText = held.priceText;
            level.volumeText = held.volumeText;
            level.price = r.price;
            level.volume = int(std::uint32_t(std::uint64_t(r.volume)));
            level.volume64 = r.volume;
            out.append(level);
        }
    }
    // The balance uses the full 64-bit volumes; an empty book stays even.
    const std::int64_t b = tick.bidLevels[0].volume;
    const std::int64_t a = tick.askLevels[0].volume;
    if (b == a || double(b) + double(a) == 0) {
        book.bidShare = book.askShare = 0.5;
    } else {
        book.bidShare = double(b) / (double(b) + double(a));
        book.askShare = 1 - book.bidShare;
    }
    return book;
}
