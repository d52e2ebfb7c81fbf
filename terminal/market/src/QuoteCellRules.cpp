#include "QuoteCellRules.h"

#include <SarvikBLL/Utility.h>
#include <SharedGlobals/LTranslater.h>

#include <QColor>

#include <memory>

namespace {

const QList<int>& titlesA()
{
    static const QList<int> t{373, 374, 375, 376, 377, 378, 379, 380, 381, 382, 157, 158, 383,
                              110, 111, 890, 891, 898, 899, 405, 894, 967, 114, 116, 900};
    return t;
}
const QList<int>& titlesHk()
{
    static const QList<int> t{373, 374, 375, 376, 377, 378, 379, 380, 381, 382, 157,
                              158, 383, 890, 891, 405, 894, 967, 114, 116, 900};
    return t;
}
const QList<int>& titlesUs()
{
    static const QList<int> t{373, 374, 375, 376, 377, 378, 379, 380, 381, 382, 157, 158, 383, 890, 405, 894, 967};
    return t;
}

bool isMainland(int exchange)
{
    return exchange == 5 || exchange == 6;
}

QColor priceColour(double value, double reference, int decimals)
{
    return *Utility::getQcolor(Utility::PriceToColor(value, reference, decimals));
}

// Decimals of a shown price; one fewer when the instrument's kind asks for it.
int priceDecimals(const SarvikQuoteTableData& r, double value, bool allowLess = true)
{
    bool less = false;
    const int d = Utility::getPrecision(Utility::convertKey(r.code, r.exchange), less, value);
    return (less && allowLess) ? d - 1 : d;
}

QString volumeText(std::int64_t value, int exchange)
{
    if (isMainland(exchange))
        return Utility::getTextByPrecision(false, double(value / 100), 0, true, QuoteCellRules::handUnitText());
    return Utility::getTextByPrecision(false, double(value), 0, true, QString());
}

// Value flash: 0 when the stored value was smaller, 1 when larger, 2 when equal.
int valueFlash(double stored, double now)
{
    if (Utility::isEqualnumber(stored, now)) return 2;
    return Utility::lessNumber(stored, now) ? 0 : 1;
}

int textFlash(const QString& now, const QString& stored, int exchange, bool isAmount)
{
    if (now.contains(QLatin1Char('-')) || now == stored) return 2;
    return QuoteCellRules::compareUnitTexts(now, stored, exchange, isAmount);
}

struct Cell {
    QString text = QStringLiteral("--");
    QColor color;
    bool coloured = false;
    int flash = 2;
};

Cell cellFor(int title, const SarvikQuoteTableData& r, const SarvikQuoteTableData* s, int set, bool noData)
{
    Cell c;
    auto colour = [&](const QColor& q) {
        c.color = q;
        c.coloured = true;
    };
    const bool lastZero = Utility::isEqualnumber(r.lastPrice, 0);
    const bool gated = noData && (title == 374 || title == 375 || title == 376 || title == 377 || title == 378 ||
                                  title == 379 || title == 380 || title == 381 || title == 382 || title == 157 ||
                                  title == 158);
    if (gated) return c;
    switch (title) {
    case 373: {
        const double shown = lastZero ? r.preClose : r.lastPrice;
        c.text = Utility::doubleToQString(shown, priceDecimals(r, shown, false));
        if (!lastZero) colour(priceColour(r.lastPrice, r.preClose, r.decimals));
        if (s) c.flash = valueFlash(s->lastPrice, r.lastPrice);
        break;
    }
    case 374: {
        c.text = Utility::getTextPrecision(false, false, r.change, priceDecimals(r, r.lastPrice));
        if (!Utility::isEqualnumber(r.change, 0) && !lastZero) colour(priceColour(r.lastPrice, r.preClose, r.decimals));
        if (s) c.flash = valueFlash(s->change, r.change);
        break;
    }
    case 375: {
        c.text = Utility::getTextPrecision(false, true, r.changeRate * 100, 2);
        if (!Utility::isEqualnumber(r.changeRate, 0) && !lastZero)
            colour(priceColour(r.lastPrice, r.preClose, r.decimals));
        if (s) c.flash = valueFlash(s->changeRate, r.changeRate);
        break;
    }
    case 376:
    case 377: {
        const double v = title == 376 ? r.bidPrice : r.askPrice;
        c.text = Utility::doubleToQString(v, priceDecimals(r, v));
        if (!Utility::isEqualnumber(v, 0)) colour(priceColour(v, r.preClose, r.decimals));
        if (s) c.flash = valueFlash(title == 376 ? s->bidPrice : s->askPrice, v);
        break;
    }
    case 378:
    case 379:
    case 380: {
        auto field = [title](const SarvikQuoteTableData& d) -> std::int64_t {
            return title == 378 ? d.bidVolume : title == 379 ? d.askVolume : d.volume;
        };
        c.text = volumeText(field(r), r.exchange);
        if (s) c.flash = textFlash(c.text, volumeText(field(*s), s->exchange), r.exchange, false);
        break;
    }
    case 381:
        c.text = Utility::getTextByPrecision(false, r.turnover, 2, true, QString());
        if (s)
            c.flash = textFlash(c.text, Utility::getTextByPrecision(false, s->turnover, 2, true, QString()), r.exchange,
                                true);
        break;
    case 382:
    case 157:
    case 158: {
        const double v = title == 382 ? r.openPrice : title == 157 ? r.highPrice : r.lowPrice;
        c.text = Utility::doubleToQString(v, priceDecimals(r, v));
        if (!Utility::isEqualnumber(v, 0)) colour(priceColour(v, r.preClose, r.decimals));
        break;
    }
    case 383:
        c.text = Utility::doubleToQString(r.preClose, priceDecimals(r, r.preClose));
        break;
    case 110:
    case 111: {
        c.text = Utility::doubleToQString(title == 110 ? r.limitUpPrice : r.limitDownPrice, 2);
        const bool rise = (title == 110) == Utility::getRedisUp();
        colour(rise ? QColor(255, 55, 55) : QColor(15, 195, 81));
        break;
    }
    case 890:
    case 891: {
        const double rate = title == 890 ? r.turnoverRate : r.swingRate;
        // No rate (a warrant has no float to turn over, an untraded day no range): "--" alone,
        // not a cut dash with a percent sign.
        QString t = Utility::doubleToQString(rate, 2);
        if (t == QLatin1String("--")) break;
        if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) t.remove(0, 1);
        c.text = t + QStringLiteral("%");
        break;
    }
    case 898:
    case 899:
        c.text = Utility::getTextByPrecision(false, double(title == 898 ? r.activeSellVolume : r.activeBuyVolume), 0, true,
                                             QString());
        break;
    case 405: c.text = Utility::getTextByPrecision(false, r.totalValue, r.decimals, true, QString()); break;
    case 894: c.text = Utility::getTextByPrecision(false, r.totalShares, r.decimals, true, QString()); break;
    case 967:
        c.text = Utility::doubleToQString(r.peRatio, (set == 0 || set == 3) ? 2 : r.decimals);
        break;
    case 114: c.text = Utility::doubleToQString(r.pbRatio, r.decimals); break;
    case 116: c.text = Utility::getTextByPrecision(false, r.floatShares, r.decimals, true, QString()); break;
    case 900: c.text = Utility::getTextByPrecision(false, r.floatValue, r.decimals, true, QString()); break;
    default: break;
    }
    return c;
}

