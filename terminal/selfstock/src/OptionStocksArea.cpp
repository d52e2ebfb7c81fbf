#include "OptionStocksArea.h"

#include "OptionAreaStyle.h"

#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/communication/QuoteDef.h>
#include <SarvikChartLib/OptionMenu.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QV/Base/Common/LogMacros.h>

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <mutex>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

bool isUsExchange(int exchange)
{
    return exchange == 9 || exchange == 10 || exchange == 11;
}

std::string fastKey(const char* code, std::size_t length, int exchange)
{
    std::string key(code, length);
    key += ':';
    key += std::to_string(exchange);
    return key;
}

std::string fastKey(const QString& key)
{
    return key.toStdString();
}

} // namespace

QString OptionStocksArea::makeKey(const QString& code, int exchange)
{
    return QStringLiteral("%1:%2").arg(code).arg(exchange);
}

OptionStocksArea::OptionStocksArea(bool, QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    m_style = new OptionAreaStyle();
    m_style->rate = ScreensDpi::getInstance().getRealRate();
    m_style->margin = int(4 * m_style->rate);
    m_rowHeight = int(m_style->rowHeight * m_style->rate);
    initMenu();
    m_resortTimer.setInterval(10000);
    connect(&m_resortTimer, &QTimer::timeout, this, &OptionStocksArea::resort);
    connect(this, &QWidget::customContextMenuRequested, this, &OptionStocksArea::slotShowMenu);
    connect(this, &OptionStocksArea::sigOperateUi, this, &OptionStocksArea::placeItem);
}

OptionStocksArea::~OptionStocksArea()
{
    m_resortTimer.stop();
    delete m_menu;
    delete m_style;
}

void OptionStocksArea::initMenu()
{
    m_menu = new OptionMenu(nullptr);
    m_menu->setObjectName(QStringLiteral("selfMenu"));
    m_tradeAction = new QAction(QIcon(QStringLiteral(":/Images/self/actTrade.png")), LTranslater::getTranstext(170), m_menu);
    m_topAction = new QAction(QIcon(QStringLiteral(":/Images/self/actTop.png")), LTranslater::getTranstext(384), m_menu);
    m_deleteAction = new QAction(QIcon(QStringLiteral(":/Images/self/actDelete.png")), LTranslater::getTranstext(317), m_menu);
    m_stockAction = new QAction(QIcon(QStringLiteral(":/Images/self/actStock.png")), LTranslater::getTranstext(913), m_menu);
    m_menu->addAction(m_tradeAction);
    m_menu->addSeparator();
    m_menu->addAction(m_deleteAction);
    m_menu->addSeparator();
    m_menu->addAction(m_topAction);
    m_menu->addSeparator();
    m_menu->addAction(m_stockAction);
    connect(m_tradeAction, &QAction::triggered, this, &OptionStocksArea::slotTradeTriggered);
    connect(m_deleteAction, &QAction::triggered, this, &OptionStocksArea::slotDeleteTriggered);
    connect(m_topAction, &QAction::triggered, this, &OptionStocksArea::slotTopTriggered);
    connect(m_stockAction, &QAction::triggered, this, &OptionStocksArea::slotStockTriggered);
}

// --- rows ---------------------------------------------------------------------------------

void OptionStocksArea::createItem(const StockSearch& stock, int index)
{
    auto* row = new OptionStockNodeItem(this);
    row->setStyle(m_style);
    row->setColors(Utility::getRedisUp());
    row->resetFonts();
    const bool delayed = !SystemSingleton::getInstance()->getStockPower(stock.exchange, stock.code.contains(QLatin1Char('@')));
    row->setStockData(stock, index, delayed);
    row->setRowRect(index, width(), m_rowHeight);
    const QString key = makeKey(stock.code, stock.exchange);
    row->setKey(key);
    row->setDragEnabled(true);
    connect(row, &OptionStockNodeItem::sigSendItemState, this, &OptionStocksArea::slotItemState);
    connect(row, &OptionStockNodeItem::sigDragMove, this, &OptionStocksArea::itemDragMove);
    m_mapItems.insert(key, row);
    m_fastItems[fastKey(key)] = row;
    m_hashItems.insert(key, row);
    index = qBound(0, index, m_orderList.size());
    m_orderList.insert(index, key);
    m_orderRows.clear();
    placeItem(row, index);
}

void OptionStocksArea::placeItem(OptionStockNodeItem* row, int index)
{
    row->setGeometry(0, index * m_rowHeight, width(), m_rowHeight);
    if (row->isHidden()) row->show();
}

void OptionStocksArea::renumberLocked()
{
    QString moves;
    const bool rowsInStep = m_orderRows.size() == std::size_t(m_orderList.size());
    for (int i = 0; i < m_orderList.size(); ++i) {
        OptionStockNodeItem* row = rowsInStep ? m_orderRows[std::size_t(i)] : m_mapItems.value(m_orderList.at(i));
        if (!row) continue;
        const int old = row->row();
        if (old == i && row->y() == i * m_rowHeight) continue;
        row->setRowRect(i, width(), m_rowHeight);
        placeItem(row, i);
        if (old != i) moves += QStringLiteral("%1:%2->%3|").arg(m_orderList[i]).arg(old).arg(i);
    }
    if (!moves.isEmpty()) QV_LOG_INFO("", "%s", moves.toUtf8().constData());
}

