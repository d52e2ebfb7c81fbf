// Today's orders: the rows of orders sent and not yet reported, the order just sent, the modify windows.
#include "AppEntrustWidget.h"

#include "AppEntrustWidgetShared.h"
#include "CellPlacingDelegate.h"
#include "ChgPriceView.h"
#include "ElidedCellTips.h"
#include "LineTip.h"
#include "MyCellWidget.h"
#include "OperateButtons.h"
#include "TradePrompts.h"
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

// --- Orders sent, awaiting their first report --------------------------------------

bool AppEntrustWidget::isSentOrder(const TradeEntrustNodeData& order) { return order.orderId.startsWith(kSentMark); }

void AppEntrustWidget::onOrderAwaiting(int requestId)
{
    if (!m_bTradeLogin) return;
    SentOrder sent;
    // Not awaited any more: its answer or report came first, and shows it.
    if (!OMSTradeChannel::getInstance()->awaitedOrder(requestId, &sent.row, &sent.knownIds)) return;
    // Rows the page had before are other orders, also one the channel has not listed yet.
    for (const auto& d : m_entrustList)
        if (!isSentOrder(d)) sent.knownIds.insert(d.orderId);
    sent.row.orderId = sentOrderKey(requestId);
    sent.row.statusText = txt(kTextSent);
    sent.row.statusInfo = txt(kTextSentInfo);
    m_sentOrders[requestId] = sent;
    showSentOrder(sent.row);
}

void AppEntrustWidget::onOrderOutcomeUnknown(int requestId)
{
    const auto it = m_sentOrders.find(requestId);
    if (it == m_sentOrders.end()) return;
    // Unknown, not failed: the row stays and its report will still replace it.
    it->second.row.statusText = txt(kTextSentUnknown);
    it->second.row.statusInfo = txt(kTextSentUnknownInfo);
    showSentOrder(it->second.row);
}

void AppEntrustWidget::onOrderAnswered(int requestId, int errorId)
{
    // A refusal has no order to show (a report of it, if any, brings its own row); an
    // acceptance keeps the row until the report or the list brings the order.
    if (errorId != 0) dropSentOrder(requestId);
}

void AppEntrustWidget::showSentOrder(const TradeEntrustNodeData& row)
{
    const int at = m_entrustPos.value(row.orderId, -1);
    if (at >= 0 && at < m_entrustList.size() && m_entrustList.at(at).orderId == row.orderId) {
        m_entrustList[at] = row;
    } else {
        m_entrustPos.insert(row.orderId, m_entrustList.size());
        m_entrustList << row;
    }
    if (isHidden() || !onGuiThread()) {
        m_bStale = true;
        return;
    }
    const int shown = m_showPos.value(row.orderId, -1);
    const bool listed = shown >= 0 && shown < m_showList.size() && m_showList.at(shown).orderId == row.orderId;
    if (listed) m_showList[shown] = row;
    const int existing = rowOfOrder(row.orderId);
    if (existing >= 0) {
        updateRowData(existing, row);
        return;
    }
    if (!matchesFilter(m_nFilterType, row)) return;
    if (!listed) {
        m_showPos.insert(row.orderId, m_showList.size());
        m_showList << row;
    }
    // At its sorted place, as a pushed order; not announced as the new order (it has no id).
    insertSortedRow(row);
    materializeVisible();
}

void AppEntrustWidget::dropSentOrder(int requestId)
{
    const auto it = m_sentOrders.find(requestId);
    if (it == m_sentOrders.end()) return;
    const QString key = it->second.row.orderId;
    m_sentOrders.erase(it);
    const int at = m_entrustPos.value(key, -1);
    if (at >= 0 && at < m_entrustList.size() && m_entrustList.at(at).orderId == key) {
        m_entrustList.removeAt(at);
        rebuildEntrustPos();
    }
    const int shown = m_showPos.value(key, -1);
    if (shown >= 0 && shown < m_showList.size() && m_showList.at(shown).orderId == key) {
        m_showList.removeAt(shown);
        rebuildShowPos();
    }
    const int row = rowOfOrder(key);
    if (row < 0) return;
    m_bCurrentChangeArmed = false;
    removeEntrustRow(row);
    QTimer::singleShot(0, this, [this] { m_bCurrentChangeArmed = true; });
}

void AppEntrustWidget::claimSentOrder(const TradeEntrustNodeData& row)
{
    if (m_sentOrders.empty() || isSentOrder(row)) return;
    // The oldest sent order it can be, as the channel pairs reports with requests.
    for (auto& entry : m_sentOrders) {
        if (entry.second.knownIds.contains(row.orderId) || !sameSentOrder(entry.second.row, row)) continue;
        const int requestId = entry.first;
        for (auto& other : m_sentOrders) other.second.knownIds.insert(row.orderId);
        dropSentOrder(requestId);
        return;
    }
}

