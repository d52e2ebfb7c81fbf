#include "OptionStockNodeItem.h"

#include "OptionAreaStyle.h"

#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QV/Base/Common/LogMacros.h>

#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QToolTip>

#include <array>
#include <cmath>
#include <map>
#include <mutex>

int OptionStockNodeItem::flashMs = 1000;

namespace {

constexpr int kOptionKind = 0x20000;
constexpr int kNameLeft = 17;

// A pushed value that is not a number counts as no value.
double finiteOr0(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

double round3(double v)
{
    return QString::number(v, 'f', 3).toDouble();
}

bool isStatusWord(int status)
{
    return status == 1 || status == 4 || status == 20;
}

QString statusWord(int status)
{
    return LTranslater::getTranstext(status == 1 ? 911 : status == 4 ? 910 : 997);
}

// The signed percentage text of a rate; a rate too small to show loses its minus sign.
QString rateText(double rate, double scale)
{
    if (std::fabs(rate * scale) < 1.0) rate = std::fabs(rate);
    return Utility::getUdValue(rate, 2) + QLatin1Char('%');
}

QString codeText(const StockSearch& stock)
{
    if (stock.instrumentType == kOptionKind) return stock.code;
    return stock.code + QLatin1Char('.') + Utility::exchangeIntToShortName(stock.exchange);
}

// Fills that look the same on every row of a size and colour (the change box, the flash
// gradient), drawn once and then copied: a copy blends to the same pixels, far cheaper than
// an antialiased path or a gradient per row and paint. GUI thread.
class FillCache {
public:
    template <typename Draw>
    const QImage& get(QSize size, QRgb color, QRgb second, Draw draw)
    {
        const Key key{quint32(size.width()), quint32(size.height()), color, second};
        auto it = m_images.find(key);
        if (it != m_images.end()) return it->second;
        if (m_images.size() >= 64) m_images.clear();
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            draw(painter);
        }
        return m_images.emplace(key, std::move(image)).first->second;
    }

    void clear() { m_images.clear(); }

private:
    using Key = std::array<quint32, 4>;
    std::map<Key, QImage> m_images;
};

FillCache& boxes()
{
    static FillCache cache;
    return cache;
}

FillCache& flashes()
{
    static FillCache cache;
    return cache;
}

} // namespace

OptionStockNodeItem::OptionStockNodeItem(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    m_rate = ScreensDpi::getInstance().getRealRate();
    m_margin = int(4 * m_rate);
    m_nameFont.setPixelSize(int(14 * m_rate));
    m_priceFont.setPixelSize(int(12 * m_rate));
    m_codeFont.setPixelSize(int(10 * m_rate));
    m_tagFont.setPixelSize(int(10 * m_rate));
    m_tagText = LTranslater::getLanChoice() != 0 ? QStringLiteral("D") : LTranslater::getTranstext(319);
    setColors(true);
}

void OptionStockNodeItem::clearFillCaches()
{
    boxes().clear();
    flashes().clear();
}

OptionStockNodeItem::~OptionStockNodeItem()
{
    m_flashTimer.stop();
}

void OptionStockNodeItem::setColors(bool redUp)
{
    std::unique_lock<std::mutex> lock(m_lock);
    const QColor red(255, 55, 55, 255);
    const QColor green(QStringLiteral("#0fc351"));
    const QColor redBox(QStringLiteral("#bc3434"));
    const QColor greenBox(QStringLiteral("#10863d"));
    QColor redFlash(QStringLiteral("#b52a2a"));
    redFlash.setAlpha(100);
    QColor greenFlash(QStringLiteral("#1a9447"));
    greenFlash.setAlpha(100);
    m_normalText = QColor(QStringLiteral("#DBE2E8"));
    m_upText = redUp ? red : green;
    m_downText = redUp ? green : red;
    m_flatBox = QColor(QStringLiteral("#495363"));
    m_upBox = redUp ? redBox : greenBox;
    m_downBox = redUp ? greenBox : redBox;
    m_nameText = QColor(QStringLiteral("#DBE2E8"));
    m_secondText = QColor(QStringLiteral("#919AA3"));
    m_upFlash = redUp ? redFlash : greenFlash;
    m_downFlash = redUp ? greenFlash : redFlash;
    m_gradientStart = QColor(QStringLiteral("#1D1F24"));
    m_gradientStart.setAlpha(0);
}

