#include "SarvikQuoteTable.h"

#include "EmbeddedWidget.h"
#include "PaintWidget.h"
#include "QuoteCellRules.h"
#include "RowKeyOrder.h"
#include "SarvikQuoteTableHeader.h"

#include <SarvikBLL/OptionStockCache.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/ExchangeName.h>
#include <SarvikBLL/quotedata/IQuoteDataCenter.h>
#include <SarvikChartLib/RefreshPacer.h>
#include <SarvikCommon/RequestEditOptionStockOrderList.h>
#include <SarvikCommon/RequestEditOptionStockOrderNode.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QV/Base/Common/Log.h>

#include <QAction>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaObject>
#include <QMouseEvent>
#include <mutex>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

using QV::Base::Common::Log;

QString marketWord(int text)
{
    return LTranslater::getTranstext(text);
}

void logTableInfo(const char* function, int line, const std::string& message)
{
    if (Log::isInfoEnabled("")) Log::info("", "SarvikQuoteTable", function, line, message);
}

} // namespace

QString SarvikQuoteTable::rowKey(const QString& code, int exchange)
{
    return QString::fromLatin1(Market::Quote::exchangeToName(static_cast<Market::Quote::Exchange>(exchange))) + code;
}

QString SarvikQuoteTable::rowKey(const Market::Quote::InstrumentKey& key)
{
    return rowKey(QString::fromStdString(key.code), key.exchange);
}

SarvikQuoteTable::SarvikQuoteTable(QWidget* parent, IQuoteDataCenter* quoteCentre, OptionStockCache* watchCache)
    : QWidget(parent), centre(quoteCentre), cache(watchCache)
{
    applyPacer = new RefreshPacer([this] { applyPendingQuote(); }, this);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    rowHeight = ScreensDpi::getInstance().getFontsize() + 28;

    fixedHeader = new SarvikQuoteTableHeader(this);
    fixedHeader->setGeometry(0, 0, 10, rowHeight - 10);
    fixedHeader->setSections({LTranslater::getTranstext(371), LTranslater::getTranstext(372)});
    scrolledHeader = new SarvikQuoteTableHeader(this);
    scrolledHeader->setGeometry(0, 0, 10, rowHeight - 10);
    scrolledHeader->setSections(QuoteCellRules::scrolledTitleTexts(0));

    horizontalBar = new QScrollBar(Qt::Horizontal, this);
    horizontalBar->setObjectName(QStringLiteral("myLineBar"));
    horizontalBar->setFixedHeight(10);
    horizontalBar->setRange(0, 80);
    horizontalBar->setSingleStep(8);
    horizontalBar->setPageStep(20);
    horizontalBar->hide();
    verticalBar = new QScrollBar(Qt::Vertical, this);
    verticalBar->setObjectName(QStringLiteral("myLineBar"));
    verticalBar->setFixedWidth(10);
    verticalBar->setSingleStep(1);
    verticalBar->hide();

    menu = new QMenu(this);
    actTrade = menu->addAction(QIcon(QStringLiteral(":/Images/self/actTrade.png")), LTranslater::getTranstext(170));
    actAdd = menu->addAction(QIcon(QStringLiteral(":/Images/optionAdd.png")), LTranslater::getTranstext(318));
    actRemove = menu->addAction(QIcon(QStringLiteral(":/Images/self/actDelete.png")), LTranslater::getTranstext(317));
    actOpen = menu->addAction(QIcon(QStringLiteral(":/Images/self/actStock.png")), LTranslater::getTranstext(913));
    actTop = menu->addAction(QIcon(QStringLiteral(":/Images/self/actTop.png")), LTranslater::getTranstext(384));
    for (QAction* a : menu->actions()) a->setShortcut(QKeySequence());
    connect(actTrade, &QAction::triggered, this, [this] { onMenuStock(10); });
    connect(actOpen, &QAction::triggered, this, [this] { onMenuStock(3); });
    connect(actAdd, &QAction::triggered, this, [this] { editWatchList(menuCode, menuExchange, true); });
    connect(actRemove, &QAction::triggered, this, [this] { editWatchList(menuCode, menuExchange, false); });
    connect(actTop, &QAction::triggered, this, &SarvikQuoteTable::onMoveToTop);

    strip = new EmbeddedWidget(rowHeight, this);
    settleTimer = new QTimer(this);
    rowNumberWidth = QFontMetrics(font()).horizontalAdvance(QStringLiteral("999999")) + 20;

    if (centre) {
        auto g = gate;
        clearConnection = centre->sigDataRefresh.connect([this, g](int market) {
            std::lock_guard<std::mutex> lock(g->mutex);
            if (g->open) emit sigClearStock(market);
        });
    }
    connect(this, &SarvikQuoteTable::sigClearStock, this, &SarvikQuoteTable::clearCacheData, Qt::QueuedConnection);
    connect(this, &SarvikQuoteTable::sigPaintinfo, strip, &EmbeddedWidget::applyPaintInfo);
    connect(fixedHeader, &SarvikQuoteTableHeader::sectionSizeChanged, this, [this] {
        fixedHeader->setGeometry(rowNumberWidth, 0, fixedHeader->getTotalWidth(), rowHeight - 10);
        scrolledHeader->move(fixedHeader->geometry().right() + 1, 0);
        onSectionResized();
    });
    connect(scrolledHeader, &SarvikQuoteTableHeader::sectionSizeChanged, this, &SarvikQuoteTable::onSectionResized);
    connect(fixedHeader, &SarvikQuoteTableHeader::sectionSorted, this,
            [this](int s, Qt::SortOrder o) { onSorted(true, s, o); });
    connect(scrolledHeader, &SarvikQuoteTableHeader::sectionSorted, this,
            [this](int s, Qt::SortOrder o) { onSorted(false, s, o); });
    connect(horizontalBar, &QScrollBar::valueChanged, this, &SarvikQuoteTable::updateHorizontalOffset);
    connect(verticalBar, &QScrollBar::valueChanged, this, &SarvikQuoteTable::onVerticalScroll);
    connect(strip, &EmbeddedWidget::sigMouclick, this, &SarvikQuoteTable::sigMouclick);
    connect(strip, &EmbeddedWidget::SigStockChange, this, &SarvikQuoteTable::sigStockSearch);
    connect(strip, &EmbeddedWidget::SigRightPress, this, &SarvikQuoteTable::showContextMenu);
    connect(strip, &EmbeddedWidget::sigMouseMove, this, &SarvikQuoteTable::onDragScroll);
    connect(strip, &EmbeddedWidget::sigPoschange, this, &SarvikQuoteTable::onDrop);
    connect(settleTimer, &QTimer::timeout, this, &SarvikQuoteTable::onSettleTick);
    if (cache) connect(this, &SarvikQuoteTable::sigSelfmove, cache, &OptionStockCache::slotDragStock);
}