void OptionStocksArea::adjustHeight()
{
    resize(width(), qMax(m_style->viewportHeight, int(m_mapItems.size()) * m_rowHeight));
}

void OptionStocksArea::updateScrollState(int rows)
{
    const bool needed = rows * m_rowHeight > m_style->viewportHeight;
    if (needed == m_scrollShown) return;
    m_scrollShown = needed;
    m_style->scrollAdjust = needed ? -5 : 0;
}

void OptionStocksArea::initData(const QList<StockSearch>& stocks)
{
    std::unique_lock<std::mutex> lock(m_mainLock);
    QV_LOG_INFO("", "OptionStocksArea Start InitData!");
    m_visibleStartNum = 0;
    m_visibleBottom = m_style->viewportHeight;
    clearData();
    updateScrollState(stocks.size());
    for (const StockSearch& s : stocks) {
        // A repeated stock would leave one key twice in the order list.
        if (m_mapItems.contains(makeKey(s.code, s.exchange))) continue;
        createItem(s, m_orderList.size());
    }
    adjustHeight();
    checkInvariantInDebug();
    QV_LOG_INFO("", "OptionStocksArea InitData Over!");
}

void OptionStocksArea::clearData()
{
    QV_LOG_INFO("", "OptionStocksArea   Clear Data %d", int(m_mapItems.size()));
    if (!m_mapItems.isEmpty()) {
        for (OptionStockNodeItem* row : qAsConst(m_mapItems)) {
            row->hide();
            disconnect(row, nullptr, this, nullptr);
            delete row;
        }
        {
            std::unique_lock<std::mutex> changed(m_changedLock);
            m_changedRows.clear();
        }
        m_sorted = false;
        m_hoverItem = m_currentItem = m_pDragItem = nullptr;
        m_hoverKey.clear();
        m_currentKey.clear();
        m_orderList.clear();
        m_orderRows.clear();
        m_savedOrder.clear();
        m_mapItems.clear();
        m_fastItems.clear();
        m_hashItems.clear();
        m_rowsOnView.clear();
    }
    m_scrollShown = false;
    m_style->scrollAdjust = 0;
}

void OptionStocksArea::insertStock(const StockSearch& stock, int row, bool /*shift*/)
{
    const QString key = makeKey(stock.code, stock.exchange);
    QV_LOG_INFO("", "OptionStocksArea insert Stock :%s", key.toUtf8().constData());
    {
        std::unique_lock<std::mutex> lock(m_mainLock);
        if (m_mapItems.contains(key)) {
            QV_LOG_INFO("", "OptionStocksArea insert Stock is Existence:%s Over", key.toUtf8().constData());
            return;
        }
        // Inserting into the order list shifts the rows below; renumbering moves them.
        row = qBound(0, row, m_orderList.size());
        createItem(stock, row);
        if (m_sorted) {
            setSortStateLocked(m_sortColumn, m_sortType);
            // Also into an empty saved order (every row was deleted while sorted), so that
            // clearing the sort still gives the rows back in their own order.
            m_savedOrder.insert(qBound(0, row, m_savedOrder.size()), key);
        } else {
            matchOrderListLocked(m_visibleStartNum);
        }
        renumberLocked();
        adjustHeight();
        updateScrollState(m_mapItems.size());
        checkInvariantInDebug();
    }
    QV_LOG_INFO("", "OptionStocksArea insert Stock :%s Over", key.toUtf8().constData());
}

void OptionStocksArea::forgetItem(OptionStockNodeItem* row)
{
    if (m_hoverItem == row) {
        m_hoverItem = nullptr;
        m_hoverKey.clear();
    }
    if (m_currentItem == row) {
        m_currentItem = nullptr;
        m_currentKey.clear();
    }
    if (m_pDragItem == row) m_pDragItem = nullptr;
}

void OptionStocksArea::deleteStock(const QString& code, int exchange, bool /*shift*/)
{
    const QString key = makeKey(code, exchange);
    QV_LOG_INFO("", "OptionStocksArea deleteStock Option Stock :%s", key.toUtf8().constData());
    QV_LOG_INFO("", "OptionStocksArea::deleteStock Find m_mapItems");
    std::unique_lock<std::mutex> lock(m_mainLock);
    OptionStockNodeItem* row = m_mapItems.value(key);
    if (!row) {
        QV_LOG_INFO("", "OptionStocksArea deleteStock Option Stock is Inexistence:%s", key.toUtf8().constData());
        return;
    }
    QV_LOG_INFO("", "OptionStocksArea::deleteStock cache remove Node");
    {
        std::unique_lock<std::mutex> changed(m_changedLock);
        m_changedRows.remove(key);
    }
    m_savedOrder.removeOne(key);
    // By key, not by the row's number: a sort may have reordered the list before the rows moved.
    m_orderList.removeOne(key);
    m_orderRows.clear();
    m_mapItems.remove(key);
    m_fastItems.erase(fastKey(key));
    m_hashItems.remove(key);
    QV_LOG_INFO("", "OptionStocksArea::slotDeleteStock delete Point %s:%d", code.toUtf8().constData(), exchange);
    forgetItem(row);
    disconnect(row, nullptr, this, nullptr);
    row->hide();
    delete row;
    renumberLocked();
    adjustHeight();
    if (m_mapItems.isEmpty()) m_currentItem = m_hoverItem = m_pDragItem = nullptr;
    updateScrollState(m_mapItems.size());
    matchOrderListLocked(m_visibleStartNum);
    checkInvariantInDebug();
}

