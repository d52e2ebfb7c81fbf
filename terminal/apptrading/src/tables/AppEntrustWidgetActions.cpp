// Today's orders: the row menu, keys and in-row editor, cancels and changes, their answers and deadlines.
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

// --- Context menu, keys, in-row editor --------------------------------------------------

void AppEntrustWidget::onContextMenu(const QPoint& pos)
{
    const int y = pos.y() - m_pEntrustTable->y() - m_pSplitter->y() - m_pEntrustTable->horizontalHeader()->height();
    if (y <= 0) return;
    const QPoint inView = m_pEntrustTable->viewport()->mapFrom(this, pos);
    QTableWidgetItem* under = m_pEntrustTable->itemAt(inView);
    m_menuOrderId.clear();
    m_bMenuOverOrder = under != nullptr;
    if (!under) return;
    QTableWidgetItem* first = m_pEntrustTable->item(under->row(), entrustColumn(KeyCode));
    const bool cancellable = first && first->data(RoleCancellable).toBool();
    const auto d = first ? first->data(RoleRecord).value<TradeEntrustNodeData>() : TradeEntrustNodeData();
    m_menuOrderId = d.orderId;
    const bool busy = m_busy.contains(d.orderId) || m_asking.contains(d.orderId);
    m_pModifyAction->setVisible(cancellable && d.exchange != 5 && d.exchange != 6);
    m_pCancelAction->setVisible(cancellable);
    m_pModifyAction->setEnabled(!busy);
    m_pCancelAction->setEnabled(!busy);
    m_pAllCancelAction->setVisible(true);
    m_pAllCancelAction->setEnabled(!m_cancelAllUnderway);
    m_pMenu->exec(QCursor::pos());
}

int AppEntrustWidget::rowOfEditor(const QObject* editor) const
{
    if (!editor) return -1;
    const int row = rowOfOrder(editor->property("orderId").toString());
    return row >= 0 && editorAt(row) == editor ? row : -1;
}

int AppEntrustWidget::rowOfButtons(const QObject* buttons) const
{
    if (!buttons) return -1;
    const int column = entrustColumn(KeyButtons);
    for (int row = 0; row < m_pEntrustTable->rowCount(); ++row) {
        QTableWidgetItem* item = m_pEntrustTable->item(row, column);
        if (item && item->data(Qt::UserRole).value<QObject*>() == buttons) return row;
    }
    return -1;
}

void AppEntrustWidget::onEditorStepped()
{
    auto* editor = qobject_cast<ChgPriceView*>(sender());
    if (!editor || rowOfEditor(editor) < 0) return;
    if (m_tipEditor && m_tipEditor != editor) {
        // Another row's unconfirmed price goes back when the user steps elsewhere.
        ChgPriceView* old = m_tipEditor;
        m_tipEditor.clear();
        const int oldRow = rowOfEditor(old);
        if (oldRow >= 0) old->setValueSilently(m_pEntrustTable->item(oldRow, entrustColumn(KeyPrice))->data(kNumberRole).toDouble());
    }
    m_tipEditor = editor;
    showPriceTip(editor);
}

void AppEntrustWidget::showPriceTip(ChgPriceView* editor)
{
    if (!isVisible()) return;
    const QPoint below = editor->mapToGlobal(QPoint(0, editor->height()));
    m_pPriceTip->setGeometry(below.x(), below.y(), std::max(editor->width(), 100), 35);
    m_pPriceTip->show();
    m_pPriceTip->stopHideTimer();
}