void OptionStockNodeItem::resetFonts()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_rate = ScreensDpi::getInstance().getRealRate();
    m_margin = int(4 * m_rate);
    if (!m_style) return;
    m_nameFont.setPixelSize(int(m_style->nameFont.pixelSize() * m_rate));
    m_priceFont.setPixelSize(int(m_style->priceFont.pixelSize() * m_rate));
    m_codeFont.setPixelSize(int(m_style->codeFont.pixelSize() * m_rate));
    m_tagFont.setPixelSize(int(m_style->tagFont.pixelSize() * m_rate));
}

void OptionStockNodeItem::setStockData(const StockSearch& stock, int /*row*/, bool delayed)
{
    std::unique_lock<std::mutex> lock(m_lock);
    OptionNodeData& d = m_data;
    d.name = stock.name;
    d.nameCell.text = stock.name;
    d.nameComplete = true;
    d.code = stock.code;
    d.codeCell.text = codeText(stock);
    d.exchange = stock.exchange;
    d.preClose = finiteOr0(stock.preClose);
    d.instrumentType = stock.instrumentType;
    d.precision = Utility::getPrecision(d.exchange, d.instrumentType, d.preClose);
    d.status = stock.tradeState;
    // A status word is decided before the colours, so such a row never starts coloured.
    d.valid = !isStatusWord(d.status);
    if (d.preClose == 0) {
        d.lastPrice = 0;
        d.priceCell.text = QStringLiteral("--");
        d.changeRate = 0;
        d.changeCell.text = QStringLiteral("--");
        if (isStatusWord(d.status)) d.changeCell.text = statusWord(d.status);
    } else {
        const double last = finiteOr0(stock.lastPrice);
        d.lastPrice = last != 0 ? last : d.preClose;
        d.precision = Utility::getPrecision(d.exchange, d.instrumentType, d.lastPrice);
        d.priceCell.text = QString::number(d.lastPrice, 'f', d.precision);
        d.changeRate = 0;
        d.changeCell.text = QStringLiteral("0.00%");
        updateDirection(d.lastPrice);
        formatChange();
    }
    d.alwaysRealTime = stock.alwaysRealTime;
    d.delayed = d.alwaysRealTime ? false : delayed;
}

bool OptionStockNodeItem::refreshStockData(const StockSearch& stock, bool delayed)
{
    std::unique_lock<std::mutex> lock(m_lock);
    OptionNodeData& d = m_data;
    // A stock the reloaded index no longer knows keeps the row's own record (name, code,
    // previous close), as the watch-list cache keeps its record: the row stays usable.
    const bool known = stock.kind != StockSearch::KindNone;
    if (known) {
        d.name = stock.name;
        d.nameCell.text = stock.name;
        d.nameComplete = true;
        d.code = stock.code;
        d.codeCell.text = codeText(stock);
        d.alwaysRealTime = stock.alwaysRealTime;
        d.instrumentType = stock.instrumentType;
    }
    d.delayed = d.alwaysRealTime ? false : delayed;
    lastRegularTime = 0;
    lastExtendedTime = 0;
    calcLayout();
    if (d.marketState == 1 || d.marketState == 5) {
        const double last = d.lastPrice;
        const double preClose = known ? stock.preClose : d.preClose;
        const int precision = d.precision;
        lock.unlock();
        updatePrice(last, preClose, precision);
    }
    return true;
}

void OptionStockNodeItem::setRowRect(int row, int width, int height)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (row >= 0) m_data.row = row;
    m_data.rowRect = QRect(0, 0, width, height);
    calcLayout();
}

void OptionStockNodeItem::setRow(int row)
{
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_data.row = row;
    }
    const int h = m_style ? int(m_style->rowHeight * m_style->rate) : height();
    move(0, int(row * h));
}

void OptionStockNodeItem::setKey(const QString& key)
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_data.key = key;
}

bool OptionStockNodeItem::updatePrice(double price, double previousClose, int precision)
{
    std::unique_lock<std::mutex> lock(m_lock);
    OptionNodeData& d = m_data;
    m_changed = false;
    previousClose = finiteOr0(previousClose);
    if (!std::isfinite(price)) {
        // A price that is not a number is no price: dashes, no direction, no flash.
        const bool changed = d.lastPrice != 0 || d.direction != 0 || d.flash != 0;
        if (previousClose != 0) d.preClose = previousClose;
        d.lastPrice = 0;
        if (d.direction != 0) setDirection(0);
        if (d.flash != 0) setFlash(0);
        formatChange();
        return changed;
    }
    if (d.preClose == previousClose && d.lastPrice == price) return false;
    // A new price is a change to paint even when the colours stay as they were.
    m_changed = true;
    if (previousClose != 0) d.preClose = previousClose;
    updateDirection(price);
    updateFlash(price);
    d.lastPrice = price != 0 ? price : d.preClose;
    // The row reads its instrument with the decimals the header and the lists use, whatever
    // the caller passes.
    (void)precision;
    formatChange();
    return m_changed;
}