void OptionStocksArea::setStockOrderNum(const QString& code, int exchange, int row, int& previousRow)
{
    previousRow = -1;
    std::unique_lock<std::mutex> lock(m_mainLock);
    if (m_sorted || row < 0) return;
    const QString key = makeKey(code, exchange);
    if (!m_mapItems.contains(key)) {
        QV_LOG_INFO("", "setStockOrderNum No Find stock %s", code.toUtf8().constData());
        return;
    }
    const int old = m_orderList.indexOf(key);
    row = qMin(row, m_orderList.size() - 1);
    if (old < 0 || row == old) return;
    previousRow = old;
    // A move, not an overwrite: the rows in between shift by one, so no key is lost.
    m_orderList.move(old, row);
    m_orderRows.clear();
    renumberLocked();
    checkInvariantInDebug();
}

QString OptionStocksArea::applyOrder(const QStringList& keys)
{
    std::unique_lock<std::mutex> lock(m_mainLock);
    if (m_sorted) return QString();
    QList<QString> order;
    QSet<QString> placed;
    for (const QString& k : keys) {
        if (!m_mapItems.contains(k) || placed.contains(k)) continue;
        placed.insert(k);
        order.append(k);
    }
    for (const QString& k : qAsConst(m_orderList))
        if (!placed.contains(k)) order.append(k);
    QString moves;
    for (int i = 0; i < order.size(); ++i) {
        const int old = m_orderList.indexOf(order[i]);
        if (old != i) moves += QStringLiteral("%1_%2>%3;").arg(order[i]).arg(old).arg(i);
    }
    m_orderList = order;
    m_orderRows.clear();
    renumberLocked();
    matchOrderListLocked(m_visibleStartNum);
    checkInvariantInDebug();
    return moves;
}

void OptionStocksArea::reloadData()
{
    std::unique_lock<std::mutex> lock(m_mainLock);
    QV_LOG_INFO("", "OptionStocksArea Start reloadData!");
    if (m_mapItems.isEmpty()) {
        QV_LOG_INFO("", "OptionStocksArea Over reloadData is Empty!");
        return;
    }
    StockSearchCache* index = StockSearchCache::getInstance();
    for (auto it = m_mapItems.begin(); it != m_mapItems.end(); ++it) {
        OptionStockNodeItem* row = it.value();
        const QString code = row->code();
        const int exchange = row->exchange();
        const StockSearch stock = index->quickGet(code, exchange);
        const bool delayed = !SystemSingleton::getInstance()->getStockPower(exchange, code.contains(QLatin1Char('@')));
        if (row->refreshStockData(stock, delayed)) {
            std::unique_lock<std::mutex> changed(m_changedLock);
            m_changedRows.insert(it.key(), row);
        }
    }
    {
        std::unique_lock<std::mutex> changed(m_changedLock);
        QV_LOG_INFO("", "OptionStocksArea::reloadData size = %d", int(m_changedRows.size()));
    }
    lock.unlock();
    updateItem();
    QV_LOG_INFO("", "OptionStocksArea Over reloadData!");
}

// --- live data (any thread) ----------------------------------------------------------------

void OptionStocksArea::updateSnapshot(const Market::QuoteDef::NewSmallBasic& record, int precision)
{
    // The code need not end with a zero byte inside its field.
    const std::size_t length = strnlen(record.key.code, sizeof(record.key.code));
    const std::string key = fastKey(record.key.code, length, record.key.exchange);
    std::unique_lock<std::mutex> lock(m_mainLock);
    auto found = m_fastItems.find(key);
    if (found == m_fastItems.end()) return;
    OptionStockNodeItem* row = found->second;
    bool changed = false;
    if (!isUsExchange(record.key.exchange) || record.ext == 0) {
        if (row->lastRegularTime == record.time) return;
        row->lastRegularTime = record.time;
        changed = row->updatePrice(record.last, record.preClose, precision);
    } else {
        if (row->lastExtendedTime == record.time) return;
        row->lastExtendedTime = record.time;
        row->setExtendedTime(Utility::IntToQDateTime(record.date, record.time));
        changed = row->updateExtendedPrice(record.last, record.preClose, record.ext);
    }
    row->setMarketState(record.timeStatus);
    if (!changed) return;
    {
        std::unique_lock<std::mutex> guard(m_changedLock);
        m_changedRows.insert(row->key(), row);
    }
    std::unique_lock<std::mutex> dirty(m_dirtyLock);
    m_dirty = true;
}