void AppEntrustWidget::onEditorOk()
{
    // Guarded: the confirmation below runs its own event loop, in which a push may remove the
    // row and free its editor.
    QPointer<ChgPriceView> editor = m_tipEditor.data();
    m_pPriceTip->hide();
    m_pPriceTip->stopHideTimer();
    const int row = rowOfEditor(editor);
    if (row < 0) {
        m_tipEditor.clear();
        return;
    }
    QTableWidgetItem* priceItem = m_pEntrustTable->item(row, entrustColumn(KeyPrice));
    const double oldPrice = priceItem->data(kNumberRole).toDouble();
    const TradeEntrustNodeData d = recordAt(row);
    auto restore = [&] {
        m_tipEditor.clear();
        // Only while the editor still stands for this order.
        if (editor && editor->property("orderId").toString() == d.orderId) editor->setValueSilently(oldPrice);
    };
    if (checkTradeLock()) return restore();
    if (m_busy.contains(d.orderId) || m_asking.contains(d.orderId)) return restore();
    m_pEntrustTable->setFocus(Qt::OtherFocusReason);
    const QString text = editor->getLText().remove(QLatin1Char(','));
    bool ok = false;
    const double price = text.toDouble(&ok);
    if (!ok || !std::isfinite(price) || price <= 0 || Utility::isEqualnumber(price, oldPrice)) return restore();
    if (!editor->isPriceOnGrid()) return restore();
    if (!wholeQuantity(d.volume)) {
        notice(-1, txt(475), txt(kTextChangeNotSentFraction));
        return restore();
    }
    Prompt p;
    p.kind = PromptKind::Change;
    p.title = txt(470);
    // As the order confirmation reads its lines: code, kind, side, quantity, the price the
    // order will have (its amount is worked out from it), validity.
    p.lines = {getCodeText(d.code, d.exchange, d.securityKind), d.orderTypeText,
               getDirectionOffsetText(d.side, d.openClose), QString::number(d.volume, 'g', 6),
               Utility::doubleToStringNoRound(price, 3), txt(269)};
    p.position = mapToGlobal(QPoint(geometry().right() / 2 - 150, geometry().top() + 50));
    if (ReadLocalDataBase::GetInstance()->SearchDataBase(ReadLocalDataBase::ModifyOrderWindow) && prompt(p) != 1)
        return restore();
    // The order may have been filled or cancelled while the user decided.
    const int still = rowOfOrder(d.orderId);
    if (still < 0 || !isCancellable(recordAt(still))) return restore();
    m_tipEditor.clear();
    TradeEntrustUpdateData update;
    update.orderId = d.orderId;
    update.price = price;
    update.volume = toInt(d.volume);
    sendUpdateOrder(update);
}

void AppEntrustWidget::onEditorCancel()
{
    ChgPriceView* editor = m_tipEditor;
    m_tipEditor.clear();
    m_pPriceTip->hide();
    m_pPriceTip->stopHideTimer();
    m_pEntrustTable->setFocus(Qt::OtherFocusReason);
    const int row = rowOfEditor(editor);
    if (row < 0) return;
    const TradeEntrustNodeData d = recordAt(row);
    m_pEntrustTable->item(row, entrustColumn(KeyPrice))->setData(kNumberRole, d.price);
    setEditorValue(editor, d);
}

void AppEntrustWidget::restorePrice(const QString& orderId)
{
    const int row = rowOfOrder(orderId);
    if (row < 0) return;
    if (ChgPriceView* editor = editorAt(row)) {
        if (m_tipEditor == editor) {
            m_tipEditor.clear();
            m_pPriceTip->hide();
        }
        editor->setValueSilently(m_pEntrustTable->item(row, entrustColumn(KeyPrice))->data(kNumberRole).toDouble());
    }
}

// --- Cancel ------------------------------------------------------------------------------

bool AppEntrustWidget::connected() const
{
    return m_connected ? m_connected() : OMSTradeChannel::getInstance()->isomsConnect();
}

void AppEntrustWidget::slotCancelOrder()
{
    if (checkTradeLock()) return;
    const int row = rowOfButtons(sender());
    if (row < 0) return;
    const TradeEntrustNodeData d = recordAt(row);
    if (m_busy.contains(d.orderId) || m_asking.contains(d.orderId)) return;
    TradeEntrustCancelData cancel;
    cancel.orderIds << d.orderId;
    if (confirmCancel(d)) {
        QV_LOG_INFO(kLog, "startSignal stockOrderCancel");
        sendCancel(cancel);
    }
}

void AppEntrustWidget::cancelRow(QTableWidgetItem* item)
{
    if (checkTradeLock() || !item) return;
    const int row = item->tableWidget() ? item->row() : -1;
    if (row < 0) return;
    QTableWidgetItem* first = m_pEntrustTable->item(row, entrustColumn(KeyCode));
    if (!first || !first->data(RoleCancellable).toBool()) return;
    const TradeEntrustNodeData d = recordAt(row);
    if (m_busy.contains(d.orderId) || m_asking.contains(d.orderId)) return;
    TradeEntrustCancelData cancel;
    cancel.orderIds << d.orderId;
    if (confirmCancel(d)) sendCancel(cancel);
}