void OptionStockNodeItem::updateDirection(double price)
{
    OptionNodeData& d = m_data;
    const double p = round3(d.preClose);
    const double n = round3(price);
    int direction = 0;
    if (d.valid && p != 0 && n != 0) direction = p < n ? 1 : n < p ? -1 : 0;
    if (direction != d.direction) {
        setDirection(direction);
        m_changed = true;
    }
}

void OptionStockNodeItem::setDirection(int direction)
{
    OptionNodeData& d = m_data;
    d.direction = direction;
    if (direction == 1) {
        d.priceColor = m_upText;
        d.boxColor = m_upBox;
    } else if (direction == -1) {
        d.priceColor = m_downText;
        d.boxColor = m_downBox;
    } else {
        d.priceColor = m_normalText;
        d.boxColor = m_flatBox;
    }
}

void OptionStockNodeItem::updateFlash(double price)
{
    OptionNodeData& d = m_data;
    int flash = 0;
    // No flash without a reference: a first price or a missing previous close.
    if (d.lastPrice != 0 && price != 0 && d.preClose != 0) flash = d.lastPrice > price ? -1 : d.lastPrice < price ? 1 : 0;
    if (flash != d.flash) {
        setFlash(flash);
        m_changed = true;
    }
}

void OptionStockNodeItem::setFlash(int flash)
{
    m_data.flash = flash;
    m_data.flashColor = flash == 1 ? m_upFlash : flash == -1 ? m_downFlash : QColor(0, 0, 0, 0);
}

void OptionStockNodeItem::formatChange()
{
    OptionNodeData& d = m_data;
    m_sortPrice.store(d.lastPrice, std::memory_order_relaxed);
    struct StoreRate {
        OptionNodeData& d;
        std::atomic<double>& rate;
        ~StoreRate() { rate.store(d.changeRate, std::memory_order_relaxed); }
    } storeRate{d, m_sortRate};
    const int oldLength = d.priceCell.text.size();
    d.precision = Utility::getPrecision(d.exchange, d.instrumentType, d.lastPrice);
    d.priceCell.text = d.lastPrice != 0 ? QString::number(d.lastPrice, 'f', d.precision) : QStringLiteral("--");
    if (d.priceCell.text.size() != oldLength) calcLayout();
    if (d.preClose != 0) d.changeRate = (d.lastPrice / d.preClose - 1) * 100;
    if (isStatusWord(d.status)) {
        d.valid = false;
        d.changeCell.text = statusWord(d.status);
        return;
    }
    d.valid = true;
    if (d.lastPrice == 0 || d.preClose == 0) d.changeCell.text = QStringLiteral("--");
    else d.changeCell.text = rateText(d.changeRate, 10000);
}

bool OptionStockNodeItem::updateExtendedPrice(double price, double reference, int phase)
{
    std::unique_lock<std::mutex> lock(m_lock);
    OptionNodeData& d = m_data;
    price = finiteOr0(price);
    reference = finiteOr0(reference);
    if (d.marketState == 3 || d.marketState == 4) return false;
    bool changed = false;
    if (phase != d.extendedPhase) {
        d.extendedPhase = phase;
        m_extendedLabel = LTranslater::getTranstext(phase == -1 ? 908 : 909);
        d.extendedShown = true;
        changed = true;
    }
    // After hours the move is measured against the day's last price.
    d.extendedReference = phase == 1 ? d.lastPrice : reference;
    if (price == d.extendedPrice) return changed;
    d.extendedPrice = price;
    d.extendedPriceText = QString::number(price, 'f', d.precision);
    if (d.extendedReference == 0 || price == 0) d.extendedChangeText = QStringLiteral("--");
    else d.extendedChangeText = rateText((price - d.extendedReference) / d.extendedReference * 100, 100);
    return true;
}

void OptionStockNodeItem::setExtendedTime(const QDateTime& time)
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_extendedTime = time;
}

void OptionStockNodeItem::setMarketState(int state)
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_data.marketState = state;
}