// Unit rank of a formatted amount (2 the largest) and the number before it.
int splitUnit(QString& text)
{
    const bool english = LTranslater::lg == LTranslater::English;
    const QStringList units = english ? QStringList{QStringLiteral("B"), QStringLiteral("M"), QStringLiteral("K")}
                                      : QStringList{QStringLiteral("亿"), QStringLiteral("万")};
    for (int i = 0; i < units.size(); ++i) {
        if (text.endsWith(units[i])) {
            text.chop(units[i].size());
            return int(units.size()) - i;
        }
    }
    return 0;
}

} // namespace

QList<int> QuoteCellRules::scrolledTitles(int columnSet)
{
    switch (columnSet) {
    case 0:
    case 3: return titlesA();
    case 1: return titlesHk();
    case 2: return titlesUs();
    }
    return {};
}

QList<QString> QuoteCellRules::scrolledTitleTexts(int columnSet)
{
    QList<QString> out;
    for (int n : scrolledTitles(columnSet)) out.append(LTranslater::getTranstext(n));
    return out;
}

QString QuoteCellRules::handUnitText()
{
    return LTranslater::getTranstext(385);
}

int QuoteCellRules::compareUnitTexts(QString newText, QString oldText, int exchange, bool isAmount)
{
    if (isMainland(exchange) && !isAmount) {
        const QString hand = handUnitText();
        if (!hand.isEmpty()) {
            newText.remove(hand);
            oldText.remove(hand);
        }
    }
    newText = newText.trimmed();
    oldText = oldText.trimmed();
    const int newRank = splitUnit(newText);
    const int oldRank = splitUnit(oldText);
    bool okNew = false, okOld = false;
    const double a = newText.toDouble(&okNew);
    const double b = oldText.toDouble(&okOld);
    // A text that is no number (an unknown unit, "--") gives no direction.
    if (!okNew || !okOld) return 2;
    if (newRank != oldRank) return newRank > oldRank ? 0 : 1;
    if (!isAmount) {
        const auto ia = static_cast<long long>(a), ib = static_cast<long long>(b);
        return ia > ib ? 0 : ia < ib ? 1 : 2;
    }
    return a > b ? 0 : a < b ? 1 : 2;
}

PaintCells QuoteCellRules::build(const Row& row, int columnSet, const QList<int>& widths)
{
    const QList<int> titles = scrolledTitles(columnSet);
    PaintCells cells;
    cells.reserve(3 + titles.size());
    auto make = [&](int index) {
        auto c = std::make_shared<PaintInformation>();
        if (index < widths.size()) c->width = widths[index];
        cells.append(c);
        return c.get();
    };
    PaintInformation* number = make(0);
    number->text = QString::number(row.rowNumber);
    number->alignment = Qt::AlignCenter;
    PaintInformation* code = make(1);
    code->alignment = Qt::AlignLeft | Qt::AlignVCenter;
    PaintInformation* name = make(2);
    name->alignment = Qt::AlignLeft | Qt::AlignVCenter;
    const SarvikQuoteTableData* r = row.record;
    if (r) {
        code->text = r->code;
        code->delayMark = row.delayed;
        name->text = r->name;
        if (columnSet == 3 || r->inWatchList) name->color = QColor(253, 191, 64);
    }
    for (int i = 0; i < titles.size(); ++i) {
        PaintInformation* cell = make(3 + i);
        if (!r) continue;
        const Cell c = cellFor(titles[i], *r, row.stored, columnSet, row.noData);
        cell->text = c.text;
        if (c.coloured) cell->color = c.color;
        cell->flash = c.flash;
    }
    return cells;
}