SarvikQuoteTable::~SarvikQuoteTable()
{
    closePushes();
    clearConnection.disconnect();
}

void SarvikQuoteTable::closePushes()
{
    // Waits for a push or clear notice in progress: after this no other thread reaches us.
    std::lock_guard<std::mutex> lock(gate->mutex);
    gate->open = false;
}

QList<QString> SarvikQuoteTable::keyList() const
{
    std::unique_lock<std::recursive_mutex> lock(dataMutex);
    return rowKeys;
}

SarvikQuoteTableDataPtr SarvikQuoteTable::recordOf(const QString& key) const
{
    std::unique_lock<std::recursive_mutex> lock(dataMutex);
    return records.value(key);
}

StockSearch SarvikQuoteTable::firstStock() const
{
    return strip->firstStock();
}

// --- Markets and column sets ----------------------------------------------------------------

bool SarvikQuoteTable::blockAcceptsExchange(const QString& name, int exchange) const
{
    if (name.contains(marketWord(160))) return exchange == 7;
    if (name.contains(marketWord(162))) return exchange >= 9 && exchange <= 12;
    if (name.contains(marketWord(367))) return exchange == 5 || exchange == 6;
    // A path that names none of the markets (block files name them their own way): the
    // record's instrument must still be one of the block's, which applyRecords checks.
    return true;
}

bool SarvikQuoteTable::filterAccepts(int exchange) const
{
    switch (watchFilter) {
    case 6: return exchange == 5 || exchange == 6;
    case 7: return exchange == 7;
    case 9: return exchange >= 9 && exchange <= 12;
    }
    return true;
}

void SarvikQuoteTable::chooseColumnSet(const QString& newName)
{
    const QString a = marketWord(367), hk = marketWord(160), us = marketWord(162);
    if (blockName.isEmpty()) {
        setColumnSet(newName.contains(a) ? 0 : newName.contains(hk) ? 1 : 2);
        return;
    }
    if (blockName.contains(a)) {
        if (newName.contains(a)) return;
        setColumnSet(newName.contains(hk) ? 1 : 2);
    } else if (blockName.contains(hk)) {
        if (newName.contains(hk)) return;
        setColumnSet(newName.contains(a) ? 0 : 2);
    } else if (blockName.contains(us)) {
        if (newName.contains(us)) return;
        setColumnSet(newName.contains(a) ? 0 : 1);
    }
}

void SarvikQuoteTable::setColumnSet(int set)
{
    columnSet = set;
    scrolledHeader->setSections(QuoteCellRules::scrolledTitleTexts(set));
    scrolledHeader->update();
}

QList<int> SarvikQuoteTable::columnWidths() const
{
    QList<int> widths;
    widths.reserve(1 + fixedHeader->sectionCount() + scrolledHeader->sectionCount());
    widths.append(rowNumberWidth);
    for (int i = 0; i < fixedHeader->sectionCount(); ++i) widths.append(fixedHeader->sectionWidth(i));
    for (int i = 0; i < scrolledHeader->sectionCount(); ++i) widths.append(scrolledHeader->sectionWidth(i));
    return widths;
}

bool SarvikQuoteTable::delayedQuote(const SarvikQuoteTableData& record) const
{
    if (centre && centre->checkAnPanData(record.code, record.exchange)) return false;
    return !SystemSingleton::getInstance()->getStockPower(record.exchange, false);
}

PaintCells SarvikQuoteTable::buildRowCells(const SarvikQuoteTableData& record, const SarvikQuoteTableData* stored,
                                           int rowNumber)
{
    QuoteCellRules::Row row;
    row.record = &record;
    row.stored = stored;
    row.rowNumber = rowNumber;
    row.delayed = delayedQuote(record);
    return QuoteCellRules::build(row, columnSet, columnWidths());
}

PaintCells SarvikQuoteTable::buildPlainCells(const SarvikQuoteTableData* record, int rowNumber, bool noData)
{
    QuoteCellRules::Row row;
    row.record = record;
    row.rowNumber = rowNumber;
    row.noData = noData;
    row.delayed = record && delayedQuote(*record);
    return QuoteCellRules::build(row, columnSet, columnWidths());
}

// --- Views ----------------------------------------------------------------------------------