bool OptionStocksArea::hasChangedRows() const
{
    std::unique_lock<std::mutex> changed(m_changedLock);
    return !m_changedRows.isEmpty();
}

void OptionStocksArea::setPower()
{
    std::unique_lock<std::mutex> lock(m_mainLock);
    for (auto it = m_mapItems.begin(); it != m_mapItems.end(); ++it) {
        it.value()->setPower();
        std::unique_lock<std::mutex> changed(m_changedLock);
        m_changedRows.insert(it.key(), it.value());
    }
}

void OptionStocksArea::setUsTradeState(int state)
{
    std::unique_lock<std::mutex> lock(m_mainLock);
    for (auto it = m_mapItems.begin(); it != m_mapItems.end(); ++it) {
        if (!it.value()->setUsTradeState(state)) continue;
        std::unique_lock<std::mutex> changed(m_changedLock);
        m_changedRows.insert(it.key(), it.value());
    }
}

QList<StockSearch> OptionStocksArea::stocksOnView() const
{
    std::unique_lock<std::mutex> lock(m_mainLock);
    return m_rowsOnView;
}

void OptionStocksArea::matchOrderList(int top)
{
    std::unique_lock<std::mutex> lock(m_mainLock);
    matchOrderListLocked(top);
}

void OptionStocksArea::matchOrderListLocked(int top)
{
    if (top < 0) top = m_visibleStartNum;
    const int first = qMax(0, m_rowHeight > 0 ? top / m_rowHeight : 0);
    QV_LOG_INFO("", "OptionStocksArea::matchOrderList %d", first);
    if (first >= m_orderList.size()) return;
    m_rowsOnView.clear();
    const int last = qMin(first + m_rowsPerPage, int(m_orderList.size()));
    StockSearchCache* index = StockSearchCache::getInstance();
    if (m_orderRows.size() == std::size_t(m_orderList.size())) {
        // After a sort the rows stand beside the keys: no key to take apart.
        for (int i = first; i < last; ++i) {
            const OptionStockNodeItem* row = m_orderRows[std::size_t(i)];
            const StockSearch s = index->quickGet(row->code(), row->exchange());
            if (s.kind != StockSearch::KindNone) m_rowsOnView.append(s);
        }
        return;
    }
    for (int i = first; i < last; ++i) {
        // "code:exchange", read in place: this runs after every re-sort.
        const QString& key = m_orderList.at(i);
        const int colon = key.indexOf(QLatin1Char(':'));
        if (colon < 0 || key.indexOf(QLatin1Char(':'), colon + 1) >= 0) continue;
        const StockSearch s = index->quickGet(key.left(colon), key.midRef(colon + 1).toInt());
        if (s.kind != StockSearch::KindNone) m_rowsOnView.append(s);
    }
}

// --- repaint and view ----------------------------------------------------------------------

void OptionStocksArea::updateItem()
{
    QMap<QString, OptionStockNodeItem*> changed;
    {
        std::unique_lock<std::mutex> guard(m_changedLock);
        if (m_changedRows.isEmpty()) return;
        changed.swap(m_changedRows);
    }
    // Prices change many times a second, all day: the changes of a few repaints a minute are logged.
    static QV::Base::Common::detail::LogBudget budget(2);
    long long leftOut = 0;
    const bool logging = QV::Base::Common::Log::isInfoEnabled("") && budget.takeThisMinute(leftOut);
    QString text;
    if (logging) text = QStringLiteral("Change size %1 ").arg(changed.size());
    const int top = m_visibleStartNum;
    const int bottom = qMax(m_visibleBottom, top + m_style->viewportHeight);
    for (auto it = changed.begin(); it != changed.end(); ++it) {
        OptionStockNodeItem* row = it.value();
        if (logging) {
            const OptionNodeData d = row->data();
            text += QStringLiteral("%1,%2,%3,%4,%5,%6/")
                        .arg(it.key(), QString::number(d.lastPrice, 'g', 8), QString::number(d.preClose, 'g', 8))
                        .arg(d.row)
                        .arg(d.marketState)
                        .arg(d.extendedShown ? 1 : 0);
        }
        // Rows off view are not painted; their data is copied whenever they come on view.
        const int y = row->y();
        if (y + m_rowHeight > top && y < bottom) row->startFlash();
        else row->dropFlash();
    }
    if (logging)
        QV_LOG_INFO("", "%s", QV::Base::Common::detail::withLeftOut(
                                  "OptionStocksArea::updateItem " + text.toStdString() + " !!!", leftOut)
                                  .c_str());
}

void OptionStocksArea::setVisibleRange(int top)
{
    std::unique_lock<std::mutex> lock(m_mainLock);
    m_visibleStartNum = top;
    m_visibleBottom = qMin(top + m_style->viewportHeight, height());
}

void OptionStocksArea::scrollTo(int top)
{
    setVisibleRange(top);
    matchOrderList(top);
}

