// Today's orders: the lists, their filters, search and sorting, and the answers and pushes that fill them.
#include "AppEntrustWidget.h"

#include "AppEntrustWidgetShared.h"
#include "CellPlacingDelegate.h"
#include "ChgPriceView.h"
#include "ElidedCellTips.h"
#include "LineTip.h"
#include "MyCellWidget.h"
#include "OperateButtons.h"
#include "TradePrompts.h"
#include "TableRowStock.h"
#include "TradeText.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/ReadLocalDataBase.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/communication/QuoteDef.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikChartLib/CustomTable.h>
#include <SarvikChartLib/MessageDialog.h>
#include <SarvikChartLib/NoFocusDelegate.h>
#include <SarvikChartLib/OptionMenu.h>
#include <SarvikChartLib/PRadioButton.h>
#include <SarvikChartLib/ShieldSpritKeyFilter.h>
#include <SarvikChartLib/TableHeaderOrder.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/OmsErrorMessage.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QV/Base/Common/LogMacros.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace entrustwidget;

// --- Lists, filters, search, sorting ---------------------------------------------------

bool AppEntrustWidget::matchesFilter(int filter, const TradeEntrustNodeData& order)
{
    switch (filter) {
    case 0: return true;
    case 1: return isOrderStatusActive(order.status, 1) || isSentOrder(order);
    case 2: return order.status == 4;
    case 3: return order.status == 5;
    default: return false;
    }
}

QList<TradeEntrustNodeData> AppEntrustWidget::searchFilter(const QString& text, const QList<TradeEntrustNodeData>& list)
{
    if (text.isEmpty()) return list;
    const QString needle = text.trimmed().toUpper();
    QList<TradeEntrustNodeData> out;
    for (const auto& d : list) {
        if (d.code.indexOf(needle) >= 0 || d.name.indexOf(needle) >= 0) out << d;
    }
    return out;
}

void AppEntrustWidget::sortEntrusts(QList<TradeEntrustNodeData>& list, int key, Qt::SortOrder order)
{
    if (key < 0) {
        key = KeyTime;
        order = Qt::DescendingOrder;
    }
    if (order == Qt::AscendingOrder)
        std::sort(list.begin(), list.end(), [key](const auto& a, const auto& b) { return compareEntrustRows(a, b, key) < 0; });
    else
        std::sort(list.begin(), list.end(), [key](const auto& a, const auto& b) { return compareEntrustRows(b, a, key) < 0; });
}

void AppEntrustWidget::sortTrades(QList<TradeOverInfoData>& list, int key, Qt::SortOrder order)
{
    if (key < 0) {
        key = TKeyTime;
        order = Qt::DescendingOrder;
    }
    if (order == Qt::AscendingOrder)
        std::sort(list.begin(), list.end(), [key](const auto& a, const auto& b) { return compareTrade(a, b, key) < 0; });
    else
        std::sort(list.begin(), list.end(), [key](const auto& a, const auto& b) { return compareTrade(b, a, key) < 0; });
}

QList<TradeEntrustNodeData> AppEntrustWidget::preparedList() const
{
    // The table holds every order of the filter; the search hides the rows it does not match,
    // so typing never deletes and rebuilds thousands of rows.
    QList<TradeEntrustNodeData> list = m_showList;
    const int column = m_pEntrustTable->getSortCoulunm();
    const int key = column < 0 ? -1 : m_pEntrustHeaderOrder->getLogicalByVisual(column);
    sortEntrusts(list, key, m_pEntrustTable->sortIndicatorOrder());
    return list;
}