void SarvikQuoteTable::slotBlockChanged(QString name, BlockItemPtr block, bool onlyIfNew)
{
    watchMode = false;
    if (sortHeader == 0) fixedHeader->clearSort(false);
    if (sortHeader == 1) scrolledHeader->clearSort(false);
    {
        std::unique_lock<std::recursive_mutex> lock(dataMutex);
        sortColumn = -1;
        sortHeader = -1;
    }
    if (onlyIfNew && name == blockName) {
        syncRequestTag();
        return;
    }
    chooseColumnSet(name);
    strip->setDragMode(false);
    // The highlight is a row number: carried into another block it would mark a stock nobody
    // chose there.
    strip->clearSelection();
    busy = true;
    {
        std::unique_lock<std::recursive_mutex> lock(dataMutex);
        blockName = name;
        rowKeys.clear();
        records.clear();
        if (block) {
            if (!block->m_Contracts.empty())
                blockWebExchange = Utility::exchangeIntToWebExchange(block->m_Contracts.front().exchange);
            for (const Market::Quote::InstrumentKey& key : block->m_Contracts) {
                const QString code = QString::fromStdString(key.code);
                const QString k = rowKey(code, key.exchange);
                // A block file that lists an instrument twice still shows it once.
                if (records.contains(k)) continue;
                SarvikQuoteTableDataPtr record(new SarvikQuoteTableData);
                record->exchange = key.exchange;
                record->code = code;
                Market::QuoteDef::QuoteInstrumentInfo info;
                if (centre && centre->getInstrumentInfo(code, key.exchange, info)) {
                    record->name = QString::fromStdString(info.name());
                    record->preClose = info.preClose();
                }
                rowKeys.append(k);
                records.insert(k, record);
            }
        }
    }
    StockSearch firstChosen;
    if (block && firstSelection) {
        firstSelection = false;
        // A stock chosen before that this block does not list (an index opened on another page,
        // a code the block dropped) would put the order book on a stock no row stands for: the
        // block's first row is chosen instead, as on a first start.
        bool choiceListed = false;
        if (firstChoice.kind != StockSearch::KindNone) {
            std::unique_lock<std::recursive_mutex> lock(dataMutex);
            choiceListed = records.contains(rowKey(firstChoice.code, firstChoice.exchange));
        }
        if (choiceListed) {
            firstChosen = firstChoice;
        } else if (!rowKeys.isEmpty()) {
            const auto& first = block->m_Contracts.front();
            firstChosen = StockSearchCache::getInstance()->quickGet(QString::fromStdString(first.code), first.exchange);
        }
        if (firstChosen.kind != StockSearch::KindNone) {
            announcingFirst = true;
            emit sigMouclick(firstChosen);
            announcingFirst = false;
        }
    }
    {
        const QSignalBlocker blocker(verticalBar);
        verticalBar->setValue(0);
    }
    layoutChildren(width(), height());
    // A stock chosen before is highlighted where the block lists it.
    if (firstChoice.kind != StockSearch::KindNone && firstChosen.kind != StockSearch::KindNone) {
        std::unique_lock<std::recursive_mutex> lock(dataMutex);
        followSelectedRow(rowKey(firstChosen.code, firstChosen.exchange));
    }
    busy = false;
    repaintRows(true);
    requestMarketRows();
}

void SarvikQuoteTable::showWatchList(int filter)
{
    busy = true;
    blockName.clear();
    watchMode = true;
    strip->setDragMode(true);
    strip->clearSelection();
    watchFilter = filter;
    setColumnSet(3);
    QList<StockSearch> list;
    if (cache) cache->getOptionStockByExchange(list, static_cast<Market::Quote::Exchange>(filter));
    {
        std::unique_lock<std::recursive_mutex> lock(dataMutex);
        rowKeys.clear();
        records.clear();
        for (const StockSearch& s : list) {
            const QString k = rowKey(s.code, s.exchange);
            if (records.contains(k)) continue;
            SarvikQuoteTableDataPtr record(new SarvikQuoteTableData);
            record->exchange = s.exchange;
            record->code = s.code;
            record->name = s.name;
            record->preClose = s.preClose;
            rowKeys.append(k);
            records.insert(k, record);
        }
    }
    {
        const QSignalBlocker blocker(verticalBar);
        verticalBar->setValue(0);
    }
    layoutChildren(width(), height());
    busy = false;
    repaintRows(true);
    requestWatchRows();
    updateHorizontalOffset();
}

// --- Layout ---------------------------------------------------------------------------------

void SarvikQuoteTable::layoutChildren(int w, int h)
{
    updateScrollBars(w, h);
    updateVisibleRows(h);
    placeChildren(w, h);
    syncRequestTag();
}

void SarvikQuoteTable::updateScrollBars(int w, int h)
{
    totalWidth = rowNumberWidth + fixedHeader->getTotalWidth() + scrolledHeader->getTotalWidth();
    totalHeight = (rowKeys.size() + 1) * rowHeight + 1;
    hBarShown = w < totalWidth || (w - 10 < totalWidth && h < totalHeight);
    vBarShown = h < totalHeight || (h - 11 < totalHeight && w < totalWidth);
    if (!hBarShown) {
        const QSignalBlocker blocker(horizontalBar);
        horizontalBar->setValue(0);
    }
    if (!vBarShown) {
        const QSignalBlocker blocker(verticalBar);
        verticalBar->setValue(0);
    }
    const int hMax = std::max(1, horizontalBar->maximum());
    horizontalOffset = hBarShown ? -(horizontalBar->value() * (totalWidth + (vBarShown ? 10 : 0) - w) / hMax) : 0;
    scrolledHeader->setOffset(horizontalOffset);
    strip->setOffset(horizontalOffset);
}