bool OptionStockNodeItem::setUsTradeState(int state)
{
    std::unique_lock<std::mutex> lock(m_lock);
    OptionNodeData& d = m_data;
    const bool was = d.extendedShown;
    d.extendedShown = true;
    d.marketState = state;
    const bool clear = state == 3 || state == 4 || (state == 8 && d.extendedPhase != -1)
        || (state == 9 && d.extendedPhase != 1);
    if (clear) {
        d.extendedPhase = -999;
        d.extendedPrice = 0;
        d.extendedShown = false;
    }
    if (d.extendedPrice == 0) {
        d.extendedPhase = -999;
        d.extendedShown = false;
    }
    return was != d.extendedShown;
}

void OptionStockNodeItem::setPower()
{
    std::unique_lock<std::mutex> lock(m_lock);
    OptionNodeData& d = m_data;
    const bool right = SystemSingleton::getInstance()->getStockPower(d.exchange, d.code.contains(QLatin1Char('@')));
    const bool delayed = d.alwaysRealTime ? false : !right;
    d.extendedShown = false;
    if (delayed != d.delayed) {
        d.delayed = delayed;
        layoutSecondLine();
    }
    QV_LOG_INFO("", "Stock: %s_%d , Power : %d", d.code.toUtf8().constData(), d.exchange, int(right));
}

void OptionStockNodeItem::layoutSecondLine()
{
    OptionNodeData& d = m_data;
    const int s = int(20 * m_rate - 6);
    int offset = 0;
    if (d.delayed) {
        d.tagRect = QRect(d.nameCell.rect.x(), int(28 * m_rate + 3), s, s);
        offset = s + 5;
    } else {
        d.tagRect = QRect();
    }
    d.codeCell.rect = QRect(d.nameCell.rect.x() + offset, int(28 * m_rate),
                            QFontMetrics(m_codeFont).horizontalAdvance(d.codeCell.text), int(20 * m_rate));
}

void OptionStockNodeItem::calcLayout()
{
    OptionNodeData& d = m_data;
    const QMap<int, int> widths = m_style ? m_style->columnWidths : QMap<int, int>();
    const int adjust = m_style ? m_style->scrollAdjust : 0;
    const int w1 = widths.value(1), w2 = widths.value(2), w3 = widths.value(3);
    const int L = kNameLeft;
    const int W = w1 + w2 - L;
    const QFontMetrics nameMetrics(m_nameFont);
    int nameWidth = nameMetrics.horizontalAdvance(d.name);
    const int priceWidth = w2 != 0 ? nameMetrics.horizontalAdvance(d.priceCell.text) : 0;
    if (W < nameWidth + L + priceWidth) {
        nameWidth = qMax(0, W - L - priceWidth);
        d.nameCell.text = nameMetrics.elidedText(d.name, Qt::ElideRight, nameWidth);
        d.nameComplete = false;
    } else {
        d.nameCell.text = d.name;
        d.nameComplete = true;
    }
    const int lineHeight = int(25 * m_rate);
    d.nameCell.rect = QRect(L, m_margin, nameWidth, lineHeight);
    d.priceCell.rect = QRect(L + W - priceWidth, d.nameCell.rect.y(), priceWidth, lineHeight);
    if (w3 != 0) {
        d.compact = false;
        const QRect& p = d.priceCell.rect;
        d.changeCell.rect = QRect(p.x() + p.width() + 13, int(p.y() + 4 * m_rate), w3 + adjust - 5,
                                  int(p.height() - 8 * m_rate));
    } else {
        d.compact = true;
        d.changeCell.rect = QRect(int(L + W - 75 * m_rate), int(28 * m_rate), int(75 * m_rate), int(20 * m_rate));
    }
    layoutSecondLine();
    const QRect& c = d.codeCell.rect;
    d.extendedLineRect = QRect(L, c.y(), W, c.height());
    d.extendedChangeRect = QRect(d.changeCell.rect.x(), c.y(), d.changeCell.rect.width(), c.height());
    d.extendedHoverRect = QRect(d.priceCell.rect.x(), c.y(), w2 + w3, c.height());
}

void OptionStockNodeItem::startFlash()
{
    update();
    m_flashTimer.start(flashMs, this);
}

void OptionStockNodeItem::dropFlash()
{
    std::unique_lock<std::mutex> lock(m_lock);
    setFlash(0);
}

void OptionStockNodeItem::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_flashTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_flashTimer.stop();
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed = false;
        setFlash(0);
    }
    update();
}