void AppEntrustWidget::mergeSentOrders(const QList<TradeEntrustNodeData>& listed, bool wholeList)
{
    if (m_sentOrders.empty()) return;
    for (const auto& d : listed) claimSentOrder(d);
    if (wholeList) {
        // The order system's whole list without it, and the channel waits no more: its
        // acceptance came without a row, or it never reached the system. Nothing will replace it.
        QList<int> gone;
        for (const auto& entry : m_sentOrders)
            if (!OMSTradeChannel::getInstance()->awaitedOrder(entry.first, nullptr)) gone << entry.first;
        for (int id : gone) dropSentOrder(id);
    }
    for (const auto& entry : m_sentOrders) {
        const TradeEntrustNodeData& row = entry.second.row;
        if (m_entrustPos.contains(row.orderId)) continue;
        m_entrustPos.insert(row.orderId, m_entrustList.size());
        m_entrustList << row;
    }
}

// --- The order just sent ------------------------------------------------------------

void AppEntrustWidget::expectNewOrder()
{
    // Its report may have come just before the ticket said it sent it.
    if (!m_lastNewOrder.isEmpty() && now() - m_lastNewAt <= 2000 && rowOfOrder(m_lastNewOrder) >= 0) {
        m_bRevealPending = false;
        revealOrder(m_lastNewOrder);
        return;
    }
    m_bRevealPending = true;
    m_revealUntil = now() + m_answerLimitMs;
}

void AppEntrustWidget::noteFreshOrders()
{
    const QStringList fresh = m_freshOrders;
    m_freshOrders.clear();
    for (int i = fresh.size() - 1; i >= 0; --i) {
        if (rowOfOrder(fresh.at(i)) >= 0) return noteNewOrder(fresh.at(i));
    }
}

void AppEntrustWidget::noteNewOrder(const QString& orderId)
{
    m_lastNewOrder = orderId;
    m_lastNewAt = now();
    if (!m_bRevealPending) return;
    if (now() > m_revealUntil) {
        m_bRevealPending = false;
        return;
    }
    m_bRevealPending = false;
    revealOrder(orderId);
}

void AppEntrustWidget::revealOrder(const QString& orderId)
{
    const int row = rowOfOrder(orderId);
    if (row < 0 || isHidden()) return;
    QTableWidgetItem* item = m_pEntrustTable->item(row, entrustColumn(KeyCode));
    if (!item) return;
    // Selected and in sight; not a pick: the ticket keeps its stock.
    m_pEntrustTable->setCurrentItem(item);
    m_pEntrustTable->scrollToItem(item, QAbstractItemView::EnsureVisible);
    materializeVisible();
}

// --- Modify windows ----------------------------------------------------------------

int AppEntrustWidget::openModifyWindows() const
{
    int n = 0;
    for (const auto& w : m_modifyWindows) n += !w.isNull() && w->isVisible();
    return n;
}

void AppEntrustWidget::openModifyForRow(int row)
{
    if (checkTradeLock() || row < 0) return;
    m_editNode = recordAt(row);
    if (m_busy.contains(m_editNode.orderId) || m_asking.contains(m_editNode.orderId)) return;
    // The modify window and the change it sends carry whole shares: a fractional order would go
    // out cut to a whole number. Refused as the row's own change refuses it.
    if (!wholeQuantity(m_editNode.volume)) {
        notice(-1, txt(475), txt(kTextChangeNotSentFraction));
        return;
    }
    const StockSearch stock = m_editNode.exchange == 9
                                  ? StockSearchCache::getInstance()->usGet(m_editNode.code)
                                  : StockSearchCache::getInstance()->quickGet(m_editNode.code, m_editNode.exchange);
    if (stock.kind == -1) {
        // The search index knows no instrument of this market and code (a market the terminal
        // does not list): the window would have no steps or lots to check against.
        notice(-1, txt(394), txt(9161));
        return;
    }
    openModifyWindow(stock, m_editNode.price);
}

void AppEntrustWidget::openModifyWindow(const StockSearch& stock, double price)
{
    int index = -1;
    for (int i = 0; i < kModifySlots; ++i) {
        // A closed window is free at once, before its deletion runs.
        if (m_modifyWindows[i].isNull() || !m_modifyWindows[i]->isVisible()) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        notice(-1, txt(394), txt(858));
        return;
    }
    if (!g_modifyFactory) return;
    ModifyRequest request;
    request.slot = kFirstModifySlot + index;
    request.title = txt(496);
    request.stock = stock;
    request.order = m_editNode;
    request.price = price;
    QWidget* window = g_modifyFactory(this, request);
    if (!window) return;
    m_modifyWindows[index] = window;
    window->setAttribute(Qt::WA_DeleteOnClose);
    QWidget* top = this->window();
    const QPoint centre = top->contentsRect().center();
    const int n = index + 1;
    window->move(top->mapToGlobal(
        QPoint(centre.x() + 20 * n - window->width() / 2, centre.y() + 25 * n - window->height() / 2)));
    window->show();
    window->raise();
    window->activateWindow();
}