void SarvikQuoteTable::updateVisibleRows(int h)
{
    const int keys = rowKeys.size();
    if (vBarShown) {
        const int vMax = verticalBar->maximum();
        const long long span = totalHeight + rowHeight - (hBarShown ? 0 : 10) - h + 10;
        const long long d = vMax > 0 ? static_cast<long long>(verticalBar->value()) * span / vMax : 0;
        firstVisible = std::max(0, static_cast<int>(d / rowHeight));
        lastVisible = std::min<long long>(keys, (h + d) / rowHeight);
    } else {
        firstVisible = 0;
        lastVisible = keys;
    }
    const int n = lastVisible - firstVisible;
    if (n < 0) return;
    if (keys == 0) {
        strip->removeRowsFrom(0);
    } else if (strip->rowCount() < n) {
        strip->ensureRowCount(n);
    } else if (strip->rowCount() > n) {
        strip->removeRowsFrom(std::max(n, 1));
    }
}

void SarvikQuoteTable::placeChildren(int w, int h)
{
    const int fixedWidth = fixedHeader->getTotalWidth();
    fixedHeader->setGeometry(rowNumberWidth, 0, fixedWidth, rowHeight - 10);
    scrolledHeader->setGeometry(rowNumberWidth + fixedWidth, 0,
                                std::max(0, w - (vBarShown ? 10 : 0) - rowNumberWidth - fixedWidth), rowHeight - 10);
    horizontalBar->setVisible(hBarShown);
    horizontalBar->setGeometry(0, h - 10, std::max(0, w - (vBarShown ? 10 : 0)), 10);
    verticalBar->setVisible(vBarShown);
    verticalBar->setGeometry(w - 10, 0, 10, std::max(0, h - (hBarShown ? 10 : 0)));
    strip->setGeometry(0, rowHeight - 10, rowNumberWidth + fixedWidth + scrolledHeader->width(),
                       std::max(0, h + (hBarShown ? 0 : 10) - rowHeight));
    if (vBarShown) {
        const QSignalBlocker blocker(verticalBar);
        verticalBar->setRange(0, std::max(1, records.size() - strip->rowCount()));
    }
}

void SarvikQuoteTable::onSectionResized()
{
    totalWidth = rowNumberWidth + fixedHeader->getTotalWidth() + scrolledHeader->getTotalWidth();
    const int w = width(), h = height();
    const bool narrow = w - (vBarShown ? 10 : 0) < totalWidth;
    if (narrow && !hBarShown) {
        hBarShown = true;
        placeChildren(w, h);
    } else if (!narrow && hBarShown) {
        hBarShown = false;
        horizontalBar->setValue(0);
        placeChildren(w, h);
    }
    QList<int> widths = columnWidths();
    widths.removeFirst();
    strip->setColumnWidths(widths);
}

void SarvikQuoteTable::updateHorizontalOffset()
{
    const int hMax = std::max(1, horizontalBar->maximum());
    horizontalOffset = hBarShown ? -(horizontalBar->value() * (totalWidth + (vBarShown ? 10 : 0) - width()) / hMax) : 0;
    scrolledHeader->setOffset(horizontalOffset);
    strip->setOffset(horizontalOffset);
}

void SarvikQuoteTable::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int oldHeight = event->oldSize().height();
    const int newHeight = event->size().height();
    if (newHeight > oldHeight) grew = true;
    layoutChildren(width(), height());
    if (grew) {
        grew = false;
        repaintRows(false);
    }
    if (newHeight == oldHeight) return;
    if (vBarShown) {
        const QSignalBlocker blocker(verticalBar);
        verticalBar->setRange(0, std::max(1, records.size() - strip->rowCount()));
    }
    if (watchMode)
        requestWatchRows();
    else
        requestMarketRows();
}

// --- Scrolling and keys ---------------------------------------------------------------------

void SarvikQuoteTable::onVerticalScroll(int value)
{
    {
        std::unique_lock<std::recursive_mutex> lock(dataMutex);
        updateVisibleRows(height());
    }
    syncRequestTag();
    repaintRows(false);
    if (dragging) return;
    lastScrollValue = value;
    if (!settleTimer->isActive()) settleTimer->start(settleInterval);
}

void SarvikQuoteTable::onSettleTick()
{
    if (tickScrollValue == lastScrollValue) {
        settleTimer->stop();
        if (watchMode) {
            requestWatchRows();
        } else if (sortColumn < 2) {
            requestMarketRows();
        } else if (lastVisible >= fetchEnd || firstVisible < fetchFirst) {
            computeFetchWindow();
            requestServerSort();
        }
    }
    tickScrollValue = lastScrollValue;
}

void SarvikQuoteTable::wheelEvent(QWheelEvent* event)
{
    if (vBarShown) {
        const double notches = event->angleDelta().y() / 120.0;
        const int steps = static_cast<int>(std::floor(notches + 0.5));
        verticalBar->setValue(verticalBar->value() - steps * verticalBar->singleStep());
    }
    event->accept();
}

void SarvikQuoteTable::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
        if (watchMode && watchFilter == 0 && strip->currentRow() != -1) {
            QString code;
            int exchange = -1;
            strip->currentCode(code, exchange);
            if (exchange != -1) editWatchList(code, exchange, false);
        }
        break;
    case Qt::Key_Left:
        if (hBarShown) horizontalBar->setValue(horizontalBar->value() - horizontalBar->singleStep());
        break;
    case Qt::Key_Right:
        if (hBarShown) horizontalBar->setValue(horizontalBar->value() + horizontalBar->singleStep());
        break;
    case Qt::Key_Up:
        if (strip->currentRow() == 0 && verticalBar->value() > verticalBar->minimum()) {
            verticalBar->setValue(verticalBar->value() - verticalBar->singleStep());
            strip->setCurrentRow(strip->currentRow() + 1);
        }
        strip->selectPrevious();
        break;
    case Qt::Key_Down:
        if (strip->currentRow() >= 0 && strip->currentRow() + 1 >= strip->rowCount() &&
            verticalBar->value() < verticalBar->maximum()) {
            verticalBar->setValue(verticalBar->value() + verticalBar->singleStep());
            strip->setCurrentRow(strip->currentRow() - 1);
        }
        strip->selectNext();
        break;
    case Qt::Key_PageUp: pageRows(-1); break;
    case Qt::Key_PageDown: pageRows(1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Opens the keyboard's current stock as a double click on its row does.
        StockSearch s = strip->currentStock();
        if (s.kind != StockSearch::KindNone) {
            s.target = 3;
            emit sigStockSearch(s);
        }
        break;
    }
    default: break;
    }
    QWidget::keyPressEvent(event);
}