bool AppEntrustWidget::confirmCancel(const TradeEntrustNodeData& d)
{
    // A cancel again after one of unknown outcome: one question, whatever the flags say.
    if (m_unknownRequests.contains(d.orderId)) return confirmRepeat(d, false) && stillTheOrderAsked(d);
    if (!ReadLocalDataBase::GetInstance()->SearchDataBase(ReadLocalDataBase::CancelOrderWindow)) return true;
    Prompt p;
    p.kind = PromptKind::Cancel;
    p.title = txt(440);
    p.lines = {getCodeText(d.code, d.exchange, d.securityKind), d.orderTypeText,
               getDirectionOffsetText(d.side, d.openClose), QString::number(d.volume, 'g', 6),
               Utility::doubleToStringNoRound(d.price, 3), txt(269)};
    p.position = mapToGlobal(QPoint(geometry().right() / 2 - 150, geometry().top() + 50));
    // The answer's deadline starts only when the cancel leaves.
    return promptFor(d.orderId, p) == 1 && stillTheOrderAsked(d);
}

bool AppEntrustWidget::stillTheOrderAsked(const TradeEntrustNodeData& d) const
{
    // The question ran its own event loop: a logout, the lock or a refill may have taken the
    // order away, or another order (after a restart of the order system) hold its id now.
    if (!m_bTradeLogin || !LocalMemoryCache::getInstance()->getAccountLoginStatus()) return false;
    const int at = m_entrustPos.value(d.orderId, -1);
    if (at < 0 || at >= m_entrustList.size() || m_entrustList.at(at).orderId != d.orderId) return false;
    const TradeEntrustNodeData& now = m_entrustList.at(at);
    return isCancellable(now) && now.code == d.code && now.exchange == d.exchange && now.side == d.side
           && now.insertTimeText == d.insertTimeText;
}

void AppEntrustWidget::sendCancel(TradeEntrustCancelData& data)
{
    if (!connected()) {
        notice(-1, txt(394), txt(922));
        return;
    }
    data.account = SystemSingleton::getInstance()->getFoundsAccount();
    QList<quint64> serials;
    QList<int> requestIds;
    for (const QString& id : data.orderIds) {
        serials << markBusy(id, false, 0);
        requestIds << m_busy.value(id).requestId;
    }
    const TradeEntrustCancelData copy = data;
    const CancelCall call = m_cancelCall ? m_cancelCall : CancelCall([](const TradeEntrustCancelData& one) {
        return OMSTradeChannel::getInstance()->reqEntrustCacnel(one);
    });
    QPointer<AppEntrustWidget> self(this);
    QtConcurrent::run([self, call, copy, serials, requestIds] {
        // One request per order, so each order learns whether its own cancel left.
        QList<QPair<QString, int>> results;
        for (int i = 0; i < copy.orderIds.size(); ++i) {
            TradeEntrustCancelData one = copy;
            one.orderIds = QStringList{copy.orderIds.at(i)};
            one.requestId = requestIds.value(i);
            results << qMakePair(one.orderIds.front(), call(one));
        }
        QMetaObject::invokeMethod(qApp, [self, results, serials] {
                if (self) self->onSendResults(false, results, serials);
            }, Qt::QueuedConnection);
    });
}