void OptionStockNodeItem::setState(int state, int button)
{
    if (state == 0) {
        m_hover = false;
        m_selected = false;
        setItemState(0);
    } else if (state == 1) {
        m_selected = false;
        setItemState(1);
    } else if (state == 2) {
        if (m_selected && button == m_lastButton) return;
        const bool sendStock = button == Qt::LeftButton;
        if (button == Qt::LeftButton) setItemState(2);
        m_lastButton = button;
        m_selected = true;
        emit sigSendItemState(this, ItemSelected, sendStock);
    }
}

void OptionStockNodeItem::setItemState(int state)
{
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_data.itemState = state;
        if (state == 0) m_data.stateColor = QColor(0, 0, 0, 0);
        else if (state == 1) m_data.stateColor = QColor(QStringLiteral("#292D37"));
        else if (state == 2) m_data.stateColor = QColor(QStringLiteral("#1B293B"));
        else return;
    }
    update();
}

void OptionStockNodeItem::setDropMark(int mark)
{
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_data.dropMark = mark;
    }
    update();
}

OptionNodeData OptionStockNodeItem::data() const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_data;
}

int OptionStockNodeItem::row() const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_data.row;
}

QString OptionStockNodeItem::key() const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_data.key;
}

QString OptionStockNodeItem::code() const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_data.code;
}

int OptionStockNodeItem::exchange() const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_data.exchange;
}

QString OptionStockNodeItem::name() const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_data.name;
}

double OptionStockNodeItem::lastPrice() const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_data.lastPrice;
}

double OptionStockNodeItem::changeRate() const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_data.changeRate;
}

QString OptionStockNodeItem::toolTipAt(const QPoint& pos) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    const OptionNodeData& d = m_data;
    if (!d.nameComplete && d.nameCell.rect.contains(pos)) return d.name;
    if (d.delayed && d.tagRect.contains(pos)) return LTranslater::getTranstext(330);
    if (d.extendedShown && d.extendedHoverRect.contains(pos))
        return m_extendedLabel + QLatin1Char(' ') + m_extendedTime.toString(QStringLiteral("MM/dd hh:mm"))
            + QLatin1Char('(') + LTranslater::getTranstext(67) + QLatin1Char(')');
    return QString();
}

void OptionStockNodeItem::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    m_pressed = true;
    {
        const OptionNodeData d = data();
        QV_LOG_FATAL("", "OptionStockNodeItem Pressed:%s:%d, RowNum: %d", d.code.toUtf8().constData(), d.exchange,
                     d.row);
    }
    setState(2, event->button());
}

void OptionStockNodeItem::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    // Left unaccepted, so the rows area sees the release of a drag.
    QWidget::mouseReleaseEvent(event);
}

void OptionStockNodeItem::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (!m_hover) {
        m_hover = true;
        if (!m_selected) {
            setItemState(1);
            emit sigSendItemState(this, ItemHover, true);
        }
        update();
        return;
    }
    if (m_pressed && m_dragEnabled) {
        if (event->pos().y() < 0 || event->pos().y() > height()) {
            QPoint pos = mapToParent(event->pos());
            emit sigDragMove(pos);
        }
        return;
    }
    const QString tip = toolTipAt(event->pos());
    if (tip.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(event->globalPos(), tip, this);
}

void OptionStockNodeItem::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hover = false;
    if (!m_selected) {
        setItemState(0);
        emit sigSendItemState(this, ItemNormal, true);
    }
}

void OptionStockNodeItem::resizeEvent(QResizeEvent*) {}

void OptionStockNodeItem::drawCell(QPainter& painter, TextSlot slot, const QRect& rect, int flags,
                                   const QString& text)
{
    if (text.isEmpty()) return;
    SlotTexts& kept = m_laid[slot];
    const QFont& font = painter.font();
    if (!(kept.font == font)) {
        kept.font = font;
        kept.texts.clear();
    }
    auto it = kept.texts.find(text);
    if (it == kept.texts.end()) {
        // A price moves among a few ticks; names, codes and tags change only with the layout.
        const int room = slot == PriceSlot || slot == ChangeSlot || slot == ExtendedSlot ? 8 : 2;
        if (kept.texts.size() >= room) kept.texts.clear();
        LaidText laid;
        laid.text.setText(text);
        laid.text.setTextFormat(Qt::PlainText);
        laid.text.prepare(QTransform(), font);
        laid.advance = QFontMetricsF(font).horizontalAdvance(text);
        it = kept.texts.insert(text, laid);
    }
    // Placed as drawText(rect, flags) places one line, and cut at the rect as it is.
    const QSizeF size(it->advance, it->text.size().height());
    qreal x = rect.x();
    qreal y = rect.y();
    if (flags & Qt::AlignRight) x += rect.width() - size.width();
    else if (flags & Qt::AlignHCenter) x += (rect.width() - size.width()) / 2;
    if (flags & Qt::AlignVCenter) y += (rect.height() - size.height()) / 2;
    const bool clip = size.width() > rect.width() || size.height() > rect.height();
    if (clip) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    painter.drawStaticText(QPointF(x, y), it->text);
    if (clip) painter.restore();
}