void SarvikQuoteTable::pageRows(int direction)
{
    const int rowsOnView = strip->rowCount();
    if (rowsOnView <= 0) return;
    const int firstBefore = firstVisible;
    // One row of the old page stays in view. The scroll asks for the new rows once settled,
    // as a drag of the bar does, so a list the server pages fills them in.
    if (vBarShown) verticalBar->setValue(verticalBar->value() + direction * std::max(1, rowsOnView - 1));
    // The keyboard's row keeps its place on the screen and takes the stock now there; where
    // the list cannot move further it goes to the first or last row.
    const int last = std::min(rowsOnView, lastVisible - firstVisible) - 1;
    int row = strip->currentRow();
    if (firstVisible == firstBefore) row = direction > 0 ? last : 0;
    else if (row < 0) row = 0;
    strip->selectRow(std::min(row, last));
}

void SarvikQuoteTable::keyReleaseEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) &&
        !event->isAutoRepeat()) {
        const StockSearch s = strip->currentStock();
        if (s.kind != StockSearch::KindNone) emit sigMouclick(s);
    }
    QWidget::keyReleaseEvent(event);
}

void SarvikQuoteTable::mousePressEvent(QMouseEvent* event)
{
    if (event->pos().x() < rowNumberWidth && event->pos().y() < rowHeight && sortColumn >= 0) {
        if (sortHeader == 0) fixedHeader->clearSort(true);
        else if (sortHeader == 1) scrolledHeader->clearSort(true);
    }
    QWidget::mousePressEvent(event);
}

void SarvikQuoteTable::onDragScroll(int n)
{
    dragging = true;
    if (centre) centre->unGetBlockOption();
    const int target = verticalBar->value() + n * verticalBar->singleStep();
    if (target != verticalBar->value() && target != verticalBar->maximum()) verticalBar->setValue(target);
}

void SarvikQuoteTable::onDrop(int offset, int exchange, QString code)
{
    // Nothing was picked up yet: there is no row to move.
    if (exchange == -1 || code.isEmpty()) {
        dragging = false;
        return;
    }
    if (centre) centre->unGetBlockOption();
    const int p = firstVisible + offset + (offset <= 0 ? 1 : 0);
    SarvikQuoteTableDataPtr target;
    {
        std::unique_lock<std::recursive_mutex> lock(dataMutex);
        if (p >= 0 && p < rowKeys.size()) target = records.value(rowKeys[p]);
    }
    if (!target || (target->code == code && target->exchange == exchange)) {
        dragging = false;
        requestWatchRows();
        return;
    }
    emit sigSelfmove(code, exchange, target->code, target->exchange, 0);
}

// --- Sorting and requests -------------------------------------------------------------------

void SarvikQuoteTable::onSorted(bool fromFixed, int section, Qt::SortOrder order)
{
    if (rowKeys.isEmpty()) return;
    {
        std::unique_lock<std::recursive_mutex> lock(dataMutex);
        if (fromFixed) {
            if (sortHeader == 1) scrolledHeader->clearSort(false);
            sortHeader = section == -1 ? -1 : 0;
            sortColumn = section;
        } else {
            if (sortHeader == 0) fixedHeader->clearSort(false);
            sortHeader = section == -1 ? -1 : 1;
            sortColumn = section == -1 ? -1 : section + 2;
        }
        sortOrder = order;
    }
    if (watchMode)
        requestWatchRows();
    else
        requestAfterSort();
}

void SarvikQuoteTable::requestAfterSort()
{
    if (sortColumn <= 1) {
        requestMarketRows();
    } else {
        computeFetchWindow();
        requestServerSort();
    }
}

void SarvikQuoteTable::syncRequestTag()
{
    std::lock_guard<std::mutex> lock(pushMutex);
    requestTag.block = blockName;
    requestTag.column = sortColumn;
    requestTag.order = sortOrder;
    requestTag.firstRow = firstVisible;
}

void SarvikQuoteTable::requestMarketRows()
{
    if (busy && rowKeys.isEmpty()) return;
    syncRequestTag();
    std::vector<Market::Quote::InstrumentKey> none;
    emit sigMarketReq(blockName, sortColumn, sortOrder, firstVisible, lastVisible - firstVisible, none);
}

void SarvikQuoteTable::requestWatchRows()
{
    if (busy && rowKeys.isEmpty()) return;
    syncRequestTag();
    emit sigSelfReq(sortColumn, firstVisible, lastVisible - firstVisible,
                    static_cast<Market::Quote::Exchange>(watchFilter), sortOrder);
}

void SarvikQuoteTable::computeFetchWindow()
{
    const int span = lastVisible - firstVisible;
    fetchFirst = std::max(0, firstVisible - span);
    fetchEnd = firstVisible == 0 ? lastVisible + 2 * span : std::min<int>(rowKeys.size(), lastVisible + span);
}