void AppEntrustWidget::applyFilter(int kind)
{
    if (isHidden()) return;
    ++m_fullPasses;
    m_bStale = false;
    if (kind != m_nFilterType && m_pEntrustTable->rowCount() > 0) clearEntrustRows();
    const int oldSize = m_showList.size();
    m_nFilterType = kind;
    m_showList.clear();
    for (const auto& d : m_entrustList) {
        if (matchesFilter(kind, d)) m_showList << d;
    }
    rebuildShowPos();
    if (m_showList.isEmpty()) {
        if (m_pEntrustTable->rowCount() > 0) clearEntrustRows();
    } else {
        const QList<TradeEntrustNodeData> prepared = preparedList();
        if (!m_bFilled || m_pendingOrders.isEmpty()) refillEntrust(prepared);
        else addPendingRows(prepared);
        m_pendingOrders.clear();
    }
    if (oldSize == 0 && m_pEntrustTable->rowCount() > 0) {
        m_pEntrustTable->setCurrentItem(nullptr);
        m_pEntrustTable->setFocus(Qt::OtherFocusReason);
    }
}

void AppEntrustWidget::refillEntrust(const QList<TradeEntrustNodeData>& list)
{
    if (list.isEmpty()) return;
    m_bFilled = true;
    CustomTable* t = m_pEntrustTable;
    t->setUpdatesEnabled(false);
    // Rows are rewritten in place and only missing ones inserted, so a refill after a sort or
    // filter change costs one pass over the rows; afterwards row i shows entry i.
    QSet<QString> present;
    present.reserve(m_rowIndex.size());
    for (auto it = m_rowIndex.cbegin(); it != m_rowIndex.cend(); ++it) present.insert(it.key());
    if (t->rowCount() == 0) {
        // An empty table takes all its rows at once, and the view hears of their items once,
        // not of each of the 17 items of every row (the table sorts itself never, so putting
        // an item in moves no row).
        t->setRowCount(list.size());
        QAbstractItemModel* model = t->model();
        const bool quiet = !t->isSortingEnabled();
        const bool blocked = quiet && model->blockSignals(true);
        for (int i = 0; i < list.size(); ++i) insertRowData(i, list.at(i));
        if (quiet) {
            model->blockSignals(blocked);
            emit model->dataChanged(model->index(0, 0), model->index(list.size() - 1, model->columnCount() - 1));
        }
    } else {
        for (int i = 0; i < list.size(); ++i) {
            const TradeEntrustNodeData& d = list.at(i);
            if (present.remove(d.orderId)) {
                updateRowData(i, d);
            } else {
                t->insertRow(i);
                insertRowData(i, d);
            }
        }
    }
    if (t->rowCount() > list.size()) {
        // The surplus goes in one step, not row by row.
        for (int row = list.size(); row < t->rowCount(); ++row) detachRowWidgets(row);
        t->setRowCount(list.size());
    }
    t->myUpdateGeometry();
    t->setUpdatesEnabled(true);
    rebuildRowIndex();
    applySearch();
}

void AppEntrustWidget::addPendingRows(const QList<TradeEntrustNodeData>& list)
{
    if (list.isEmpty()) return;
    QStringList fresh;
    for (const QString& id : m_pendingOrders) {
        int p = -1;
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).orderId == id) {
                p = i;
                break;
            }
        }
        if (p < 0) continue;
        const int existing = rowOfOrder(id);
        if (existing >= 0) {
            updateRowData(existing, list.at(p));
            continue;
        }
        const int row = std::min(p, m_pEntrustTable->rowCount());
        m_pEntrustTable->insertRow(row);
        for (auto it = m_rowIndex.begin(); it != m_rowIndex.end(); ++it) {
            if (it.value() >= row) ++it.value();
        }
        m_rowIndex.insert(id, row);
        insertRowData(row, list.at(p));
        applySearchToRow(row);
        m_pEntrustTable->myUpdateGeometry();
        fresh << id;
    }
    m_pendingOrders.clear();
    materializeVisible();
    for (const QString& id : fresh) noteNewOrder(id);
}