void OptionStocksArea::matchMovePage(int row)
{
    int top = 0;
    {
        std::unique_lock<std::mutex> lock(m_mainLock);
        if (row < 0 || row >= m_orderList.size()) return;
        if (m_visibleStartNum >= m_visibleBottom || m_visibleStartNum < 0 || m_visibleBottom <= 0) return;
        const int rowTop = row * m_rowHeight;
        const int rowBottom = rowTop + m_rowHeight;
        const int oldTop = m_visibleStartNum;
        if (rowTop <= m_visibleStartNum) {
            if (rowTop == m_visibleStartNum && rowBottom <= m_visibleBottom) return;
            m_visibleStartNum = rowTop;
            m_visibleBottom = rowTop + m_style->viewportHeight;
            m_scrollDirection = 1;
        } else if (rowBottom >= m_visibleBottom) {
            if (m_visibleBottom == height()) return;
            m_visibleBottom = rowBottom;
            m_visibleStartNum = qMax(0, rowBottom - m_style->viewportHeight);
            m_scrollDirection = -1;
            QV_LOG_INFO("", "OptionStocksArea::matchMovePage m_visibleStartNum = %d", m_visibleStartNum);
        } else {
            return;
        }
        top = m_visibleStartNum;
        if (top != oldTop) {
            matchOrderListLocked(top);
        } else {
            lock.unlock();
            scrollTo(top);
            return;
        }
    }
    emit sigMovePage(top);
}

void OptionStocksArea::adjustPage()
{
    if (!m_pDragItem) return;
    const int row = m_pDragItem->row();
    if (row < 0) return;
    if (m_scrollDirection == 1) moveDragMark(row - 1);
    else if (m_scrollDirection == -1 && row + 1 <= rowCount()) moveDragMark(row + 1);
}

void OptionStocksArea::resizeArea(int width, int height)
{
    setFixedWidth(width);
    std::unique_lock<std::mutex> lock(m_mainLock);
    m_style->viewportHeight = height;
    m_rowsPerPage = m_rowHeight > 0 ? (height + m_rowHeight - 1) / m_rowHeight : 0;
    updateScrollState(m_mapItems.size());
    for (OptionStockNodeItem* row : qAsConst(m_mapItems)) {
        row->setRowRect(-1, width, m_rowHeight);
        row->resize(width, m_rowHeight);
    }
    adjustHeight();
    if (m_visibleBottom <= m_visibleStartNum) m_visibleBottom = qMin(m_visibleStartNum + height, this->height());
}

void OptionStocksArea::ReSetSize()
{
    std::unique_lock<std::mutex> lock(m_mainLock);
    m_style->rate = ScreensDpi::getInstance().getRealRate();
    m_style->margin = int(4 * m_style->rate);
    m_rowHeight = int(m_style->rowHeight * m_style->rate);
    for (OptionStockNodeItem* row : qAsConst(m_mapItems)) {
        row->resetFonts();
        row->setGeometry(0, row->row() * m_rowHeight, width(), m_rowHeight);
        row->setRowRect(-1, width(), m_rowHeight);
        row->update();
    }
    adjustHeight();
}

void OptionStocksArea::setRowHeight(int logicalPixels)
{
    std::unique_lock<std::mutex> lock(m_mainLock);
    m_style->rowHeight = logicalPixels;
    m_rowHeight = int(logicalPixels * m_style->rate);
}

void OptionStocksArea::setColumnWidths(const QMap<int, int>& widths)
{
    std::unique_lock<std::mutex> lock(m_mainLock);
    m_style->columnWidths = widths;
}

int OptionStocksArea::rowCount() const
{
    std::unique_lock<std::mutex> lock(m_mainLock);
    return m_orderList.size();
}

bool OptionStocksArea::isSorted() const
{
    std::unique_lock<std::mutex> lock(m_mainLock);
    return m_sorted;
}

QStringList OptionStocksArea::orderList() const
{
    std::unique_lock<std::mutex> lock(m_mainLock);
    return m_orderList;
}

QStringList OptionStocksArea::savedOrder() const
{
    std::unique_lock<std::mutex> lock(m_mainLock);
    return m_savedOrder;
}

OptionStockNodeItem* OptionStocksArea::item(const QString& key) const
{
    std::unique_lock<std::mutex> lock(m_mainLock);
    return m_mapItems.value(key);
}

OptionStockNodeItem* OptionStocksArea::itemAt(int row) const
{
    std::unique_lock<std::mutex> lock(m_mainLock);
    if (row < 0 || row >= m_orderList.size()) return nullptr;
    return m_mapItems.value(m_orderList[row]);
}