void SarvikQuoteTable::requestServerSort()
{
    QString block = blockName;
    block.remove(QLatin1Char('|'));
    const QString order = sortOrder == Qt::AscendingOrder ? QStringLiteral("1")
                          : sortOrder == Qt::DescendingOrder ? QStringLiteral("0")
                                                             : QStringLiteral("-1");
    QVector<QString> request{blockWebExchange, block, Utility::GetSortName(sortColumn), order,
                             QString::number(fetchFirst), QString::number(fetchEnd - fetchFirst)};
    // Bounded: a channel that stopped answering must not let the list grow for ever.
    if (sortsAsked.size() >= 256) sortsAsked.removeFirst();
    sortsAsked.append({blockName, sortColumn, sortOrder, fetchFirst, fetchEnd});
    syncRequestTag();
    emit SigNewSort(request);
}

void SarvikQuoteTable::SlotReturnSort(ResponseListDataTemplate<ReceiveStockSort> reply)
{
    if (sortsAsked.isEmpty()) return;
    const SortTag asked = sortsAsked.takeFirst();
    // A late answer of another block, sort or window would put keys in the wrong places.
    if (watchMode || asked.block != blockName || asked.column != sortColumn || asked.order != sortOrder ||
        asked.first != fetchFirst || asked.end != fetchEnd)
        return;
    if (reply.isEmpty()) {
        if (sortHeader == 0) fixedHeader->clearSort(true);
        else if (sortHeader == 1) scrolledHeader->clearSort(true);
        return;
    }
    std::vector<Market::Quote::InstrumentKey> keys;
    {
        std::unique_lock<std::recursive_mutex> lock(dataMutex);
        QList<QString> answer;
        const int room = std::max(0, rowKeys.size() - fetchFirst);
        answer.reserve(std::min(room, reply.size()));
        keys.reserve(std::min(room, reply.size()));
        for (const ReceiveStockSort& item : reply) {
            if (answer.size() >= room) break;
            const int exchange = Utility::webExChangeToInt(item.exchange);
            keys.push_back(Utility::convertKey(item.code, exchange));
            answer.append(rowKey(item.code, exchange));
        }
        const QString selected = selectedRowKey();
        RowKeyOrder::place(rowKeys, fetchFirst, answer);
        followSelectedRow(selected);
    }
    repaintRows(false);
    syncRequestTag();
    emit sigMarketReq(blockName, sortColumn, sortOrder, firstVisible, lastVisible - firstVisible, keys);
}

void SarvikQuoteTable::slotMarketsort(std::vector<Market::Quote::InstrumentKey> keys)
{
    // Only the channel's own orders of a block (natural, code or name) place rows.
    if (watchMode || sortColumn >= 2) return;
    {
        std::unique_lock<std::recursive_mutex> lock(dataMutex);
        QList<QString> answer;
        answer.reserve(int(keys.size()));
        for (const auto& k : keys) answer.append(rowKey(k));
        const QString selected = selectedRowKey();
        RowKeyOrder::place(rowKeys, firstVisible, answer);
        followSelectedRow(selected);
    }
    repaintRows(false);
}

void SarvikQuoteTable::slotSelfsort(std::vector<Market::Quote::InstrumentKey> keys)
{
    if (!watchMode) return;
    {
        std::unique_lock<std::recursive_mutex> lock(dataMutex);
        QList<QString> answer;
        answer.reserve(int(keys.size()));
        for (const auto& k : keys) answer.append(rowKey(k));
        const QString selected = selectedRowKey();
        RowKeyOrder::place(rowKeys, 0, answer);
        followSelectedRow(selected);
    }
    repaintRows(false);
}

QString SarvikQuoteTable::selectedRowKey() const
{
    const int n = PaintWidget::selectionOf(strip->isDragMode());
    return n >= 1 && n <= rowKeys.size() ? rowKeys[n - 1] : QString();
}

void SarvikQuoteTable::followSelectedRow(const QString& key)
{
    // The highlight is a row number: after a reorder it is moved to where its stock now stands,
    // and so is the keyboard's current row, which Enter, Delete and the arrows act on.
    if (key.isEmpty()) return;
    const int p = rowKeys.indexOf(key);
    int& selection = PaintWidget::selectionOf(strip->isDragMode());
    if (p < 0) {
        selection = -1;
        strip->setCurrentRow(-1);
        return;
    }
    selection = p + 1;
    const int visible = p - firstVisible;
    strip->setCurrentRow(visible >= 0 && visible < strip->rowCount() ? visible : -1);
}

// --- Records --------------------------------------------------------------------------------

void SarvikQuoteTable::slotUpdateSortedQuote(QString block, int column, Qt::SortOrder order, int firstRow,
                                             QList<SarvikQuoteTableDataPtr> list)
{
    const bool onGui = QThread::currentThread() == thread();
    {
        std::lock_guard<std::mutex> open(gate->mutex);
        if (!gate->open) return;
        {
            std::lock_guard<std::mutex> lock(pushMutex);
            if (block != requestTag.block || column != requestTag.column || order != requestTag.order ||
                firstRow != requestTag.firstRow)
                return;
            pendingList.swap(list);
            pendingFirstRow = firstRow;
            pendingSet = true;
        }
        if (!onGui && !applyQueued.exchange(true)) {
            ++appliesQueued;
            QMetaObject::invokeMethod(this, [this] { applyPacer->request(); }, Qt::QueuedConnection);
        }
    }
    // The replaced list is released here, outside every lock.
    list.clear();
    if (onGui) applyPendingQuote();
}

void SarvikQuoteTable::slotUpdateSortedOptionQuote(int firstRow, int column, Qt::SortOrder order,
                                                   QList<SarvikQuoteTableDataPtr> list)
{
    slotUpdateSortedQuote(blockName, column, order, firstRow, list);
}

void SarvikQuoteTable::applyPendingQuote()
{
    QList<SarvikQuoteTableDataPtr> list;
    int firstRow = 0;
    {
        std::lock_guard<std::mutex> lock(pushMutex);
        applyQueued = false;
        if (!pendingSet) return;
        list.swap(pendingList);
        firstRow = pendingFirstRow;
        pendingSet = false;
    }
    if (firstRow != firstVisible) return;
    applyRecords(list, firstRow);
}