void AppEntrustWidget::slotAllCancel(bool)
{
    if (checkTradeLock() || isHidden()) return;
    // Repeats (a held key, a second click) are ignored while one is being asked or sent.
    if (m_cancelAllUnderway) return;
    TradeEntrustCancelData cancel;
    for (const auto& d : m_entrustList) {
        if (isOrderStatusActive(d.status, 4) && !m_busy.contains(d.orderId) && !m_asking.contains(d.orderId))
            cancel.orderIds << d.orderId;
    }
    m_cancelAllUnderway = true;
    m_cancelAllDeadline = 0; // no deadline while the user decides
    if (ReadLocalDataBase::GetInstance()->SearchDataBase(ReadLocalDataBase::AllRepealWindow)) {
        Prompt p;
        p.kind = PromptKind::CancelAll;
        p.title = txt(494);
        p.lines = {QStringLiteral("     ") + txt(493).arg(cancel.orderIds.size())};
        if (prompt(p) != 1) {
            m_cancelAllUnderway = false;
            return;
        }
        // Orders that left the working states or got a cancel of their own meanwhile.
        QStringList still;
        for (const QString& id : cancel.orderIds) {
            const int at = m_entrustPos.value(id, -1);
            const bool known = at >= 0 && at < m_entrustList.size() && m_entrustList.at(at).orderId == id;
            if (known && isOrderStatusActive(m_entrustList.at(at).status, 4) && !m_busy.contains(id)) still << id;
        }
        cancel.orderIds = still;
        // Logged out or locked while the user decided: nothing goes.
        if (!m_bTradeLogin || !LocalMemoryCache::getInstance()->getAccountLoginStatus()) {
            m_cancelAllUnderway = false;
            return;
        }
    }
    QV_LOG_INFO(kLog, "startSignal stockAllOrderCancel");
    if (cancel.orderIds.isEmpty() || !connected()) {
        m_cancelAllUnderway = false;
        if (!connected()) notice(-1, txt(394), txt(922));
        return;
    }
    m_cancelAllIds = QSet<QString>(cancel.orderIds.begin(), cancel.orderIds.end());
    m_cancelAllDeadline = now() + m_answerLimitMs;
    m_pAllCancelBtn->setEnabled(false);
    sendCancel(cancel);
    if (!m_pDeadlineTimer->isActive()) m_pDeadlineTimer->start();
}

void AppEntrustWidget::cancelAllIfAny()
{
    if (!m_entrustList.isEmpty()) slotAllCancel(true);
}

// --- Change --------------------------------------------------------------------------

void AppEntrustWidget::slotModifyConfirmed(int quantity, double price, int, QString orderId)
{
    if (QWidget* w = qobject_cast<QWidget*>(sender())) w->close();
    TradeEntrustUpdateData update;
    update.orderId = orderId;
    update.price = price;
    update.volume = quantity;
    sendUpdateOrder(update);
}

void AppEntrustWidget::sendUpdateOrder(TradeEntrustUpdateData& data)
{
    const QString oldOrder = m_strUpdateOrder;
    m_pendingUpdate = data;
    m_strUpdateOrder = data.orderId;
    m_dblUpdatePrice = data.price;
    QV_LOG_INFO(kLog, "startSignal updateOrder strOldOrder: %s , m_strUpdateOrder: %s , m_dblUpdatePrice: %f",
                oldOrder.toUtf8().constData(), m_strUpdateOrder.toUtf8().constData(), m_dblUpdatePrice);
    if (m_busy.contains(data.orderId) || m_asking.contains(data.orderId)) {
        // One change or cancel per order at a time; this one is not sent, and the trader hears so.
        restorePrice(data.orderId);
        m_strUpdateOrder.clear();
        m_dblUpdatePrice = 0;
        notice(-1, txt(475), txt(kTextChangeNotSentBusy));
        return;
    }
    // A change carries whole shares: a fractional order's would go out cut.
    const int row = rowOfOrder(data.orderId);
    if (row >= 0 && !wholeQuantity(recordAt(row).volume)) {
        restorePrice(data.orderId);
        m_strUpdateOrder.clear();
        m_dblUpdatePrice = 0;
        notice(-1, txt(475), txt(kTextChangeNotSentFraction));
        return;
    }
    if (m_unknownRequests.contains(data.orderId)) {
        const int row = rowOfOrder(data.orderId);
        const bool asked = row >= 0 && confirmRepeat(recordAt(row), true);
        // The order may have ended, or got another request, while the user decided.
        const int still = rowOfOrder(data.orderId);
        if (!asked || still < 0 || !isCancellable(recordAt(still)) || m_busy.contains(data.orderId)) {
            restorePrice(data.orderId);
            m_strUpdateOrder.clear();
            m_dblUpdatePrice = 0;
            return;
        }
    }
    if (!m_bOmsConnected) {
        if (!m_strUpdateOrder.isEmpty()) restorePrice(m_strUpdateOrder);
        m_strUpdateOrder.clear();
        m_dblUpdatePrice = 0;
        notice(-1, txt(475), txt(464) + QStringLiteral(":   ") + txt(85));
        return;
    }
    sendUpdate(data);
}