void AppEntrustWidget::slotRespEntrustList(QV::RspInfoField)
{
    if (!m_bTradeLogin || !onGuiThread()) return;
    noteAccount();
    m_bListAnswered = true;
    if (isHidden()) {
        // Read when the page is shown again; the working orders the list lacks are told now.
        QList<TradeEntrustNodeData> working;
        for (const auto& d : m_entrustList)
            if (isOrderStatusActive(d.status, 1)) working << d;
        tellGoneOrders(working);
        // The list is the outcome of the changes and cancels a lost link cut: their rows and
        // their "outcome unknown" notice are settled now, not when the trader opens the page.
        if (!m_busy.isEmpty() || !m_unknownRequests.isEmpty()) {
            QHash<QString, TradeEntrustNodeData> cache;
            for (const auto& d : OMSTradeChannel::getInstance()->getEntrustList())
                if (m_busy.contains(d.orderId) || m_unknownRequests.contains(d.orderId)) cache.insert(d.orderId, d);
            settleByList([&cache](const QString& id) {
                const auto it = cache.constFind(id);
                return it == cache.constEnd() ? nullptr : &it.value();
            });
        }
        m_bStale = true;
        return;
    }
    takeChannelOrders();
    applyFilter(m_nFilterType);
    noteFreshOrders();
}

void AppEntrustWidget::slotRespTradeList(QV::RspInfoField)
{
    if (!m_bTradeLogin) return;
    noteAccount();
    refreshTrades();
}

void AppEntrustWidget::refreshTrades()
{
    m_tradeIds.clear();
    m_tradeList.clear();
    for (const auto& d : OMSTradeChannel::getInstance()->getTradeList()) {
        if (m_tradeIds.contains(d.tradeId)) continue; // one row per trade id
        m_tradeIds.insert(d.tradeId);
        m_tradeList << d;
    }
    QList<TradeOverInfoData> sorted = m_tradeList;
    const int column = m_pTradeTable->getSortCoulunm();
    sortTrades(sorted, column < 0 ? -1 : m_pTradeHeaderOrder->getLogicalByVisual(column),
               m_pTradeTable->sortIndicatorOrder());
    fillTradeTable(sorted);
}

void AppEntrustWidget::fillTradeTable(const QList<TradeOverInfoData>& list)
{
    m_pTradeTable->setUpdatesEnabled(false);
    m_pTradeTable->clearRow();
    m_pTradeTable->setRowCount(list.size());
    for (int i = 0; i < list.size(); ++i) insertTradeRowData(i, list.at(i));
    m_pTradeTable->myUpdateGeometry();
    m_pTradeTable->setUpdatesEnabled(true);
    materializeVisibleTrades();
}

void AppEntrustWidget::slotRespEntrustRtn(TradeEntrustNodeData data)
{
    if (!m_bTradeLogin) return;
    noteAccount();
    claimSentOrder(data);
    if (isHidden()) {
        // The channel's cache has the report; the page reads it again when it is shown, so
        // nothing that came meanwhile is missing then. A report still settles its request.
        m_bStale = true;
        settleByReport(data);
        return;
    }
    // Positions in the page's lists come from indexes as well, so a push costs the same for
    // the first order and the last.
    const int at = m_entrustPos.value(data.orderId, -1);
    if (at >= 0 && at < m_entrustList.size() && m_entrustList.at(at).orderId == data.orderId) {
        m_entrustList[at] = data;
    } else {
        m_entrustPos.insert(data.orderId, m_entrustList.size());
        m_entrustList << data;
    }

    // Only the request's own outcome or a final state settles an order's change or cancel; a
    // fill meanwhile leaves it under way (its row's record is the pushed one before that).
    const int row = rowOfOrder(data.orderId);
    const bool match = matchesFilter(m_nFilterType, data);
    settleByReport(data);
    if (row >= 0 && match) {
        const int shown = m_showPos.value(data.orderId, -1);
        if (shown >= 0 && shown < m_showList.size() && m_showList.at(shown).orderId == data.orderId)
            m_showList[shown] = data;
        updateRowData(row, data);
        applySearchToRow(row);
    } else if (row >= 0) {
        const int shown = m_showPos.value(data.orderId, -1);
        if (shown >= 0 && shown < m_showList.size() && m_showList.at(shown).orderId == data.orderId) {
            m_showList.removeAt(shown);
            rebuildShowPos();
        }
        m_bCurrentChangeArmed = false;
        removeEntrustRow(row);
        // Only a removal of the current row changes the current item.
        QTimer::singleShot(0, this, [this] { m_bCurrentChangeArmed = true; });
    } else if (match && m_bFilled) {
        insertPushedRow(data);
    } else if (match) {
        // Before the first list answer the page has nothing to insert into: it takes the cache.
        m_bStale = true;
        if (!m_pendingOrders.contains(data.orderId)) m_pendingOrders << data.orderId;
        slotEntrustUI();
    }

    if (data.status == 2 || data.status == 3) {
        QV_LOG_INFO(kLog, "slotRespEntrustRtn Node Seq = %s, ExecType = %d", data.orderId.toUtf8().constData(),
                    data.execType);
        // One box per refusal: the answer that refused the request told it already.
        if ((data.execType == 4 || data.execType == 5) && !m_refusalTold.remove(data.orderId)) {
            const bool change = data.execType == 5;
            const QString info = data.statusInfo.trimmed();
            notice(-1, txt(change ? 475 : 474),
                   info.isEmpty() ? txt(change ? kTextChangeRefused : kTextCancelRefused) : info);
        }
    }
}