QString OptionStocksArea::checkInvariant() const
{
    std::unique_lock<std::mutex> lock(m_mainLock);
    if (m_orderList.size() != m_mapItems.size()) return QStringLiteral("order list %1 keys, %2 rows").arg(m_orderList.size()).arg(m_mapItems.size());
    if (m_fastItems.size() != std::size_t(m_mapItems.size()) || m_hashItems.size() != m_mapItems.size())
        return QStringLiteral("look-up table out of step");
    QSet<QString> seen;
    for (int i = 0; i < m_orderList.size(); ++i) {
        const QString& k = m_orderList[i];
        if (seen.contains(k)) return QStringLiteral("%1 twice").arg(k);
        seen.insert(k);
        OptionStockNodeItem* row = m_mapItems.value(k);
        if (!row) return QStringLiteral("%1 has no row").arg(k);
        if (row->row() != i) return QStringLiteral("%1 numbered %2 at %3").arg(k).arg(row->row()).arg(i);
        if (row->y() != i * m_rowHeight) return QStringLiteral("%1 at y %2, index %3").arg(k).arg(row->y()).arg(i);
    }
    if (!m_orderRows.empty()) {
        if (m_orderRows.size() != std::size_t(m_orderList.size())) return QStringLiteral("row list out of step");
        for (int i = 0; i < m_orderList.size(); ++i)
            if (m_orderRows[std::size_t(i)] != m_mapItems.value(m_orderList[i]))
                return QStringLiteral("row list out of step at %1").arg(i);
    }
    if (m_sorted && !m_savedOrder.isEmpty()) {
        QStringList a = m_savedOrder, b = m_orderList;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        if (a != b) return QStringLiteral("saved order is not a permutation of the rows");
    }
    return QString();
}

void OptionStocksArea::checkInvariantInDebug() const
{
#ifndef NDEBUG
    // Called under the main lock, after every change of the order: each key once, each with a row.
    QSet<QString> seen;
    Q_ASSERT(m_orderList.size() == m_mapItems.size());
    for (const QString& k : m_orderList) {
        Q_ASSERT(!seen.contains(k) && m_mapItems.contains(k));
        seen.insert(k);
    }
#endif
}

// --- sorting -------------------------------------------------------------------------------

void OptionStocksArea::setSortState(int column, int type)
{
    std::unique_lock<std::mutex> lock(m_mainLock);
    setSortStateLocked(column, type);
}