void AppEntrustWidget::sendUpdate(TradeEntrustUpdateData& data)
{
    m_strUpdateOrder.clear();
    m_dblUpdatePrice = 0;
    m_strSendingOrder = data.orderId;
    data.account = SystemSingleton::getInstance()->getFoundsAccount();
    if (!connected()) {
        restorePrice(data.orderId);
        notice(-1, txt(394), txt(922));
        return;
    }
    const int row = rowOfOrder(data.orderId);
    const QList<quint64> serials{markBusy(data.orderId, true, row >= 0 ? recordAt(row).price : 0)};
    Underway& u = m_busy[data.orderId];
    u.price = data.price;
    u.volume = data.volume;
    data.requestId = u.requestId;
    const TradeEntrustUpdateData copy = data;
    const UpdateCall call = m_updateCall ? m_updateCall : UpdateCall([](const TradeEntrustUpdateData& one) {
        return OMSTradeChannel::getInstance()->reqEntrustUpdate(one);
    });
    QPointer<AppEntrustWidget> self(this);
    QtConcurrent::run([self, call, copy, serials] {
        const QList<QPair<QString, int>> results{qMakePair(copy.orderId, call(copy))};
        QMetaObject::invokeMethod(qApp, [self, results, serials] {
                if (self) self->onSendResults(true, results, serials);
            }, Qt::QueuedConnection);
    });
}

void AppEntrustWidget::onSendResults(bool change, const QList<QPair<QString, int>>& results,
                                     const QList<quint64>& serials)
{
    // A request that did not leave has no answer to wait for: the user hears of it now, not as
    // an unknown outcome when its time runs out. One already answered (the order system's own
    // "not connected" answer) is not told twice.
    bool failed = false;
    for (int i = 0; i < results.size(); ++i) {
        const QString& id = results.at(i).first;
        if (results.at(i).second == 0) continue;
        QV_LOG_ERROR(kLog, "order %s: the %s was not sent, result %d", id.toUtf8().constData(),
                     change ? "change" : "cancel", results.at(i).second);
        auto it = m_busy.constFind(id);
        if (it == m_busy.constEnd() || it.value().serial != serials.value(i)) continue;
        releaseBusy(id);
        if (change) restorePrice(id);
        if (m_cancelAllIds.remove(id) && m_cancelAllIds.isEmpty()) {
            m_cancelAllUnderway = false;
            m_cancelAllDeadline = 0;
            m_pAllCancelBtn->setEnabled(true);
        }
        failed = true;
    }
    if (failed) notice(-1, change ? txt(475) : txt(474), txt(464) + QStringLiteral(":   ") + txt(511));
}

// --- Answers -------------------------------------------------------------------------

void AppEntrustWidget::slotRespEntrustCancel(QV::RspInfoField info) { slotRespEntrustCancelOf(QString(), 0, info); }

void AppEntrustWidget::slotRespEntrustUpdate(QV::RspInfoField info) { slotRespEntrustUpdateOf(m_strSendingOrder, 0, info); }

void AppEntrustWidget::slotRespEntrustCancelOf(QString orderId, int requestId, QV::RspInfoField info)
{
    if (!orderId.isEmpty()) endRequestOf(orderId, requestId);
    if (info.ErrorID == 0) return;
    if (!orderId.isEmpty()) m_refusalTold.insert(orderId);
    notice(info.ErrorID, txt(474), txt(464) + QStringLiteral(":   ") + refusalText(info));
}

void AppEntrustWidget::slotRespEntrustUpdateOf(QString orderId, int requestId, QV::RspInfoField info)
{
    if (!orderId.isEmpty()) endRequestOf(orderId, requestId);
    if (info.ErrorID == 0) return;
    // Only the refused order's editor goes back, whatever was sent after it.
    restorePrice(orderId);
    if (!orderId.isEmpty()) m_refusalTold.insert(orderId);
    notice(info.ErrorID, txt(475), txt(464) + QStringLiteral(":   ") + refusalText(info));
}