int AppEntrustWidget::sortedRowFor(const TradeEntrustNodeData& data) const
{
    const int column = m_pEntrustTable->getSortCoulunm();
    int key = column < 0 ? -1 : m_pEntrustHeaderOrder->getLogicalByVisual(column);
    Qt::SortOrder order = m_pEntrustTable->sortIndicatorOrder();
    if (key < 0) {
        key = KeyTime;
        order = Qt::DescendingOrder;
    }
    // The rows are in the prepared list's order: after the last row that does not follow it.
    int lo = 0, hi = m_pEntrustTable->rowCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = compareEntrustRows(recordAt(mid), data, key);
        if (order == Qt::AscendingOrder ? c > 0 : c < 0) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

int AppEntrustWidget::sortedTradeRowFor(const TradeOverInfoData& data) const
{
    const int column = m_pTradeTable->getSortCoulunm();
    int key = column < 0 ? -1 : m_pTradeHeaderOrder->getLogicalByVisual(column);
    Qt::SortOrder order = m_pTradeTable->sortIndicatorOrder();
    if (key < 0) {
        key = TKeyTime;
        order = Qt::DescendingOrder;
    }
    const int codeColumn = tradeColumn(TKeyCode);
    int lo = 0, hi = m_pTradeTable->rowCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const QTableWidgetItem* item = m_pTradeTable->item(mid, codeColumn);
        if (!item) {
            hi = mid; // rows are filled from the top: an unfilled row ends the sorted part
            continue;
        }
        const int c = compareTrade(item->data(RoleRecord).value<TradeOverInfoData>(), data, key);
        if (order == Qt::AscendingOrder ? c > 0 : c < 0) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

void AppEntrustWidget::insertSortedRow(const TradeEntrustNodeData& data)
{
    const bool wasEmpty = m_pEntrustTable->rowCount() == 0;
    const int row = sortedRowFor(data);
    // The row under the pointer stays under it when a row arrives above it: a click aimed at
    // a row's button acts on that row, not on the one the new row pushed there.
    QWidget* view = m_pEntrustTable->viewport();
    const QPoint pointer = view->mapFromGlobal(QCursor::pos());
    const int under = view->isVisible() && view->rect().contains(pointer) ? m_pEntrustTable->rowAt(pointer.y()) : -1;
    m_pEntrustTable->insertRow(row);
    if (under >= 0 && row <= under) {
        QScrollBar* bar = m_pEntrustTable->verticalScrollBar();
        const int step = m_pEntrustTable->verticalScrollMode() == QAbstractItemView::ScrollPerItem
                             ? 1
                             : m_pEntrustTable->rowHeight(row);
        // The range grows with the insert once the view lays it out: it is made room for now.
        bar->setMaximum(bar->maximum() + step);
        bar->setValue(bar->value() + step);
    }
    for (auto it = m_rowIndex.begin(); it != m_rowIndex.end(); ++it) {
        if (it.value() >= row) ++it.value();
    }
    m_rowIndex.insert(data.orderId, row);
    insertRowData(row, data);
    applySearchToRow(row);
    // The insert itself laid out the rows and widgets again (the row count's change).
    if (wasEmpty) {
        m_pEntrustTable->setCurrentItem(nullptr);
        m_pEntrustTable->setFocus(Qt::OtherFocusReason);
    }
}

void AppEntrustWidget::insertPushedRow(const TradeEntrustNodeData& data)
{
    // One row at its sorted place, the lists and indexes kept: re-reading, filtering and
    // sorting the whole day for every new order would cost tens of milliseconds and give the
    // rows in sight new widgets while the user works on them.
    const int shown = m_showPos.value(data.orderId, -1);
    if (shown >= 0 && shown < m_showList.size() && m_showList.at(shown).orderId == data.orderId) {
        m_showList[shown] = data;
    } else {
        m_showPos.insert(data.orderId, m_showList.size());
        m_showList << data;
    }
    insertSortedRow(data);
    materializeVisible();
    noteNewOrder(data.orderId);
}

void AppEntrustWidget::slotEntrustUI()
{
    if (isHidden() || !onGuiThread()) return;
    QList<TradeEntrustNodeData> pushed;
    for (const auto& d : m_entrustList) {
        if (m_pendingOrders.contains(d.orderId)) pushed << d;
    }
    takeChannelOrders();
    // A pushed order the cache no longer holds (cleared under it) stays as the page knows it.
    for (const auto& d : pushed) {
        if (!m_entrustPos.contains(d.orderId)) {
            m_entrustPos.insert(d.orderId, m_entrustList.size());
            m_entrustList << d;
        }
    }
    applyFilter(m_nFilterType);
}

void AppEntrustWidget::slotRespTradeOverRtn(TradeOverInfoData data)
{
    if (!m_bTradeLogin) return;
    noteAccount();
    if (m_tradeIds.contains(data.tradeId)) return;
    m_tradeIds.insert(data.tradeId);
    m_tradeList << data;
    // Its place found among the sorted rows: sorting a day of deals again for every deal pushed
    // cost more than the pushes' interval, and the queue of deals grew without end.
    const int row = sortedTradeRowFor(data);
    m_pTradeTable->insertRow(row);
    m_pTradeTable->myUpdateGeometry();
    insertTradeRowData(row, data);
    materializeVisibleTrades();
}

void AppEntrustWidget::slotHandleDebouncedInput()
{
    QV_LOG_DEBUG(kLog, "=======Debounced input:%s", m_pSearchEdit->text().toUtf8().constData());
    applySearch();
}

bool AppEntrustWidget::matchesSearch(const QString& needle, const TradeEntrustNodeData& d)
{
    return needle.isEmpty() || d.code.indexOf(needle) >= 0 || d.name.indexOf(needle) >= 0;
}

void AppEntrustWidget::applySearch()
{
    const QString text = m_pSearchEdit->text();
    const QString needle = text.isEmpty() ? QString() : text.trimmed().toUpper();
    CustomTable* t = m_pEntrustTable;
    const int col = entrustColumn(KeyCode);
    const int nameCol = entrustColumn(KeyName);
    // The header's per-section notices would relayout the view once per row: it is told once.
    QHeaderView* rows = t->verticalHeader();
    bool changed = false;
    const bool blocked = rows->blockSignals(true);
    for (int row = 0; row < t->rowCount(); ++row) {
        QTableWidgetItem* code = t->item(row, col);
        if (!code) continue;
        const bool hide = !needle.isEmpty() && code->data(RoleCode).toString().indexOf(needle) < 0
                          && t->item(row, nameCol)->text().indexOf(needle) < 0;
        if (rows->isSectionHidden(row) != hide) {
            rows->setSectionHidden(row, hide);
            changed = true;
        }
    }
    rows->blockSignals(blocked);
    if (changed) {
        t->myUpdateGeometry();
        t->viewport()->update();
    }
    materializeVisible();
}

void AppEntrustWidget::applySearchToRow(int row)
{
    const QString text = m_pSearchEdit->text();
    if (row < 0 || (text.isEmpty() && !m_pEntrustTable->isRowHidden(row))) return;
    const QString needle = text.isEmpty() ? QString() : text.trimmed().toUpper();
    const bool hide = !matchesSearch(needle, recordAt(row));
    if (m_pEntrustTable->isRowHidden(row) == hide) return;
    m_pEntrustTable->setRowHidden(row, hide);
    // The view would move the cell widgets of the rows below only at its next timer, after it
    // painted those rows moved: they are placed now, and every row is painted again, since at
    // the list's end the scroll offset moves with the row's height.
    m_pEntrustTable->myUpdateGeometry();
    m_pEntrustTable->viewport()->update();
}

void AppEntrustWidget::onFilterClicked()
{
    auto* button = qobject_cast<PRadioButton*>(sender());
    const int kind = m_filterButtons.indexOf(button);
    if (kind < 0) return;
    for (PRadioButton* b : m_filterButtons) {
        if (b->IsClicked()) {
            b->ClearState();
            break;
        }
    }
    button->SetClicked(true);
    m_pEntrustTable->setColumnHidden(entrustColumn(KeyFillTime), kind == 1 || kind == 3);
    applyFilter(kind);
    m_pEntrustTable->setCurrentItem(nullptr);
    m_pEntrustTable->setFocus(Qt::OtherFocusReason);
}

void AppEntrustWidget::onEntrustSort()
{
    if (m_showList.isEmpty()) return;
    QString current;
    if (m_pEntrustTable->currentIndex().isValid()) {
        if (QTableWidgetItem* item = m_pEntrustTable->item(m_pEntrustTable->currentRow(), entrustColumn(KeyCode)))
            current = item->data(RoleOrderId).toString();
    }
    refillEntrust(preparedList());
    const int row = current.isEmpty() ? -1 : rowOfOrder(current);
    if (row >= 0) {
        m_bCurrentChangeArmed = false;
        m_pEntrustTable->setCurrentItem(m_pEntrustTable->item(row, entrustColumn(KeyCode)));
        m_bCurrentChangeArmed = true;
        m_pEntrustTable->verticalScrollBar()->setValue(0);
    }
}

void AppEntrustWidget::onTradeSort()
{
    if (m_tradeList.isEmpty()) return;
    QList<TradeOverInfoData> sorted = m_tradeList;
    const int column = m_pTradeTable->getSortCoulunm();
    sortTrades(sorted, column < 0 ? -1 : m_pTradeHeaderOrder->getLogicalByVisual(column),
               m_pTradeTable->sortIndicatorOrder());
    fillTradeTable(sorted);
}

void AppEntrustWidget::onRowClicked(QTableWidgetItem* item)
{
    if (!item) return;
    QTableWidgetItem* first = m_pEntrustTable->item(item->row(), entrustColumn(KeyCode));
    if (!first) return;
    const auto d = first->data(RoleRecord).value<TradeEntrustNodeData>();
    if (d.code == m_selectedStock.code && d.exchange == m_selectedStock.exchange) return;
    pickRowStock(m_selectedStock, d.code, d.name, d.exchange);
    m_selectedStock.lastPrice = d.price;
    m_selectedStock.tradingUnit = toInt(d.volume);
    emit sigEntrustClick(m_selectedStock);
}

void AppEntrustWidget::onTradeRowClicked(QTableWidgetItem* item)
{
    if (!item) return;
    QTableWidgetItem* first = m_pTradeTable->item(item->row(), tradeColumn(TKeyCode));
    if (!first) return;
    const auto d = first->data(RoleRecord).value<TradeOverInfoData>();
    if (d.code == m_selectedStock.code && d.exchange == m_selectedStock.exchange) return;
    pickRowStock(m_selectedStock, d.code, d.name, d.exchange);
    m_selectedStock.lastPrice = d.price;
    m_selectedStock.tradingUnit = toInt(d.volume);
    emit sigEntrustClick(m_selectedStock);
}
