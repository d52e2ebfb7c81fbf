#include "paintReWidget.h"

#include "DishCodes.h"

#include <SarvikBLL/Utility.h>

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QMouseEvent>
#include <QPainter>

using namespace DishCodes;

namespace {

int g_relateMargin = 10;

const QColor kGrey(QStringLiteral("#919AA3"));
const QColor kBlue(QStringLiteral("#3B84EF"));

QColor paletteColour(int code)
{
    const QColor* c = Utility::getQcolor(code);
    return c ? *c : QColor(QStringLiteral("#DBE2E8"));
}

} // namespace

paintReWidget::paintReWidget() : BaseStyleWidget(nullptr)
{
    setMouseTracking(true);
    reLoadFont();
    restock = QPixmap(QStringLiteral(":/Images/dealWidget/restock.png"));
    remoney = QPixmap(QStringLiteral(":/Images/dealWidget/remoney.png"));
    usaprice = QPixmap(QStringLiteral(":/Images/dealWidget/usaprice.png"));
}

int paintReWidget::margin()
{
    return g_relateMargin;
}

void paintReWidget::reLoadFont()
{
    const ScreensDpi& dpi = ScreensDpi::getInstance();
    textFont.setPixelSize(dpi.getFontsize());
    H = dpi.getFontsize() + 4;
    g_relateMargin = int(dpi.getRealRate() * 10);
}

void paintReWidget::setRelate(const StockRelateInfo& r, bool margin)
{
    label.clear();
    relate = r;
    marginRow = margin;
    update();
}

bool paintReWidget::hasLending() const
{
    return exchange == kHkex && (!relate.warrantCount.isEmpty() || !relate.cbbcCount.isEmpty());
}

QString paintReWidget::lendingLine() const
{
    if (!hasLending() || relate.relateType > 1) return QString();
    // The service's figures as they come: the rate text carries its own unit.
    return QStringLiteral("%1  %2 %3    %4 %5")
        .arg(LTranslater::getTranstext(878), LTranslater::getTranstext(879), relate.warrantCount,
             LTranslater::getTranstext(880), relate.cbbcCount);
}

int paintReWidget::heightForNone(int ex)
{
    exchange = ex;
    const int m = g_relateMargin;
    int h = hasLending() ? 2 * m + H : 0;
    if (marginRow) h += 2 * m + H;
    setFixedHeight(h);
    return h;
}

int paintReWidget::heightForPair(int ex)
{
    exchange = ex;
    const int m = g_relateMargin;
    int h = hasLending() ? 3 * H + 5 * m : 3 * m + 2 * H;
    if (marginRow) h += H + 2 * m;
    setFixedHeight(h);
    return h;
}

int paintReWidget::heightForRelated(const QString& name)
{
    relatedName = name;
    const int h = H + 2 * g_relateMargin;
    setFixedHeight(h);
    return h;
}

void paintReWidget::premiumFrom(double ownLast, double relatedLastPrice)
{
    // The rate is the HKD.CNH quote (renminbi per Hong Kong dollar): the A share's renminbi
    // price is divided by it to give the Hong Kong dollar price the H share is compared with.
    const double rate = relate.exchangeRate > 0 ? relate.exchangeRate : 1.0;
    double base = 0, conv = 0;
    if (isMainland(exchange)) {
        base = relatedLastPrice;
        conv = ownLast / rate;
    } else if (exchange == kHkex) {
        base = ownLast;
        conv = relatedLastPrice / rate;
    }
    // The converted price is judged against the related instrument's previous close.
    const double reference = relate.relateLastPrice - relate.relateRiseFallValue;
    convertedColour = Utility::PriceToColor(conv, isMainland(exchange) ? reference / rate : reference, 3);
    converted = QString::number(conv, 'f', 3);
    premium = Utility::getUdValue(conv - base, 3);
    premiumRateText = Utility::getUdRate(conv - base, base);
}

void paintReWidget::computePremium(bool withPremium)
{
    relatedLast = QString::number(relate.relateLastPrice, 'f', exchange == kHkex ? 3 : 2);
    relatedChange = QString::number(relate.relateRiseFallValue, 'f', 2);
    relatedRate = relate.relateRiseFallRate;
    const double ch = relate.relateRiseFallValue;
    if (Utility::getRedisUp()) relatedColour = ch > 0 ? 1 : (ch < 0 ? 2 : 0);
    else relatedColour = ch < 0 ? 1 : (ch > 0 ? 2 : 0);
    if (withPremium) premiumFrom(relate.lastPrice, relate.relateLastPrice);
    update();
}

void paintReWidget::updateOwnPrice(const QString& lastPriceText)
{
    if (relate.relateType != 1) return;
    premiumFrom(lastPriceText.toDouble(), relatedLast.toDouble());
    update();
}

void paintReWidget::setRelatedLine(const QString& last, const QString& change, const QString& rate, int colour)
{
    relatedLast = last;
    relatedChange = change;
    relatedRate = rate;
    relatedColour = colour;
    update();
}

void paintReWidget::setExtendedLabel(const QString& text, const DishDispData& quote)
{
    label = text;
    extendedQuote = quote;
    update();
}