void AppEntrustWidget::onServiceStatus(MsgServiceStatus& status)
{
    if (status.type != 2) return;
    m_bOmsConnected = status.state != 1;
    // The channel forgets its lists when the link goes; they are complete again at the next
    // list answer, which also tells what became of the changes and cancels the loss cut.
    if (status.state == 1) {
        m_bCacheIncomplete = true;
        for (auto it = m_busy.begin(); it != m_busy.end(); ++it) it.value().cut = true;
        for (auto it = m_unknownRequests.begin(); it != m_unknownRequests.end(); ++it) it.value().cut = true;
    }
}

// --- Requests under way ------------------------------------------------------------

quint64 AppEntrustWidget::markBusy(const QString& orderId, bool change, double oldPrice)
{
    m_refusalTold.remove(orderId);
    Underway u;
    u.deadline = now() + m_answerLimitMs;
    u.change = change;
    u.oldPrice = oldPrice;
    u.serial = ++m_nextSerial;
    u.requestId = OMSTradeChannel::newRequestId();
    const int at = m_entrustPos.value(orderId, -1);
    if (at >= 0 && at < m_entrustList.size() && m_entrustList.at(at).orderId == orderId) {
        // As the order notices name an order: the request, its id, stock, side and quantity.
        const TradeEntrustNodeData& d = m_entrustList.at(at);
        u.named = txt(change ? 457 : 458) + QStringLiteral("  ") + txt(454) + QStringLiteral(": ") + orderId
                  + QStringLiteral("  ") + getCodeText(d.code, d.exchange, d.securityKind) + QLatin1Char(' ') + d.name
                  + QStringLiteral("  ") + getDirectionOffsetText(d.side, d.openClose).trimmed() + QLatin1Char(' ')
                  + quantityText(d.volume, d.fractional);
    } else {
        u.named = txt(change ? 457 : 458) + QStringLiteral("  ") + txt(454) + QStringLiteral(": ") + orderId;
    }
    m_busy.insert(orderId, u);
    refreshRowActions(orderId);
    if (!m_pDeadlineTimer->isActive()) m_pDeadlineTimer->start();
    return u.serial;
}

void AppEntrustWidget::releaseBusy(const QString& orderId)
{
    if (m_busy.remove(orderId) == 0) return;
    refreshRowActions(orderId);
}

void AppEntrustWidget::endRequest(const QString& orderId)
{
    m_unknownRequests.remove(orderId);
    if (m_busy.contains(orderId)) releaseBusy(orderId);
    else refreshRowActions(orderId);
    if (m_cancelAllIds.remove(orderId) && m_cancelAllIds.isEmpty()) {
        m_cancelAllUnderway = false;
        m_cancelAllDeadline = 0;
        m_pAllCancelBtn->setEnabled(true);
    }
    settleUnknown(orderId);
}

void AppEntrustWidget::settleUnknownRequest(const QString& orderId)
{
    if (m_unknownRequests.remove(orderId) == 0) return;
    refreshRowActions(orderId);
    settleUnknown(orderId);
}

void AppEntrustWidget::endRequestOf(const QString& orderId, int requestId)
{
    const auto busy = m_busy.constFind(orderId);
    const auto unknown = m_unknownRequests.constFind(orderId);
    if (requestId <= 0 || (busy != m_busy.constEnd() && busy.value().requestId == requestId)) {
        // Answered in order: an older request of unknown outcome was answered before it.
        endRequest(orderId);
        return;
    }
    if (unknown != m_unknownRequests.constEnd() && unknown.value().requestId == requestId) settleUnknownRequest(orderId);
}