void SarvikQuoteTable::applyRecords(const QList<SarvikQuoteTableDataPtr>& list, int firstRow)
{
    PaintRowMap map;
    {
        std::unique_lock<std::recursive_mutex> lock(dataMutex);
        const int rows = strip->rowCount();
        const int end = std::min<int>(rowKeys.size(), firstRow + rows);
        for (const SarvikQuoteTableDataPtr& record : list) {
            if (!record) continue;
            if (!watchMode && !blockAcceptsExchange(blockName, record->exchange)) continue;
            const QString key = rowKey(record->code, record->exchange);
            auto it = records.find(key);
            // A record of an instrument the list does not hold is not ours to keep.
            if (it == records.end()) continue;
            const SarvikQuoteTableDataPtr stored = it.value();
            if (stored && stored->quoteTime == record->quoteTime && stored->quoteTime != 0) continue;
            int p = -1;
            for (int i = std::max(0, firstRow); i < end; ++i)
                if (rowKeys[i] == key) {
                    p = i;
                    break;
                }
            if (p >= 0 && stored) map.insert(p - firstRow, qMakePair(record->exchange, buildRowCells(*record, stored.data(), p + 1)));
            it.value() = record;
        }
    }
    if (!map.isEmpty()) emit sigPaintinfo(map);
}

void SarvikQuoteTable::repaintRows(bool noData)
{
    if (rowKeys.isEmpty()) return;
    PaintRowMap map;
    {
        std::unique_lock<std::recursive_mutex> lock(dataMutex);
        for (int r = 0; r < strip->rowCount(); ++r) {
            const int p = firstVisible + r;
            if (p >= rowKeys.size()) break;
            auto it = records.find(rowKeys[p]);
            if (it == records.end()) it = records.insert(rowKeys[p], SarvikQuoteTableDataPtr());
            const SarvikQuoteTableData* record = it.value().data();
            map.insert(r, qMakePair(record ? record->exchange : 0, buildPlainCells(record, p + 1, noData)));
        }
    }
    emit sigPaintinfo(map);
}

// --- Watch list -----------------------------------------------------------------------------

void SarvikQuoteTable::slotChaOptionStock(int kind, QVector<StockSearch> stocks)
{
    if (!watchMode) return;
    bool counts = false;
    if (kind == -1) {
        busy = true;
        {
            std::unique_lock<std::recursive_mutex> lock(dataMutex);
            for (const StockSearch& s : stocks) {
                if (!filterAccepts(s.exchange)) continue;
                counts = true;
                const QString k = rowKey(s.code, s.exchange);
                rowKeys.removeOne(k);
                records.remove(k);
            }
        }
        if (counts) layoutChildren(width(), height());
    } else if (kind == 1) {
        busy = true;
        {
            std::unique_lock<std::recursive_mutex> lock(dataMutex);
            for (const StockSearch& s : stocks) {
                if (!filterAccepts(s.exchange)) continue;
                const QString k = rowKey(s.code, s.exchange);
                if (rowKeys.contains(k)) continue;
                rowKeys.prepend(k);
                SarvikQuoteTableDataPtr record(new SarvikQuoteTableData);
                record->exchange = s.exchange;
                record->code = s.code;
                record->name = s.name;
                record->preClose = s.preClose;
                records.insert(k, record);
                counts = true;
            }
        }
        if (counts) layoutChildren(width(), height());
    } else if (kind == 0) {
        if (sortColumn != -1 && sortColumn != -2) return;
        busy = true;
        {
            std::unique_lock<std::recursive_mutex> lock(dataMutex);
            for (const StockSearch& s : stocks) {
                if (!filterAccepts(s.exchange)) continue;
                counts = true;
                const QString k = rowKey(s.code, s.exchange);
                const int at = rowKeys.indexOf(k);
                if (at > 0) rowKeys.move(at, 0);
            }
        }
        dragging = false;
    } else {
        return;
    }
    busy = false;
    if (counts) {
        repaintRows(false);
        requestWatchRows();
    }
}

void SarvikQuoteTable::slotAddself(QString code, int exchange)
{
    const QString k = rowKey(code, exchange);
    {
        std::unique_lock<std::recursive_mutex> lock(dataMutex);
        auto it = records.find(k);
        if (it == records.end()) return;
        if (it.value()) it.value()->inWatchList = true;
    }
    strip->markName(code, exchange, true);
}

void SarvikQuoteTable::slotDelself(QString code, int exchange)
{
    const QString k = rowKey(code, exchange);
    {
        std::unique_lock<std::recursive_mutex> lock(dataMutex);
        auto it = records.find(k);
        if (it == records.end()) return;
        if (it.value()) it.value()->inWatchList = false;
    }
    strip->markName(code, exchange, false);
}

void SarvikQuoteTable::editWatchList(const QString& code, int exchange, bool add)
{
    if (!cache || code.isEmpty()) return;
    const QString key = (add ? QStringLiteral("+") : QStringLiteral("-")) + rowKey(code, exchange);
    {
        std::lock_guard<std::mutex> lock(edits->mutex);
        if (edits->running.contains(key)) return;
        edits->running.insert(key);
    }
    auto state = edits;
    OptionStockCache* target = cache;
    // The web request blocks: it runs on the cache's thread, never on the GUI thread.
    QMetaObject::invokeMethod(
        target,
        [state, target, key, code, exchange, add] {
            const bool ok = add ? target->addOptionStock(code, exchange) : target->removeOptionStock(code, exchange);
            if (!ok)
                logTableInfo(__PRETTY_FUNCTION__, __LINE__,
                             Log::format("watch list %s failed for %s", add ? "add" : "remove", qPrintable(key.mid(1))));
            std::lock_guard<std::mutex> lock(state->mutex);
            state->running.remove(key);
        },
        Qt::QueuedConnection);
}

