#include "UsOptionWidget.h"

#include "EmOptionWidget.h"
#include "TableHeader.h"

#include <SarvikBLL/StockSearch.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikCommon/ReceiveSoptionDate.h>

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <map>
#include <QV/Base/Common/WallClock.h>

namespace {

constexpr int kColumnWidth = 88;
constexpr int kSideWidth = 12 * kColumnWidth;
constexpr int kOptionExchange = 10;

bool isUsMarket(int exchange)
{
    return exchange >= 9 && exchange <= 12;
}

QStringList callTitles()
{
    const auto t = [](int n) { return LTranslater::getTranstext(n); };
    return {QStringLiteral("Delta"), QStringLiteral("Gamma"), QStringLiteral("Theta"), t(130), t(921), t(986),
            t(380),                  t(472),                  t(473),                  t(374), t(375), t(373)};
}

QString priceText(double value)
{
    return std::isfinite(value) ? QString::number(value, 'f', 3) : QStringLiteral("--");
}

// The twelve cells of an option in call-column order (a put row shows them mirrored).
QList<paintStruct> callOrderCells(const OptionMarket& o)
{
    QList<paintStruct> cells;
    for (int i = 0; i < 12; ++i) cells.append(paintStruct());
    cells[0].text = o.delta;
    cells[1].text = o.gamma;
    cells[2].text = o.theta;
    cells[3].text = o.implied_volatility;
    cells[4].text = o.premium;
    cells[5].text = QString::number(o.us_opt_symbol_info.open_interest);
    cells[6].text = QString::number(o.total_volume_trade);
    const double change = o.rise_and_fall_value;
    cells[9].text = std::isfinite(change) ? Utility::getUdValue(change, 3) : QStringLiteral("--");
    cells[10].text = o.rise_and_fall_rate.isEmpty() ? QStringLiteral("--") : o.rise_and_fall_rate;
    cells[11].text = priceText(o.last_px);
    if (std::isfinite(change) && change != 0) {
        const bool up = change > 0;
        const int code = Utility::getRedisUp() == up ? 1 : 2;
        cells[9].color = *Utility::getQcolor(code);
        cells[10].color = cells[9].color;
    }
    return cells;
}

QList<paintStruct> mirrored(const QList<paintStruct>& cells)
{
    QList<paintStruct> out;
    for (int i = cells.size() - 1; i >= 0; --i) out.append(cells.at(i));
    return out;
}

QList<paintStruct> emptyCells()
{
    QList<paintStruct> cells;
    for (int i = 0; i < 12; ++i) cells.append(paintStruct());
    return cells;
}

bool usable(const OptionMarket& o)
{
    return !o.us_opt_symbol_info.code.isEmpty() && std::isfinite(o.us_opt_symbol_info.strike);
}

void registerOption(const OptionMarket& o)
{
    StockSearch record;
    record.name = o.us_opt_symbol_info.name;
    StockSearchCache::getInstance()->processOptionStock(o.us_opt_symbol_info.code, record, false);
}

QScrollArea* makeArea()
{
    auto* area = new QScrollArea;
    area->setContentsMargins(0, 0, 0, 0);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setAttribute(Qt::WA_InputMethodEnabled);
    return area;
}

} // namespace