void AppEntrustWidget::settleByReport(const TradeEntrustNodeData& data)
{
    if (isFinalStatus(data.status)) return endRequest(data.orderId);
    const int exec = data.execType; // 4 cancel refused, 5 change refused, 10 replaced
    if (exec != 4 && exec != 5 && exec != 10) return;
    const bool change = exec != 4;
    const auto busy = m_busy.constFind(data.orderId);
    const auto unknown = m_unknownRequests.constFind(data.orderId);
    const bool busyOne = busy != m_busy.constEnd() && busy.value().change == change;
    const bool unknownOne = unknown != m_unknownRequests.constEnd() && unknown.value().change == change;
    const auto asked = [&](const Underway& u) {
        return std::fabs(u.price - data.price) < 1e-9 && std::fabs(u.volume - data.volume) < 1e-9;
    };
    if (exec == 10 && busyOne && unknownOne && !asked(unknown.value()) && !asked(busy.value())) {
        // At a price neither asked for: what our requests did cannot be told apart.
        endRequest(data.orderId);
        return;
    }
    // The order system takes one order's requests in the order they came: the oldest first,
    // unless the order now has the price of the later one.
    if (unknownOne && !(exec == 10 && busyOne && asked(busy.value()) && !asked(unknown.value()))) {
        settleUnknownRequest(data.orderId);
        return;
    }
    if (busyOne) endRequest(data.orderId);
}

void AppEntrustWidget::settleByList(const std::function<const TradeEntrustNodeData*(const QString&)>& listed)
{
    const auto find = [&](const QString& id) -> const TradeEntrustNodeData* {
        if (listed) return listed(id);
        const int at = m_entrustPos.value(id, -1);
        return at >= 0 && at < m_entrustList.size() && m_entrustList.at(at).orderId == id ? &m_entrustList.at(at) : nullptr;
    };
    QStringList ids = m_busy.keys();
    for (const QString& id : m_unknownRequests.keys())
        if (!ids.contains(id)) ids << id;
    for (const QString& id : ids) {
        const TradeEntrustNodeData* found = find(id);
        const Underway busy = m_busy.value(id);
        const Underway unknown = m_unknownRequests.value(id);
        const bool hasBusy = m_busy.contains(id);
        const bool hasUnknown = m_unknownRequests.contains(id);
        if (!found) {
            // Gone from the order system's list: nothing is under way for it any more.
            if ((hasBusy && busy.cut) || (hasUnknown && unknown.cut)) endRequest(id);
            continue;
        }
        const TradeEntrustNodeData row = *found;
        if (isFinalStatus(row.status)) {
            endRequest(id);
            continue;
        }
        const auto shown = [&](const Underway& u) {
            return u.change && std::fabs(u.price - row.price) < 1e-9 && std::fabs(u.volume - row.volume) < 1e-9;
        };
        // A request the loss cut is over: the list shows what it did. One sent since is not.
        if (hasBusy && (busy.cut || shown(busy))) endRequest(id);
        else if (hasUnknown && (unknown.cut || shown(unknown))) settleUnknownRequest(id);
    }
}

QString AppEntrustWidget::statusShown(const TradeEntrustNodeData& data) const
{
    int text = 0;
    const auto busy = m_busy.constFind(data.orderId);
    if (busy != m_busy.constEnd()) text = busy.value().change ? kTextChangeSent : kTextCancelSent;
    else if (m_unknownRequests.contains(data.orderId))
        text = m_unknownRequests.value(data.orderId).change ? kTextChangeUnknown : kTextCancelUnknown;
    if (text == 0 || isFinalStatus(data.status)) return data.statusText;
    const QString shown = txt(text);
    return shown.contains(QLatin1String("%1")) ? shown.arg(data.statusText) : data.statusText;
}

bool AppEntrustWidget::confirmRepeat(const TradeEntrustNodeData& d, bool change)
{
    if (!m_unknownRequests.contains(d.orderId)) return true;
    Prompt p;
    p.kind = PromptKind::Repeat;
    p.title = change ? txt(470) : txt(440);
    p.lines = {getCodeText(d.code, d.exchange, d.securityKind) + QLatin1Char(' ') + d.name,
               txt(change ? kTextRepeatChange : kTextRepeatCancel)};
    p.position = mapToGlobal(QPoint(geometry().right() / 2 - 150, geometry().top() + 50));
    return promptFor(d.orderId, p) == 1;
}