void OptionStockNodeItem::paintEvent(QPaintEvent*)
{
    QFont tagFont, nameFont, priceFont, codeFont;
    QColor nameText, secondText, gradientStart;
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_paint = m_data;
        tagFont = m_tagFont;
        nameFont = m_nameFont;
        priceFont = m_priceFont;
        codeFont = m_codeFont;
        nameText = m_nameText;
        secondText = m_secondText;
        gradientStart = m_gradientStart;
    }
    const OptionNodeData& d = m_paint;
    QPainter p(this);
    const QRect r = d.rowRect.isNull() ? rect() : d.rowRect;
    p.setPen(Qt::NoPen);
    p.fillRect(r, d.stateColor);
    if (d.flash != 0 && !r.isEmpty()) {
        const QColor flashColor = d.flashColor;
        const QImage& flash = flashes().get(r.size(), flashColor.rgba(), gradientStart.rgba(), [&](QPainter& f) {
            QLinearGradient gradient(0, 0, r.width(), 0);
            gradient.setColorAt(0, gradientStart);
            gradient.setColorAt(1, flashColor);
            f.fillRect(QRect(QPoint(0, 0), r.size()), gradient);
        });
        p.drawImage(r.topLeft(), flash);
    }
    const QRect top(0, 0, r.width(), 1);
    const QRect bottom(0, r.height() - 1, r.width(), 1);
    if (d.itemState == 2) {
        p.fillRect(top, QColor(QStringLiteral("#2D599D")));
        p.fillRect(bottom, QColor(QStringLiteral("#2D599D")));
    } else if (d.dropMark == 0) {
        p.fillRect(bottom, QColor(40, 45, 56, 255));
    } else {
        p.fillRect(d.dropMark == 1 ? top : bottom, d.dropColor);
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(nameText);
    p.setFont(nameFont);
    drawCell(p, NameSlot, d.nameCell.rect, Qt::AlignLeft | Qt::AlignVCenter, d.nameCell.text);
    p.setPen(d.priceColor);
    p.setFont(priceFont);
    drawCell(p, PriceSlot, d.priceCell.rect, Qt::AlignRight | Qt::AlignVCenter, d.priceCell.text);
    if (d.compact) {
        p.setPen(d.boxColor);
        drawCell(p, ChangeSlot, d.changeCell.rect, Qt::AlignRight | Qt::AlignVCenter, d.changeCell.text);
    } else {
        const QRect& box = d.changeCell.rect;
        if (!box.isEmpty()) {
            const QColor boxColor = d.boxColor;
            p.drawImage(box.topLeft(), boxes().get(box.size(), boxColor.rgba(), 0, [&](QPainter& b) {
                b.setRenderHint(QPainter::Antialiasing, true);
                b.setPen(Qt::NoPen);
                b.setBrush(boxColor);
                b.drawRoundedRect(QRect(QPoint(0, 0), box.size()), 2, 2);
            }));
        }
        p.setPen(QColor(255, 255, 255));
        drawCell(p, ChangeSlot, d.changeCell.rect, Qt::AlignCenter, d.changeCell.text);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(secondText);
    if (d.delayed) {
        p.setFont(tagFont);
        // Stroked here: a copied outline would differ from it at the corners, where the
        // outline's segments blend over one another.
        p.drawRoundedRect(d.tagRect, 25, 25, Qt::RelativeSize);
        drawCell(p, TagSlot, d.tagRect, Qt::AlignCenter, m_tagText);
    }
    p.setFont(codeFont);
    drawCell(p, CodeSlot, d.codeCell.rect, Qt::AlignLeft | Qt::AlignVCenter, d.codeCell.text);
    if (d.extendedShown) {
        drawCell(p, ExtendedSlot, d.extendedLineRect, Qt::AlignRight | Qt::AlignVCenter, d.extendedPriceText);
        drawCell(p, ExtendedSlot, d.extendedChangeRect, Qt::AlignRight | Qt::AlignVCenter, d.extendedChangeText);
    }
}