void SarvikQuoteTable::showContextMenu(QString code, int exchange, QPoint globalPos, int rowNumber)
{
    actTrade->setVisible(true);
    if (watchMode) {
        actAdd->setVisible(false);
        actRemove->setVisible(true);
        actOpen->setVisible(true);
        actTop->setVisible(rowNumber != 1);
    } else {
        const bool exists = cache && cache->isOptionStockExist(code, exchange);
        actAdd->setVisible(!exists);
        actRemove->setVisible(exists);
        actOpen->setVisible(true);
        actTop->setVisible(false);
    }
    menuExchange = exchange;
    menuCode = code;
    menu->move(globalPos);
    menu->show();
}

void SarvikQuoteTable::onMenuStock(int target)
{
    StockSearch s = StockSearchCache::getInstance()->quickGet(menuCode, menuExchange);
    if (s.kind == StockSearch::KindNone) return;
    s.target = target;
    emit sigStockSearch(s);
}

void SarvikQuoteTable::onMoveToTop()
{
    if (sortColumn != -1 && sortColumn != -2) return;
    RequestEditOptionStockOrderList order;
    auto node = [](const QString& code, int exchange) {
        RequestEditOptionStockOrderNode n;
        n.code = code;
        n.exchange = Utility::exchangeIntToWebExchange(exchange);
        return n;
    };
    if (menuExchange != 0) {
        order.stock_info.append(node(menuCode, menuExchange));
        QList<StockSearch> all;
        if (cache) cache->getOptionStockByExchange(all, static_cast<Market::Quote::Exchange>(0));
        const QString menuKey = rowKey(menuCode, menuExchange);
        for (const StockSearch& s : all)
            if (rowKey(s.code, s.exchange) != menuKey) order.stock_info.append(node(s.code, s.exchange));
    } else {
        std::unique_lock<std::recursive_mutex> lock(dataMutex);
        const QString menuKey = rowKey(menuCode, menuExchange);
        const int at = rowKeys.indexOf(menuKey);
        if (at > 0) rowKeys.move(at, 0);
        for (const QString& k : rowKeys) {
            const SarvikQuoteTableDataPtr r = records.value(k);
            if (r) order.stock_info.append(node(r->code, r->exchange));
        }
    }
    emit sigUpdateOrder(order);
}

// --- Clear notice, fonts, painting ----------------------------------------------------------

void SarvikQuoteTable::clearCacheData(int market)
{
    logTableInfo("SarvikQuoteTable", 847, Log::format("SarvikQuoteTable::clearCacheData = %d", market));
    auto inGroup = [market](int exchange) {
        switch (market) {
        case 5: return exchange == 5 || exchange == 6;
        case 6: return exchange == 7;
        case 7: return exchange >= 9 && exchange <= 12;
        }
        return false;
    };
    if (watchMode && watchFilter == 0) {
        if (market != 5 && market != 6 && market != 7) return;
        busy = true;
        {
            std::unique_lock<std::recursive_mutex> lock(dataMutex);
            for (auto it = records.begin(); it != records.end(); ++it) {
                if (!it.value() || !inGroup(it.value()->exchange)) continue;
                const SarvikQuoteTableData& old = *it.value();
                SarvikQuoteTableDataPtr fresh(new SarvikQuoteTableData);
                fresh->exchange = old.exchange;
                fresh->code = old.code;
                fresh->name = old.name;
                fresh->extraText = old.extraText;
                fresh->preClose = old.preClose;
                fresh->lastPrice = old.preClose;
                it.value() = fresh;
            }
        }
        busy = false;
        repaintRows(true);
        return;
    }
    if (watchMode) {
        const bool belongs = (market == 5 && (watchFilter == 5 || watchFilter == 6)) || (market == 6 && watchFilter == 7) ||
                             (market == 7 && watchFilter >= 9 && watchFilter <= 12);
        if (belongs && !records.isEmpty()) resetRecords();
        return;
    }
    const int word = market == 5 ? 367 : market == 6 ? 160 : market == 7 ? 162 : 0;
    if (word && blockName.contains(marketWord(word)) && !records.isEmpty()) resetRecords();
}

void SarvikQuoteTable::resetRecords()
{
    busy = true;
    {
        std::unique_lock<std::recursive_mutex> lock(dataMutex);
        for (auto it = records.begin(); it != records.end(); ++it) {
            if (!it.value()) continue;
            const SarvikQuoteTableData& old = *it.value();
            SarvikQuoteTableDataPtr fresh(new SarvikQuoteTableData);
            fresh->exchange = old.exchange;
            fresh->code = old.code;
            fresh->name = old.name;
            fresh->extraText = old.extraText;
            fresh->preClose = old.preClose;
            fresh->lastPrice = old.preClose;
            it.value() = fresh;
        }
    }
    busy = false;
    repaintRows(true);
}

void SarvikQuoteTable::reloadFontSize()
{
    rowHeight = ScreensDpi::getInstance().getFontsize() + 28;
    fixedHeader->refreshFont();
    scrolledHeader->refreshFont();
    layoutChildren(width(), height());
    strip->setRowHeight(rowHeight);
    update();
}

void SarvikQuoteTable::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(QStringLiteral("#1D1F24")));
    painter.drawLine(0, 0, rowNumberWidth, 0);
    painter.drawLine(rowNumberWidth - 1, 0, rowNumberWidth - 1, rowHeight - 10);
    painter.drawLine(0, rowHeight - 11, rowNumberWidth, rowHeight - 11);
}