void AppEntrustWidget::checkDeadlines()
{
    const qint64 t = now();
    QStringList late;
    for (auto it = m_busy.cbegin(); it != m_busy.cend(); ++it) {
        if (it.value().deadline <= t) late << it.key();
    }
    bool unknown = false;
    for (const QString& id : late) {
        // An order already reported ended has its outcome: nothing is unknown about it.
        if (orderEnded(id)) {
            endRequest(id);
            continue;
        }
        // No answer in time: the outcome is unknown, not failed; the order's later reports
        // still update its row. Its row stays guarded while the request is followed; a repeat
        // (from the row's menu or keys) is asked first.
        const Underway u = m_busy.value(id);
        m_unknownRequests.insert(id, u);
        releaseBusy(id);
        if (u.change) restorePrice(id);
        m_unknown.add(id);
        m_unknownNamed.insert(id, u.named);
        unknown = true;
    }
    if (m_cancelAllUnderway && m_cancelAllDeadline > 0 && m_cancelAllDeadline <= t) {
        m_cancelAllUnderway = false;
        m_cancelAllDeadline = 0;
        // Only what is still unknown: an order settled meanwhile is not named again.
        for (const QString& id : m_cancelAllIds) {
            if (!m_unknownRequests.contains(id) || orderEnded(id)) continue;
            m_unknown.add(id);
            m_unknownNamed.insert(id, m_unknownRequests.value(id).named);
            unknown = true;
        }
        m_cancelAllIds.clear();
        m_pAllCancelBtn->setEnabled(true);
    }
    if (m_busy.isEmpty() && !(m_cancelAllUnderway && m_cancelAllDeadline > 0)) m_pDeadlineTimer->stop();
    if (unknown) showUnknownNotice();
}

void AppEntrustWidget::showUnknownNotice()
{
    if (m_unknown.orders().isEmpty()) return;
    if (m_notice) m_notice(-1, txt(394), txt(9160));
    m_unknown.show(txt(394), composeUnknownNotice(), fontSize());
}

QString AppEntrustWidget::composeUnknownNotice() const
{
    QStringList ids = m_unknown.orders();
    std::sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) { return compareOrderId(a, b) < 0; });
    QStringList lines;
    for (const QString& id : ids) lines << m_unknownNamed.value(id, txt(454) + QStringLiteral(": ") + id);
    lines << txt(9160);
    return lines.join(QLatin1Char('\n'));
}

bool AppEntrustWidget::orderEnded(const QString& orderId) const
{
    const int at = m_entrustPos.value(orderId, -1);
    if (at >= 0 && at < m_entrustList.size() && m_entrustList.at(at).orderId == orderId)
        return isFinalStatus(m_entrustList.at(at).status);
    return false;
}

void AppEntrustWidget::settleUnknown(const QString& orderId)
{
    // The answer or report of one order closes what the notice says of it: the notice goes
    // with the last order it names, and until then names only those still unknown.
    m_unknown.settle(orderId);
    m_unknownNamed.remove(orderId);
    if (m_unknown.widget()) m_unknown.setText(composeUnknownNotice(), fontSize());
}

int AppEntrustWidget::promptFor(const QString& orderId, const Prompt& p)
{
    // Marked while the question is open, so a second click cannot ask again.
    m_asking.insert(orderId);
    refreshRowActions(orderId);
    const int answer = prompt(p);
    m_asking.remove(orderId);
    refreshRowActions(orderId);
    return answer;
}

int AppEntrustWidget::prompt(const Prompt& p)
{
    if (m_prompt) return m_prompt(p);
    QList<QString> lines = p.lines;
    switch (p.kind) {
    case PromptKind::Change: return TradePrompts::DataBase(ReadLocalDataBase::ModifyOrderWindow, p.title, p.position, lines);
    case PromptKind::Cancel: return TradePrompts::DataBase(ReadLocalDataBase::CancelOrderWindow, p.title, p.position, lines);
    case PromptKind::CancelAll:
        return TradePrompts::DataBase(ReadLocalDataBase::AllRepealWindow, p.title, lines.value(0), false, this);
    case PromptKind::Repeat: return showInfo(p.title, lines.join(QLatin1Char('\n')), fontSize(), true, false, this);
    }
    return 0;
}

void AppEntrustWidget::notice(int code, const QString& title, const QString& text)
{
    if (m_notice) return m_notice(code, title, text);
    // The text says it all (a refusal's is made from the error table already). Not modal: a
    // box the trader has not closed yet holds up no answer, push or later notice behind it.
    auto* box = new MessageDialog(title, true, true, nullptr);
    box->SetSizeFont(text, fontSize());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}