void OptionStocksArea::setSortStateLocked(int column, int type)
{
    // Leaving the sorted state works on an empty list too: rows added later are not sorted
    // into a sort the user has cleared.
    if (m_orderList.isEmpty() && type >= 0) return;
    m_sortColumn = column;
    m_sortType = type;
    if (type < 0) {
        m_sorted = false;
        if (!m_savedOrder.isEmpty()) {
            m_orderList = m_savedOrder;
            m_orderRows.clear();
            m_savedOrder.clear();
        }
    } else if (column > 0) {
        if (!m_sorted) {
            m_sorted = true;
            m_savedOrder = m_orderList;
        }
        // The re-sort timer comes back every few seconds over the same rows: the rows are kept
        // beside the order list, so a pass sorts small (value, index) pairs and permutes both
        // lists in place, with no look-up and no key copied.
        if (m_orderRows.size() != std::size_t(m_orderList.size())) {
            m_orderRows.clear();
            m_orderRows.reserve(std::size_t(m_orderList.size()));
            for (const QString& k : qAsConst(m_orderList)) m_orderRows.push_back(m_hashItems.value(k));
        }
        const bool descending = type == 1;
        const int n = int(m_orderRows.size());
        m_sortPerm.resize(std::size_t(n));
        if (column == 1) {
            std::vector<std::pair<QString, int>> names;
            names.reserve(std::size_t(n));
            for (int i = 0; i < n; ++i) names.emplace_back(m_orderRows[std::size_t(i)]->name(), i);
            std::sort(names.begin(), names.end(), [descending](const auto& a, const auto& b) {
                return descending ? QString::compare(b.first, a.first) < 0 : QString::compare(a.first, b.first) < 0;
            });
            for (int i = 0; i < n; ++i) m_sortPerm[std::size_t(i)] = names[std::size_t(i)].second;
            permuteOrderLocked();
        } else if (column == 2 || column == 3) {
            m_sortValues.resize(std::size_t(n));
            for (int i = 0; i < n; ++i) {
                const OptionStockNodeItem* row = m_orderRows[std::size_t(i)];
                double v = column == 2 ? row->sortPrice() : row->sortRate();
                // A value that is not a number would break the strict order the sort needs.
                if (!std::isfinite(v)) v = 0;
                m_sortValues[std::size_t(i)] = {v, i};
            }
            if (descending)
                std::sort(m_sortValues.begin(), m_sortValues.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
            else
                std::sort(m_sortValues.begin(), m_sortValues.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (int i = 0; i < n; ++i) m_sortPerm[std::size_t(i)] = m_sortValues[std::size_t(i)].second;
            permuteOrderLocked();
        }
    }
    matchOrderListLocked(m_visibleStartNum);
}

void OptionStocksArea::permuteOrderLocked()
{
    // Place i takes the key at m_sortPerm[i]: each cycle of the permutation is walked once,
    // moving the keys (no reference counts touched) and the rows along with them.
    const int n = int(m_sortPerm.size());
    m_permDone.assign(std::size_t(n), 0);
    for (int start = 0; start < n; ++start) {
        if (m_permDone[std::size_t(start)]) continue;
        QString key = std::move(m_orderList[start]);
        OptionStockNodeItem* row = m_orderRows[std::size_t(start)];
        int at = start;
        for (;;) {
            m_permDone[std::size_t(at)] = 1;
            const int from = m_sortPerm[std::size_t(at)];
            if (from == start) break;
            m_orderList[at] = std::move(m_orderList[from]);
            m_orderRows[std::size_t(at)] = m_orderRows[std::size_t(from)];
            at = from;
        }
        m_orderList[at] = std::move(key);
        m_orderRows[std::size_t(at)] = row;
    }
}

void OptionStocksArea::applySort()
{
    std::unique_lock<std::mutex> lock(m_mainLock);
    renumberLocked();
    checkInvariantInDebug();
}

void OptionStocksArea::checkSortTimer()
{
    if (QThread::currentThread() != thread()) return;
    if (m_sortType >= 0 && (m_sortColumn == 2 || m_sortColumn == 3)) {
        if (!m_resortTimer.isActive()) m_resortTimer.start();
    } else {
        m_resortTimer.stop();
    }
}

void OptionStocksArea::resort()
{
    bool dirty = false;
    {
        std::unique_lock<std::mutex> guard(m_dirtyLock);
        dirty = m_dirty;
        m_dirty = false;
    }
    if (!dirty) return;
    int column = 0, type = -1;
    {
        std::unique_lock<std::mutex> lock(m_mainLock);
        column = m_sortColumn;
        type = m_sortType;
    }
    setSortState(column, type);
    applySort();
}

// --- selection, keys, drag and drop, menu ----------------------------------------------------

void OptionStocksArea::slotItemState(OptionStockNodeItem* row, OptionItemState state, bool sendStock)
{
    switch (state) {
    case ItemNormal:
        if (row == m_hoverItem) {
            m_hoverItem = nullptr;
            m_hoverKey.clear();
        }
        if (row == m_currentItem) {
            m_currentItem = nullptr;
            m_currentKey.clear();
        }
        break;
    case ItemHover:
        m_hoverItem = row;
        m_hoverKey = row->key();
        break;
    case ItemSelected:
        selectItem(row, sendStock);
        break;
    case ItemHoverEnd:
        if (row == m_hoverItem) {
            m_hoverItem = nullptr;
            m_hoverKey.clear();
        }
        break;
    case ItemSelectEnd:
        if (row == m_currentItem) {
            m_currentItem = nullptr;
            m_currentKey.clear();
        }
        break;
    }
}

void OptionStocksArea::selectItem(OptionStockNodeItem* row, bool sendStock)
{
    if (row == m_currentItem) {
        if (!m_lastSelectionSent) emitClicked(row);
        return;
    }
    setCurrentItem(row);
    if (sendStock && m_currentItem) emitClicked(m_currentItem);
    m_lastSelectionSent = sendStock;
}

void OptionStocksArea::emitClicked(OptionStockNodeItem* row)
{
    ++m_clickedEmits;
    QString code = row->code();
    int exchange = row->exchange();
    emit sigStockClicked(code, exchange);
}

void OptionStocksArea::setCurrentItem(OptionStockNodeItem* row)
{
    if (row == m_currentItem) return;
    if (m_currentItem) {
        OptionStockNodeItem* previous = m_currentItem;
        m_currentItem = nullptr;
        previous->setState(0, Qt::RightButton);
    }
    m_currentKey.clear();
    m_currentItem = row;
    if (!row) return;
    m_currentKey = row->key();
    row->setState(2, Qt::LeftButton);
}

bool OptionStocksArea::setSelectStock(const QString& code, int exchange)
{
    OptionStockNodeItem* row = item(makeKey(code, exchange));
    if (row) {
        setCurrentItem(row);
        matchMovePage(row->row());
    } else if (m_currentItem) {
        m_currentKey.clear();
        OptionStockNodeItem* previous = m_currentItem;
        m_currentItem = nullptr;
        previous->setState(0, Qt::RightButton);
    }
    return true;
}

void OptionStocksArea::backToTop()
{
    if (rowCount() == 0) return;
    matchMovePage(0);
    setFocus();
}

void OptionStocksArea::moveSelection(int step)
{
    const int n = rowCount();
    if (n == 0) return;
    int target = m_currentItem ? m_currentItem->row() + (step < 0 ? -1 : 1) : 0;
    target = qBound(0, target, n - 1);
    if (step == 2 || step == -2) {
        OptionStockNodeItem* row = itemAt(target);
        if (row) {
            row->setItemState(2);
            setCurrentItem(row);
        }
    } else {
        selectRow(target);
    }
    matchMovePage(target);
}

void OptionStocksArea::selectRow(int row)
{
    OptionStockNodeItem* target = itemAt(row);
    if (!target) return;
    target->setItemState(2);
    const int before = m_clickedEmits;
    setCurrentItem(target);
    // A key step reports its row once, also when making it current reported it already.
    if (m_currentItem && m_clickedEmits == before) emitClicked(m_currentItem);
}

void OptionStocksArea::itemDragMove(QPoint& pos)
{
    const int n = rowCount();
    if (n == 0 || !m_currentItem || m_rowHeight <= 0) return;
    const int target = qBound(0, pos.y() < 0 ? 0 : pos.y() / m_rowHeight, n - 1);
    OptionStockNodeItem* row = itemAt(target);
    if (!row || row == m_pDragItem) return;
    if (m_pDragItem) m_pDragItem->setDropMark(0);
    if (row == m_currentItem) {
        m_pDragItem = m_currentItem;
        return;
    }
    m_pDragItem = row;
    row->setDropMark(m_currentItem->row() < target ? -1 : 1);
    matchMovePage(target);
    QV_LOG_INFO("", "m_pDragItem SearchName: %s; CurrentPos: (%d,%d);", row->key().toUtf8().constData(), pos.x(), pos.y());
}

void OptionStocksArea::moveDragMark(int row)
{
    OptionStockNodeItem* target = itemAt(row);
    if (!target) return;
    if (m_pDragItem) m_pDragItem->setDropMark(0);
    target->setDropMark(m_scrollDirection);
    m_pDragItem = target;
    matchMovePage(row);
}

void OptionStocksArea::dropDragItem(const QPoint&)
{
    OptionStockNodeItem* drop = m_pDragItem;
    m_pDragItem = nullptr;
    if (!drop || drop == m_currentItem) return;
    drop->setDropMark(0);
    if (isSorted()) emit sigResetDefOrder();
    else moveCurrentTo(drop->row());
}

void OptionStocksArea::moveCurrentTo(int target)
{
    if (!m_currentItem) return;
    QString anchorCode;
    int anchorExchange = 0;
    int type = 0;
    {
        std::unique_lock<std::mutex> lock(m_mainLock);
        const int n = m_orderList.size();
        const int from = m_orderList.indexOf(m_currentKey);
        if (n == 0 || from < 0 || target < 0 || target >= n || target == from) return;
        OptionStockNodeItem* anchor = m_mapItems.value(m_orderList[target]);
        anchorCode = anchor->code();
        anchorExchange = anchor->exchange();
        type = target < from ? -1 : 1;
        m_orderList.move(from, target);
        m_orderRows.clear();
        renumberLocked();
        matchOrderListLocked(m_visibleStartNum);
        checkInvariantInDebug();
    }
    emit sigDragStock(m_currentItem->code(), m_currentItem->exchange(), anchorCode, anchorExchange, type);
}

bool OptionStocksArea::prepareMenu()
{
    if (!m_currentItem) return false;
    m_topAction->setVisible(m_currentItem->row() != 0);
    m_tradeAction->setVisible(m_needTrade);
    m_stockAction->setVisible(!m_needTrade);
    return true;
}

void OptionStocksArea::slotShowMenu(const QPoint&)
{
    if (!prepareMenu()) return;
    m_menu->exec(QCursor::pos());
}

void OptionStocksArea::slotTradeTriggered(bool)
{
    if (!m_needTrade || !m_currentItem || m_pDragItem) return;
    QString code = m_currentItem->code();
    int exchange = m_currentItem->exchange();
    emit sigTradeOptionStocks(code, exchange);
}

void OptionStocksArea::slotDeleteTriggered(bool)
{
    if (!m_currentItem || m_pDragItem) return;
    QString code = m_currentItem->code();
    int exchange = m_currentItem->exchange();
    QV_LOG_INFO("", "OptionStocksArea delete Stock %s.%d", code.toUtf8().constData(), exchange);
    emit sigDelOptionStocks(code, exchange);
}

void OptionStocksArea::slotTopTriggered(bool)
{
    if (isSorted()) {
        emit sigResetDefOrder();
        return;
    }
    if (m_currentItem) emit sigTopStock(m_currentItem->code(), m_currentItem->exchange());
}

void OptionStocksArea::slotStockTriggered(bool)
{
    if (m_currentItem) emit sigDoubleClickedStock(m_currentItem->code(), m_currentItem->exchange());
}

void OptionStocksArea::mouseReleaseEvent(QMouseEvent* event)
{
    dropDragItem(event->pos());
    QWidget::mouseReleaseEvent(event);
}

void OptionStocksArea::mouseDoubleClickEvent(QMouseEvent*)
{
    slotStockTriggered(false);
}

void OptionStocksArea::mouseMoveEvent(QMouseEvent*) {}

void OptionStocksArea::keyPressEvent(QKeyEvent*) {}

void OptionStocksArea::keyReleaseEvent(QKeyEvent* event)
{
    const bool repeat = event->isAutoRepeat();
    switch (event->key()) {
    case Qt::Key_Delete:
        if (!repeat && hasFocus()) slotDeleteTriggered(false);
        break;
    case Qt::Key_Up:
        moveSelection(repeat ? -2 : -1);
        break;
    case Qt::Key_Down:
        moveSelection(repeat ? 2 : 1);
        break;
    default:
        QWidget::keyReleaseEvent(event);
    }
}