UsOptionWidget::UsOptionWidget() : BaseStyleWidget(nullptr), today([] { return QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs()).date(); })
{
    // The records that reach the panel queued from the news channel's thread.
    qRegisterMetaType<QList<OptionMarket>>("QList<OptionMarket>");
    qRegisterMetaType<QList<RTdata>>("QList<RTdata>");
    qRegisterMetaType<StockSearch>("StockSearch");
    qRegisterMetaType<std::vector<Market::Quote::InstrumentKey>>("std::vector<Market::Quote::InstrumentKey>");
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    const int N = ScreensDpi::getInstance().getFontsize();

    powerLabel = new QLabel(this);
    powerLabel->setText(SystemSingleton::getInstance()->getStockOptionPower(kOptionExchange)
                            ? QString()
                            : LTranslater::getTranstext(992));
    callLabel = new QLabel(LTranslater::getTranstext(993), this);
    putLabel = new QLabel(LTranslater::getTranstext(994), this);
    expiryCombo = new QComboBox(this);
    expiryCombo->setObjectName(QStringLiteral("tradeCom"));
    expiryCombo->setStyleSheet(QStringLiteral("font-size:%1px;").arg(N));
    applyLabelStyles(N);
    rowHeight = N + 16;

    leftHeader = new TableHeader;
    strikeHeader = new TableHeader;
    rightHeader = new TableHeader;
    const QStringList calls = callTitles();
    QStringList puts;
    for (int i = calls.size() - 1; i >= 0; --i) puts << calls.at(i);
    leftHeader->setSections(calls);
    strikeHeader->setSections({LTranslater::getTranstext(123)});
    rightHeader->setSections(puts);

    leftHeaderArea = makeArea();
    rightHeaderArea = makeArea();
    for (QScrollArea* a : {leftHeaderArea, rightHeaderArea}) {
        a->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        a->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    leftHeaderArea->setWidget(leftHeader);
    rightHeaderArea->setWidget(rightHeader);

    callRows = new EmOptionWidget(rowHeight, &optionSide);
    strikeRows = new EmOptionWidget(rowHeight, &optionSide);
    putRows = new EmOptionWidget(rowHeight, &optionSide);

    callArea = makeArea();
    strikeArea = makeArea();
    putArea = makeArea();
    for (QScrollArea* a : {callArea, strikeArea}) {
        a->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        a->verticalScrollBar()->setEnabled(false);
        a->horizontalScrollBar()->setObjectName(QStringLiteral("MentBar"));
    }
    callArea->setFocusPolicy(Qt::StrongFocus);
    strikeArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strikeArea->horizontalScrollBar()->hide();
    putArea->verticalScrollBar()->setObjectName(QStringLiteral("MentBar"));
    putArea->horizontalScrollBar()->setObjectName(QStringLiteral("MentBar"));
    putArea->setFocusPolicy(Qt::StrongFocus);
    callArea->setWidget(callRows);
    strikeArea->setWidget(strikeRows);
    putArea->setWidget(putRows);

    grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(leftHeaderArea, 0, 0);
    grid->addWidget(strikeHeader, 0, 1);
    grid->addWidget(rightHeaderArea, 0, 2);
    grid->addWidget(callArea, 1, 0);
    grid->addWidget(strikeArea, 1, 1);
    grid->addWidget(putArea, 1, 2);

    refreshTimer = new QTimer(this);
    connect(callRows, &EmOptionWidget::sigDMclicked, this, &UsOptionWidget::sigDMclicked);
    connect(putRows, &EmOptionWidget::sigDMclicked, this, &UsOptionWidget::sigDMclicked);
    connect(strikeRows, &EmOptionWidget::sigDMclickedInt, this, &UsOptionWidget::onStrikeDoubleClicked);
    connect(callRows, &EmOptionWidget::sigChangeClicked, this, &UsOptionWidget::onCallClicked);
    connect(putRows, &EmOptionWidget::sigChangeClicked, this, &UsOptionWidget::onPutClicked);
    connect(strikeRows, &EmOptionWidget::sigChangeClicked, this, &UsOptionWidget::onStrikeClicked);
    connect(callRows, &EmOptionWidget::sigHover, strikeRows, &EmOptionWidget::setRowHover);
    connect(putRows, &EmOptionWidget::sigHover, strikeRows, &EmOptionWidget::setRowHover);
    connect(refreshTimer, &QTimer::timeout, this, &UsOptionWidget::slotScrollTimer);
    connect(putArea->verticalScrollBar(), &QScrollBar::valueChanged, this, &UsOptionWidget::onVerticalScroll);
    connect(callArea->horizontalScrollBar(), &QScrollBar::sliderMoved, this, &UsOptionWidget::onCallHorizontal);
    connect(putArea->horizontalScrollBar(), &QScrollBar::sliderMoved, this, &UsOptionWidget::onPutHorizontal);
    connect(expiryCombo, &QComboBox::currentTextChanged, this, &UsOptionWidget::onExpiryChanged);
}

UsOptionWidget::~UsOptionWidget() = default;

void UsOptionWidget::setIntervals(int scrollSettleMs, int flashMs)
{
    settleMs = scrollSettleMs;
    for (EmOptionWidget* c : {callRows, strikeRows, putRows}) c->setFlashInterval(flashMs);
}

void UsOptionWidget::applyLabelStyles(int N)
{
    powerLabel->setStyleSheet(QStringLiteral("font-size:%1px;color:#3E8CFD").arg(N));
    callLabel->setStyleSheet(QStringLiteral("font-size:%1px;color:#FF3737").arg(N));
    putLabel->setStyleSheet(QStringLiteral("font-size:%1px;color:#3E8CFD").arg(N));
}

void UsOptionWidget::layoutPanel(int w, int h)
{
    const int s = (w - kColumnWidth) / 2;
    const int hh = rowHeight + 2;
    grid->setContentsMargins(0, rowHeight, 0, 0);
    leftHeader->setFixedSize(kSideWidth, hh);
    rightHeader->setFixedSize(kSideWidth, hh);
    strikeHeader->setFixedSize(kColumnWidth, hh);
    callRows->setFixedSize(kSideWidth, rowHeight * rowCount);
    putRows->setFixedSize(kSideWidth, rowHeight * rowCount);
    strikeRows->setFixedSize(kColumnWidth, rowHeight * rowCount);
    const int areaHeight = qMax(0, h - rowHeight - hh);
    const int side = qMax(0, s);
    leftHeaderArea->setFixedSize(side, hh);
    rightHeaderArea->setFixedSize(side, hh);
    callArea->setFixedSize(side, areaHeight);
    putArea->setFixedSize(side, areaHeight);
    strikeArea->setFixedSize(kColumnWidth - 1, areaHeight);

    const int y = (rowHeight - hh) / 2;
    expiryCombo->setGeometry(s - 15, y, 118, hh);
    powerLabel->move(10, y);
    QFont font;
    font.setPixelSize(ScreensDpi::getInstance().getFontsize());
    const QFontMetrics metrics(font);
    powerLabel->setFixedWidth(metrics.horizontalAdvance(LTranslater::getTranstext(992)));
    callLabel->setFixedWidth(metrics.horizontalAdvance(LTranslater::getTranstext(993)));
    putLabel->setFixedWidth(metrics.horizontalAdvance(LTranslater::getTranstext(994)));
    callLabel->move(expiryCombo->x() - callLabel->width() - 35, y);
    putLabel->move(expiryCombo->x() + 117 + 35, y);
    for (QScrollArea* a : {callArea, strikeArea, putArea}) a->verticalScrollBar()->setSingleStep(rowHeight);
}

void UsOptionWidget::reLoaddpi()
{
    const int N = ScreensDpi::getInstance().getFontsize();
    const QString sheet = QStringLiteral("font-size:%1px").arg(N);
    leftHeader->setStyleSheet(sheet);
    strikeHeader->setStyleSheet(sheet);
    rightHeader->setStyleSheet(sheet);
    expiryCombo->setStyleSheet(sheet);
    rowHeight = N + 16;
    for (EmOptionWidget* c : {callRows, strikeRows, putRows}) c->setRowHeight(rowHeight);
    applyLabelStyles(N);
    layoutPanel(width(), height());
}

// --- Selection and scrolling --------------------------------------------------------------

void UsOptionWidget::onCallClicked(int row)
{
    optionSide = -1;
    callRows->selectRow(row, false, false);
    strikeRows->selectRow(row, false, true);
    putRows->selectRow(row, true, false);
    strikeRows->update();
}

void UsOptionWidget::onPutClicked(int row)
{
    optionSide = 1;
    putRows->selectRow(row, false, false);
    strikeRows->selectRow(row, false, true);
    callRows->selectRow(row, true, false);
    strikeRows->update();
}

void UsOptionWidget::onStrikeClicked(int row)
{
    callRows->selectRow(row, optionSide == 1, true);
    strikeRows->selectRow(row, false, false);
    putRows->selectRow(row, optionSide != 1, true);
}

void UsOptionWidget::onStrikeDoubleClicked(int)
{
    const StockSearch option = optionSide == -1 ? callRows->selectedOption() : putRows->selectedOption();
    if (option.kind != -1) emit sigDMclicked(option);
}

void UsOptionWidget::onVerticalScroll(int value)
{
    if (!dataReady) return;
    callArea->verticalScrollBar()->setValue(value);
    strikeArea->verticalScrollBar()->setValue(value);
    firstShowRow = rowHeight > 0 ? value / rowHeight : 0;
    if (!refreshTimer->isActive()) refreshTimer->start(settleMs);
}

void UsOptionWidget::onCallHorizontal(int value)
{
    leftHeaderArea->horizontalScrollBar()->setValue(value);
    const int m = callArea->horizontalScrollBar()->maximum();
    rightHeaderArea->horizontalScrollBar()->setValue(m - value);
    putArea->horizontalScrollBar()->setValue(m - value);
}

void UsOptionWidget::onPutHorizontal(int value)
{
    rightHeaderArea->horizontalScrollBar()->setValue(value);
    const int m = putArea->horizontalScrollBar()->maximum();
    leftHeaderArea->horizontalScrollBar()->setValue(m - value);
    callArea->horizontalScrollBar()->setValue(m - value);
}

void UsOptionWidget::wheelEvent(QWheelEvent* event)
{
    const int steps = int(std::floor(event->angleDelta().y() / 120.0 + 0.5));
    QScrollBar* bar = putArea->verticalScrollBar();
    bar->setValue(bar->value() - steps * bar->singleStep());
    event->accept();
}

void UsOptionWidget::keyPressEvent(QKeyEvent* event) { BaseStyleWidget::keyPressEvent(event); }
void UsOptionWidget::keyReleaseEvent(QKeyEvent* event) { BaseStyleWidget::keyReleaseEvent(event); }

void UsOptionWidget::scrollToMoney()
{
    QScrollBar* bar = putArea->verticalScrollBar();
    // A bar with a range is shown (policy as needed); its visibility lags while the panel is being shown.
    if (bar->maximum() > 0 && bar->value() == 0) bar->setValue(bar->singleStep() * (atmRow - 5));
    QScrollBar* h = callArea->horizontalScrollBar();
    h->setValue(h->maximum());
    leftHeaderArea->horizontalScrollBar()->setValue(h->maximum());
}

void UsOptionWidget::showEvent(QShowEvent* event)
{
    BaseStyleWidget::showEvent(event);
    shown = true;
    scrollToMoney();
    if (shown && checkKind == 5 && rowCount != 0) {
        countShowRows();
        updateShowRows();
    }
}

void UsOptionWidget::hideEvent(QHideEvent* event)
{
    BaseStyleWidget::hideEvent(event);
    emit sigUnsubMarket();
    shown = false;
}

void UsOptionWidget::resizeEvent(QResizeEvent* event)
{
    BaseStyleWidget::resizeEvent(event);
    layoutPanel(event->size().width(), event->size().height());
    if (event->size().height() != event->oldSize().height() && shown && checkKind == 5 && rowCount != 0) {
        countShowRows();
        updateShowRows();
    }
}

// --- Underlying, expiry and chain ----------------------------------------------------------

QString UsOptionWidget::underlyingOf(const QString& code)
{
    const int at = code.indexOf(QLatin1Char('@'));
    if (at >= 0) return code.left(at);
    static const QRegularExpression listed(QStringLiteral("^([A-Z][A-Z.]*)\\d{6}[CP]\\d{8}$"));
    const QRegularExpressionMatch m = listed.match(code);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString UsOptionWidget::expiryOf(const QString& code)
{
    if (underlyingOf(code).isEmpty() || code.contains(QLatin1Char('@'))) return QString();
    const QDate d = QDate::fromString(QStringLiteral("20") + code.mid(code.size() - 15, 6), QStringLiteral("yyyyMMdd"));
    return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

void UsOptionWidget::setStock(const StockSearch& stock)
{
    if (stock.code == underlyingCode) return;
    fromOptionCode = false;
    const QString base = underlyingOf(stock.code);
    if (!base.isEmpty()) {
        // An option shows its underlying's chain: opened from that chain, the chain stays and
        // turns to the option's expiry.
        optionExpiry = expiryOf(stock.code);
        fromOptionCode = true;
        if (base == underlyingCode) {
            if (dataReady && rowCount != 0 && !optionExpiry.isEmpty() && expiryCombo->findText(optionExpiry) >= 0)
                expiryCombo->setCurrentText(optionExpiry);
            return;
        }
        underlyingCode = base;
    } else {
        optionExpiry.clear();
        underlyingCode = stock.code;
    }
    firstShowRow = showRowCount = timerRow = 0;
    if (isUsMarket(stock.exchange))
        clearChain();
    else
        closeChain();
}

void UsOptionWidget::requestChain(const QString& expiry)
{
    awaitingChain = true;
    requestedCode = underlyingCode;
    requestedExpiry = expiry;
    emit sigAppData(underlyingCode, expiry);
}

void UsOptionWidget::slotSupport(int support, int option, const QString& code)
{
    if (code != underlyingCode || rowCount != 0) return;
    supportOption = support;
    isOption = option;
    if (fromOptionCode || (option == 0 && support == 1)) {
        loadExpiryDates();
        requestChain(expiryCombo->count() > 0 ? expiryCombo->currentText() : QString());
        emit sigIshide(false);
    } else if (option != 0) {
        return;
    } else {
        clearChain();
        emit sigIshide(true);
        if (isVisible()) hide();
    }
}

void UsOptionWidget::loadExpiryDates()
{
    fillingCombo = true;
    if (expiryCombo->count() > 0) expiryCombo->clear();
    const QList<QString> dates = SystemSingleton::getInstance()->getOptionDate(underlyingCode);
    for (const QString& d : dates) expiryCombo->addItem(d);
    // Counted in days, so a date a few days into the next month is not taken for weeks ahead.
    ReceiveSoptionDate reader;
    reader.maturity_dates = dates;
    const QDate now = today ? today() : QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs()).date();
    QString chosen = dates.contains(optionExpiry) ? optionExpiry : reader.firstMaturityAfter(now, 6);
    if (chosen.isEmpty()) {
        // No date far enough ahead: the first one that is a date at all (texts that are no
        // date are shown but never chosen).
        for (const QString& d : dates)
            if (QDate::fromString(d, QStringLiteral("yyyy/MM/dd")).isValid()) {
                chosen = d;
                break;
            }
    }
    fillingCombo = false;
    if (expiryCombo->count() > 0 && !chosen.isEmpty()) {
        fillingCombo = true;
        expiryCombo->setCurrentText(chosen);
        fillingCombo = false;
    }
}

void UsOptionWidget::onExpiryChanged(const QString& text)
{
    if (fillingCombo || !dataReady || text.isEmpty() || text == currentExpiry) return;
    currentExpiry = text;
    clearChain();
    requestChain(text);
}

void UsOptionWidget::slotOptionAnswer(const QString& code, const QString& expiry, const QList<OptionMarket>& calls,
                                      const QList<OptionMarket>& puts)
{
    // A late answer to a request that was since replaced is dropped.
    if (!awaitingChain || code != requestedCode || expiry != requestedExpiry || code != underlyingCode) return;
    awaitingChain = false;
    buildChain(calls, puts);
}

void UsOptionWidget::slotOptionData(const QList<OptionMarket>& calls, const QList<OptionMarket>& puts)
{
    if (!awaitingChain || requestedCode != underlyingCode) return;
    for (const OptionMarket& o : calls) {
        if (!usable(o)) continue;
        if (!o.us_opt_symbol_info.code.startsWith(requestedCode)) return;
        if (!requestedExpiry.isEmpty() && !o.maturity_date.isEmpty() && o.maturity_date != requestedExpiry) return;
        break;
    }
    awaitingChain = false;
    buildChain(calls, puts);
}

void UsOptionWidget::buildChain(const QList<OptionMarket>& calls, const QList<OptionMarket>& puts)
{
    if (calls.isEmpty()) {
        if (rowCount != 0) {
            clearChain();
            emit sigIshide(true);
            if (isVisible()) hide();
        }
        return;
    }
    dataReady = false;
    if (expiryCombo->count() == 0) loadExpiryDates();

    // Calls and puts are paired by strike, not by position: a side may miss a strike, list
    // its strikes in another order or repeat one. The first record of a strike on a side wins.
    struct Pair {
        const OptionMarket* call = nullptr;
        const OptionMarket* put = nullptr;
    };
    std::map<double, Pair> byStrike;
    for (const OptionMarket& o : calls)
        if (usable(o)) {
            Pair& p = byStrike[o.us_opt_symbol_info.strike];
            if (!p.call) p.call = &o;
        }
    for (const OptionMarket& o : puts)
        if (usable(o)) {
            Pair& p = byStrike[o.us_opt_symbol_info.strike];
            if (!p.put) p.put = &o;
        }

    rowCount = int(byStrike.size());
    layoutPanel(width(), height());
    atmRow = 0;
    QList<QList<paintStruct>> callCells, putCells;
    QList<Market::Quote::InstrumentKey> callKeys, putKeys;
    QList<double> strikes;
    int i = 0;
    for (auto it = byStrike.begin(); it != byStrike.end(); ++it, ++i) {
        const double strike = it->first;
        strikes.append(strike);
        if (it->second.call) {
            callCells.append(callOrderCells(*it->second.call));
            callKeys.append(Utility::convertKey(it->second.call->us_opt_symbol_info.code, kOptionExchange));
            registerOption(*it->second.call);
        } else {
            callCells.append(emptyCells());
            callKeys.append(Market::Quote::InstrumentKey());
        }
        if (it->second.put) {
            putCells.append(mirrored(callOrderCells(*it->second.put)));
            putKeys.append(Utility::convertKey(it->second.put->us_opt_symbol_info.code, kOptionExchange));
            registerOption(*it->second.put);
        } else {
            putCells.append(emptyCells());
            putKeys.append(Market::Quote::InstrumentKey());
        }
        if (atmRow == 0) {
            auto next = std::next(it);
            if (strike <= lastPrice && next != byStrike.end() && lastPrice <= next->first) atmRow = i;
        }
    }
    // A choice made while the first chain was on its way was not applied: show what was asked.
    if (!requestedExpiry.isEmpty() && expiryCombo->currentText() != requestedExpiry &&
        expiryCombo->findText(requestedExpiry) >= 0) {
        fillingCombo = true;
        expiryCombo->setCurrentText(requestedExpiry);
        fillingCombo = false;
    }
    callRows->setOptionList(callCells, callKeys, strikes);
    strikeRows->setStrikeList(strikes);
    putRows->setOptionList(putCells, putKeys, strikes);
    dataReady = true;

    if (isVisible()) scrollToMoney();
    if (shown && checkKind == 5 && rowCount != 0) {
        countShowRows();
        updateShowRows();
    }
    if (!Utility::isEqualnumber(lastPrice, 0)) setLastPrice(lastPrice);
}

void UsOptionWidget::setLastPrice(double price)
{
    lastPrice = price;
    callRows->markInTheMoney(price, true);
    putRows->markInTheMoney(price, false);
}

void UsOptionWidget::clearChain()
{
    if (rowCount == 0) return;
    rowCount = 0;
    emit sigUnsubMarket();
    layoutPanel(width(), height());
    callRows->setOptionList({}, {}, {});
    putRows->setOptionList({}, {}, {});
    strikeRows->setStrikeList({});
    QScrollBar* bar = putArea->verticalScrollBar();
    if (bar->value() != 0) bar->setValue(0);
}

void UsOptionWidget::closeChain()
{
    if (rowCount == 0) return;
    clearChain();
    emit sigIshide(true);
    if (isVisible()) hide();
}

void UsOptionWidget::setCheck(int kind)
{
    checkKind = kind;
    if (kind == 5 && isHidden()) show();
    if (supportOption == 1 && isOption == 0 && shown && checkKind == 5 && rowCount != 0) {
        countShowRows();
        updateShowRows();
    }
}

void UsOptionWidget::countShowRows()
{
    const int n = qMax(0, height() - rowHeight - 2);
    showRowCount = rowHeight > 0 ? n / rowHeight + (n % rowHeight ? 1 : 0) : 0;
    if (firstShowRow + showRowCount > rowCount) showRowCount = qMax(0, rowCount - firstShowRow);
}

void UsOptionWidget::updateShowRows()
{
    if (showRowCount < 0) return;
    std::vector<Market::Quote::InstrumentKey> keys;
    const int end = firstShowRow + showRowCount;
    for (EmOptionWidget* column : {callRows, putRows}) {
        const QList<PaintWidget*>& rows = column->getRows();
        for (int i = firstShowRow; i < end && i < rows.size(); ++i)
            if (rows[i]->key().code[0] != '\0') keys.push_back(rows[i]->key());
    }
    if (!keys.empty()) emit sigSubMarket(keys);
}

void UsOptionWidget::slotScrollTimer()
{
    if (timerRow == firstShowRow) {
        refreshTimer->stop();
        if (rowCount != 0) {
            countShowRows();
            updateShowRows();
        }
    }
    timerRow = firstShowRow;
}

void UsOptionWidget::slotOptionQuote(const QList<RTdata>& quotes)
{
    if (!shown || checkKind != 5) return;
    QList<RTdata> list = quotes;
    const int end = firstShowRow + showRowCount;
    callRows->updateRowQuotes(true, firstShowRow, end, list);
    putRows->updateRowQuotes(false, firstShowRow, end, list);
}