int paintReWidget::iconRow(QPainter& p, const QPixmap& icon, int y)
{
    const int m = g_relateMargin;
    p.drawPixmap(m, y + (2 * m + H - icon.height()) / 2 - m, icon);
    return m + icon.width() + 10;
}

void paintReWidget::line(QPainter& p, int y)
{
    p.setPen(QColor(QStringLiteral("#000000")));
    p.drawLine(0, y, width(), y);
}

void paintReWidget::paintEvent(QPaintEvent* event)
{
    if (height() == 0) return;
    BaseStyleWidget::paintEvent(event);
    QPainter p(this);
    p.setFont(textFont);
    const QFontMetrics fm(textFont);
    const int m = g_relateMargin;
    int y = m;
    auto text = [&](int x, const QColor& c, const QString& t, int right = -1) {
        p.setPen(c);
        const int w = right < 0 ? fm.horizontalAdvance(t) : right - x;
        const QRect r(x, y, std::max(0, w), H);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, t);
        return r;
    };
    auto lendingRow = [&] {
        const int x0 = iconRow(p, restock, y);
        text(x0, kGrey, lendingLine(), width());
        y += H + m;
        line(p, y);
        y += m;
    };
    auto marginLine = [&] {
        const int x0 = iconRow(p, remoney, y);
        const QString rate2 = relate.impawnRate.isEmpty() ? QStringLiteral("--") : relate.impawnRate + QLatin1Char('%');
        text(x0, kGrey,
             QStringLiteral("%1  %2 %3    %4 %5")
                 .arg(LTranslater::getTranstext(881), LTranslater::getTranstext(882),
                      relate.lombardRate.isEmpty() ? QStringLiteral("--") : relate.lombardRate,
                      LTranslater::getTranstext(883), rate2),
             width());
    };
    const int type = relate.relateType;
    if (type == 0) {
        if (hasLending()) lendingRow();
        if (!label.isEmpty()) {
            const int x0 = iconRow(p, usaprice, y);
            const QRect l = text(x0, kGrey, label);
            const int colour =
                Utility::PriceToColor(extendedQuote.priceText.toDouble(), extendedQuote.baseText.toDouble(), extendedQuote.precision);
            text(l.right() + m, paletteColour(colour),
                 QStringLiteral("%1  %2  %3").arg(extendedQuote.priceText, extendedQuote.changeText, extendedQuote.changeRateText),
                 width() - 1);
            p.setPen(kGrey);
            p.drawText(QRect(m, y, width() - 2 * m, H), Qt::AlignRight | Qt::AlignVCenter, extendedQuote.timeText);
            y += H + m;
            line(p, y);
            y += m;
        }
        if (marginRow) marginLine();
    } else if (type == 1) {
        const int x0 = iconRow(p, restock, y);
        const QRect title = text(x0, kGrey, LTranslater::getTranstext(exchange == kHkex ? 874 : 875));
        clickRect = text(title.right() + m, kBlue,
                         QStringLiteral("%1.%2").arg(relate.relateCode, Utility::exchangeIntToShortName(relate.relateExchange)));
        text(clickRect.right() + m, paletteColour(relatedColour),
             QStringLiteral("%1  %2(%3)").arg(relatedLast, relatedChange, relatedRate), width());
        y += H + m;
        const QRect c1 = text(x0, kGrey, QStringLiteral("%1(HKD) ").arg(LTranslater::getTranstext(876)));
        const QRect c2 = text(c1.right() + 1, paletteColour(convertedColour), converted);
        const QRect c3 = text(c2.right() + m, kGrey, LTranslater::getTranstext(877));
        text(c3.right() + 1, paletteColour(convertedColour), QStringLiteral("%1(%2)").arg(premium, premiumRateText), width());
        y += H + m;
        line(p, y);
        y += m;
        if (hasLending()) lendingRow();
        if (marginRow) marginLine();
    } else if (type >= 2 && type <= 4) {
        const int x0 = iconRow(p, restock, y);
        const QRect t = text(x0, kGrey, LTranslater::getTranstext(884));
        clickRect = text(t.right() + m, kBlue,
                         QStringLiteral("%1.%2(%3)")
                             .arg(relate.relateCode, Utility::exchangeIntToShortName(relate.relateExchange), relatedName));
        text(clickRect.right() + m, paletteColour(relatedColour),
             QStringLiteral("%1  %2(%3)").arg(relatedLast, relatedChange, relatedRate), width() - 1);
    }
}

void paintReWidget::mouseMoveEvent(QMouseEvent* event)
{
    const bool inside = clickRect.contains(event->pos());
    if (inside && cursor().shape() == Qt::ArrowCursor) setCursor(Qt::PointingHandCursor);
    else if (!inside && cursor().shape() == Qt::PointingHandCursor) setCursor(Qt::ArrowCursor);
    BaseStyleWidget::mouseMoveEvent(event);
}

void paintReWidget::mouseReleaseEvent(QMouseEvent* event)
{
    BaseStyleWidget::mouseReleaseEvent(event);
    if (clickRect.contains(event->pos())) emit sigClickstock();
}
