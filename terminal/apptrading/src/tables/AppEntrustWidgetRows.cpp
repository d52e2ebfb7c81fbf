// Today's orders: the rows of both tables and the cell widgets of the rows near the view.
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
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace entrustwidget;

// --- Rows --------------------------------------------------------------------------------

TradeEntrustNodeData AppEntrustWidget::recordAt(int row) const
{
    QTableWidgetItem* item = m_pEntrustTable->item(row, entrustColumn(KeyCode));
    return item ? item->data(RoleRecord).value<TradeEntrustNodeData>() : TradeEntrustNodeData();
}

ChgPriceView* AppEntrustWidget::editorAt(int row) const
{
    QTableWidgetItem* item = m_pEntrustTable->item(row, entrustColumn(KeyPrice));
    return item ? static_cast<ChgPriceView*>(item->data(Qt::UserRole).value<QObject*>()) : nullptr;
}

OperateButtons* AppEntrustWidget::buttonsAt(int row) const
{
    QTableWidgetItem* item = m_pEntrustTable->item(row, entrustColumn(KeyButtons));
    return item ? static_cast<OperateButtons*>(item->data(Qt::UserRole).value<QObject*>()) : nullptr;
}

int AppEntrustWidget::shownRowCount() const
{
    int n = 0;
    for (int row = 0; row < m_pEntrustTable->rowCount(); ++row) n += !m_pEntrustTable->isRowHidden(row);
    return n;
}

int AppEntrustWidget::rowOfOrder(const QString& orderId) const { return m_rowIndex.value(orderId, -1); }

void AppEntrustWidget::rebuildRowIndex()
{
    m_rowIndex.clear();
    const int col = entrustColumn(KeyCode);
    m_rowIndex.reserve(m_pEntrustTable->rowCount());
    for (int row = 0; row < m_pEntrustTable->rowCount(); ++row) {
        if (QTableWidgetItem* item = m_pEntrustTable->item(row, col)) m_rowIndex.insert(item->data(RoleOrderId).toString(), row);
    }
}

void AppEntrustWidget::insertRowData(int row, const TradeEntrustNodeData& data)
{
    QV_LOG_INFO(kLog, "AppEntrustWidget::insertRowData:_______________Start:%s,%d", data.code.toUtf8().constData(),
                data.exchange);
    const bool cancellable = isCancellable(data);
    const bool editable = cancellable && isModifiable(data);
    CustomTable* t = m_pEntrustTable;

    auto* code = makeItem(getCodeText(data.code, data.exchange, data.securityKind), m_font, kLeft);
    code->setData(RoleRecord, QVariant::fromValue(data));
    code->setData(RoleCode, data.code);
    code->setData(RoleOrderId, data.orderId);
    code->setData(RoleCancellable, cancellable);
    code->setData(RoleEditable, editable);
    code->setData(RoleWidgets, false);
    t->setItem(row, entrustColumn(KeyCode), code);
    t->setItem(row, entrustColumn(KeyName), makeItem(data.name, m_font, kLeft));
    t->setItem(row, entrustColumn(KeyStatus), makeItem(QString(), m_font, kRight));
    auto* sideItem = makeItem(QString(), m_font, kRight);
    sideItem->setData(kNumberRole, data.side);
    t->setItem(row, entrustColumn(KeySide), sideItem);

    auto* price = makeItem(editable ? QString() : priceText(data), m_font, kRight);
    price->setData(kNumberRole, data.price);
    price->setData(Qt::UserRole, QVariant::fromValue<QObject*>(nullptr));
    t->setItem(row, entrustColumn(KeyPrice), price);

    auto* volume = makeItem(quantityText(data.volume, data.fractional), m_font, kRight);
    volume->setData(kNumberRole, data.volume);
    t->setItem(row, entrustColumn(KeyVolume), volume);
    auto* filled = makeItem(quantityText(data.tradedVolume, data.fractional), m_font, kRight);
    filled->setData(kNumberRole, data.tradedVolume);
    t->setItem(row, entrustColumn(KeyFilled), filled);
    auto* average = makeItem(averageText(data), m_font, kRight);
    average->setData(kNumberRole, data.averagePrice);
    t->setItem(row, entrustColumn(KeyAverage), average);
    auto* amount = makeItem(amountText(data.tradedAmount), m_font, kRight);
    amount->setData(kNumberRole, data.tradedAmount);
    t->setItem(row, entrustColumn(KeyAmount), amount);

    auto* buttonsItem = makeItem(QString(), m_font, kCentre);
    buttonsItem->setData(Qt::UserRole, QVariant::fromValue<QObject*>(nullptr));
    t->setItem(row, entrustColumn(KeyButtons), buttonsItem);

    t->setItem(row, entrustColumn(KeyType), makeItem(data.orderTypeText, m_font, kRight));
    t->setItem(row, entrustColumn(KeyTime), makeItem(data.insertTimeText, m_font, kRight));
    t->setItem(row, entrustColumn(KeyFillTime), makeItem(data.updateTimeText, m_font, kRight));
    t->setItem(row, entrustColumn(KeyOrderId), makeItem(shownOrderId(data), m_font, kRight));
    t->setItem(row, entrustColumn(KeyClientId), makeItem(data.clientOrderId, m_font, kRight));
    auto* info = makeItem(data.statusInfo, m_font, kLeft);
    if (!data.statusInfo.isEmpty()) info->setToolTip(plainToolTip(data.statusInfo));
    t->setItem(row, entrustColumn(KeyInfo), info);
    holdTimeTexts(data);
    QV_LOG_INFO(kLog, "AppEntrustWidget::insertRowData:_______________Over:%s,%d", data.code.toUtf8().constData(),
                data.exchange);
}

void AppEntrustWidget::updateRowData(int row, const TradeEntrustNodeData& data)
{
    CustomTable* t = m_pEntrustTable;
    const bool cancellable = isCancellable(data);
    const bool editable = cancellable && isModifiable(data);
    QTableWidgetItem* code = t->item(row, entrustColumn(KeyCode));
    if (!code) return;
    const bool live = code->data(RoleWidgets).toBool();
    code->setText(getCodeText(data.code, data.exchange, data.securityKind));
    code->setData(RoleRecord, QVariant::fromValue(data));
    code->setData(RoleCode, data.code);
    code->setData(RoleOrderId, data.orderId);
    code->setData(RoleCancellable, cancellable);
    code->setData(RoleEditable, editable);
    if (QTableWidgetItem* name = t->item(row, entrustColumn(KeyName))) name->setText(data.name);

    if (auto* status = qobject_cast<MyCellWidget*>(t->cellWidget(row, entrustColumn(KeyStatus)))) {
        status->reSetSize();
        status->setColorProperty(getOrderStateStyleName(data.status));
        status->setShowTip(data.status == 7);
        status->setElidedText(statusShown(data), plainToolTip(data.statusInfo));
    }
    if (QTableWidgetItem* sideItem = t->item(row, entrustColumn(KeySide))) sideItem->setData(kNumberRole, data.side);
    if (auto* side = qobject_cast<MyCellWidget*>(t->cellWidget(row, entrustColumn(KeySide)))) {
        side->reSetSize();
        side->setText(getDirectionOffsetText(data.side, data.openClose));
        side->setColorProperty(getDirectionColorName(0, data.side));
    }
    QTableWidgetItem* price = t->item(row, entrustColumn(KeyPrice));
    ChgPriceView* editor = editorAt(row);
    if (price) {
        price->setData(kNumberRole, data.price);
        if (!editor) {
            price->setText(priceText(data));
        }
    }
    if (editor && editor->property("orderId").toString() != data.orderId) {
        // The row now shows another order (a sort or refill rewrote it): its editor starts
        // afresh with that order's market and steps, or goes when that order has none.
        if (m_tipEditor == editor) {
            m_pPriceTip->hide();
            m_tipEditor.clear();
        }
        if (editable) {
            configureEditor(editor, data);
        } else {
            editor->disconnect(this);
            price->setData(Qt::UserRole, QVariant::fromValue<QObject*>(nullptr));
            t->setCellWidget(row, entrustColumn(KeyPrice), nullptr);
            editor = nullptr;
            price->setText(priceText(data));
        }
    }
    if (!editor && editable && price && live) {
        editor = createEditor(row, data);
        price->setText(QString());
        price->setData(Qt::UserRole, QVariant::fromValue<QObject*>(editor));
        t->setCellWidget(row, entrustColumn(KeyPrice), editor);
    } else if (editor) {
        // A price the user is stepping stays until OK or Cancel; the rest follows the order.
        if (m_tipEditor != editor) setEditorValue(editor, data);
        editor->setEnabledByType(editable && !m_busy.contains(data.orderId) && !m_asking.contains(data.orderId)
                                         && !m_unknownRequests.contains(data.orderId)
                                     ? 1
                                     : 0);
        editor->setButtonsHidden(!editable);
        if (!editable && m_tipEditor == editor) {
            m_pPriceTip->hide();
            m_tipEditor.clear();
        }
    }
    if (QTableWidgetItem* v = t->item(row, entrustColumn(KeyVolume))) {
        v->setText(quantityText(data.volume, data.fractional));
        v->setData(kNumberRole, data.volume);
    }
    if (QTableWidgetItem* f = t->item(row, entrustColumn(KeyFilled))) {
        f->setText(quantityText(data.tradedVolume, data.fractional));
        f->setData(kNumberRole, data.tradedVolume);
    }
    if (QTableWidgetItem* a = t->item(row, entrustColumn(KeyAverage))) {
        a->setText(averageText(data));
        a->setData(kNumberRole, data.averagePrice);
    }
    if (QTableWidgetItem* m = t->item(row, entrustColumn(KeyAmount))) {
        m->setText(amountText(data.tradedAmount));
        m->setData(kNumberRole, data.tradedAmount);
    }

    OperateButtons* buttons = buttonsAt(row);
    QTableWidgetItem* buttonsItem = t->item(row, entrustColumn(KeyButtons));
    if (buttons && cancellable) {
        setButtonsState(buttons, data);
    } else if (buttons) {
        buttons->disconnect(this);
        if (buttonsItem) buttonsItem->setData(Qt::UserRole, QVariant::fromValue<QObject*>(nullptr));
        t->setCellWidget(row, entrustColumn(KeyButtons), nullptr);
    } else if (cancellable && buttonsItem && live) {
        buttons = createButtons(row);
        setButtonsState(buttons, data);
        buttonsItem->setData(Qt::UserRole, QVariant::fromValue<QObject*>(buttons));
        t->setCellWidget(row, entrustColumn(KeyButtons), buttons);
    }

    const QString texts[] = {data.orderTypeText, data.insertTimeText, data.updateTimeText, shownOrderId(data),
                             data.clientOrderId};
    const int keys[] = {KeyType, KeyTime, KeyFillTime, KeyOrderId, KeyClientId};
    for (int i = 0; i < 5; ++i) {
        if (QTableWidgetItem* item = t->item(row, entrustColumn(keys[i]))) item->setText(texts[i]);
    }
    holdTimeTexts(data);
    if (QTableWidgetItem* info = t->item(row, entrustColumn(KeyInfo))) {
        info->setText(data.statusInfo);
        const QString tip = plainToolTip(data.statusInfo);
        if (info->toolTip() != tip) info->setToolTip(tip);
    }
}

void AppEntrustWidget::holdTimeTexts(const TradeEntrustNodeData& data)
{
    // Kept at the column table's width while every time fits it, so that the list's titles
    // stay in sight at its first widths; a width the user gave is his.
    const QFontMetrics metrics(m_font);
    const int margin = m_pEntrustTable->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_pEntrustTable) + 1;
    const struct {
        int key;
        const QString& text;
    } times[] = {{KeyTime, data.insertTimeText}, {KeyFillTime, data.updateTimeText}};
    for (const auto& time : times) {
        const int column = entrustColumn(time.key);
        const int width = m_pEntrustTable->columnWidth(column);
        if (width != kEntrustWidth[time.key] || metrics.horizontalAdvance(time.text) + 2 * (6 + margin) <= width) continue;
        m_pEntrustTable->setColumnWidth(
            column, qMax(timeColumnWidth(m_pEntrustTable, m_font, width, QStringLiteral("MM-dd hh:mm:ss")),
                         metrics.horizontalAdvance(time.text) + 2 * (6 + margin) + 2));
    }
}

void AppEntrustWidget::insertTradeRowData(int row, const TradeOverInfoData& data)
{
    CustomTable* t = m_pTradeTable;
    auto* code = makeItem(getCodeText(data.code, data.exchange, data.securityKind), m_font, kLeft);
    code->setData(RoleRecord, QVariant::fromValue(data));
    code->setData(RoleCode, data.code);
    code->setData(RoleOrderId, data.orderId);
    t->setItem(row, tradeColumn(TKeyCode), code);
    t->setItem(row, tradeColumn(TKeyName), makeItem(data.name, m_font, kLeft));
    code->setData(RoleWidgets, false);
    auto* sideItem = makeItem(QString(), m_font, kRight);
    sideItem->setData(kNumberRole, data.side);
    t->setItem(row, tradeColumn(TKeySide), sideItem);
    auto* price = makeItem(data.price == 0 ? QStringLiteral("--") : Utility::doubleToStringNoRound(data.price, 4),
                           m_font, kRight);
    price->setData(kNumberRole, data.price);
    t->setItem(row, tradeColumn(TKeyPrice), price);
    auto* volume = makeItem(data.fractional ? Utility::doubleToStringNoRound(data.volume, 4) : wholeText(data.volume),
                            m_font, kRight);
    volume->setData(kNumberRole, data.volume);
    t->setItem(row, tradeColumn(TKeyVolume), volume);
    auto* amount = makeItem(QString::number(data.amount, 'f', 2), m_font, kRight);
    amount->setData(kNumberRole, data.amount);
    t->setItem(row, tradeColumn(TKeyAmount), amount);
    t->setItem(row, tradeColumn(TKeyTime), makeItem(data.tradeTimeText, m_font, kRight));
    t->setItem(row, tradeColumn(TKeyTradeId), makeItem(data.tradeId, m_font, kRight));
    t->setItem(row, tradeColumn(TKeyOrderId), makeItem(data.orderId, m_font, kRight));
}


void AppEntrustWidget::materializeVisible()
{
    // The rows in sight get their widgets now; the margin around them, which only a scroll
    // brings into sight, in the next turn of the event loop, so a search or refill shows sooner.
    for (int row : nearRows(m_pEntrustTable, false)) ensureRowWidgets(row);
    if (m_bMarginPending) return;
    m_bMarginPending = true;
    QTimer::singleShot(0, this, [this] {
        m_bMarginPending = false;
        const std::vector<int> near = nearRows(m_pEntrustTable);
        for (int row : near) ensureRowWidgets(row);
        releaseFarWidgets(near, true);
    });
}

void AppEntrustWidget::materializeVisibleTrades()
{
    const std::vector<int> near = nearRows(m_pTradeTable);
    for (int row : near) ensureTradeRowWidgets(row);
    releaseFarWidgets(near, false);
}

void AppEntrustWidget::releaseFarWidgets(const std::vector<int>& near, bool orders)
{
    QVector<QPersistentModelIndex>& rows = orders ? m_widgetRows : m_widgetTradeRows;
    QVector<QPersistentModelIndex> kept;
    kept.reserve(rows.size());
    for (const QPersistentModelIndex& index : rows) {
        if (!index.isValid()) continue; // its row went, and its widgets with it
        const int row = index.row();
        // Near rows come in ascending order.
        if (std::binary_search(near.begin(), near.end(), row)) {
            kept << index;
        } else if (orders) {
            if (!releaseRowWidgets(row)) kept << index;
        } else {
            releaseTradeRowWidgets(row);
        }
    }
    rows.swap(kept);
}

bool AppEntrustWidget::releaseRowWidgets(int row)
{
    CustomTable* t = m_pEntrustTable;
    QTableWidgetItem* code = t->item(row, entrustColumn(KeyCode));
    if (!code || !code->data(RoleWidgets).toBool()) return true;
    ChgPriceView* editor = editorAt(row);
    if (editor && m_tipEditor == editor) return false;
    const int keys[] = {KeyStatus, KeySide, KeyPrice, KeyButtons};
    const QWidget* focus = QApplication::focusWidget();
    for (int key : keys) {
        const QWidget* w = t->cellWidget(row, entrustColumn(key));
        if (w && focus && (w == focus || w->isAncestorOf(focus))) return false;
    }
    detachRowWidgets(row);
    for (int key : keys) {
        const int col = entrustColumn(key);
        if (QWidget* w = t->cellWidget(row, col)) {
            // Deleted later by the view; out of sight at once.
            t->setCellWidget(row, col, nullptr);
            w->hide();
        }
    }
    if (QTableWidgetItem* price = t->item(row, entrustColumn(KeyPrice)); price && editor) {
        price->setData(Qt::UserRole, QVariant::fromValue<QObject*>(nullptr));
        price->setText(priceText(code->data(RoleRecord).value<TradeEntrustNodeData>()));
    }
    if (QTableWidgetItem* buttons = t->item(row, entrustColumn(KeyButtons)))
        buttons->setData(Qt::UserRole, QVariant::fromValue<QObject*>(nullptr));
    code->setData(RoleWidgets, false);
    return true;
}

void AppEntrustWidget::releaseTradeRowWidgets(int row)
{
    QTableWidgetItem* code = m_pTradeTable->item(row, tradeColumn(TKeyCode));
    if (!code || !code->data(RoleWidgets).toBool()) return;
    const int col = tradeColumn(TKeySide);
    if (QWidget* w = m_pTradeTable->cellWidget(row, col)) {
        m_pTradeTable->setCellWidget(row, col, nullptr);
        w->hide();
    }
    code->setData(RoleWidgets, false);
}

void AppEntrustWidget::ensureRowWidgets(int row)
{
    CustomTable* t = m_pEntrustTable;
    QTableWidgetItem* code = t->item(row, entrustColumn(KeyCode));
    if (!code || code->data(RoleWidgets).toBool()) return;
    code->setData(RoleWidgets, true);
    m_widgetRows << QPersistentModelIndex(t->model()->index(row, 0));
    const auto data = code->data(RoleRecord).value<TradeEntrustNodeData>();
    // Born in the viewport and at the cell's size: a move there later re-resolves the style of
    // the widget and all its children, and a widget shown unsized first works out its own size.
    const auto place = [this, t, row](int key, QWidget* w) {
        const int col = entrustColumn(key);
        w->resize(t->columnWidth(col), t->rowHeight(row));
        t->setCellWidget(row, col, w);
    };
    auto* status = new MyCellWidget(QString(), t->viewport());
    status->setColorProperty(getOrderStateStyleName(data.status));
    status->setShowTip(data.status == 7);
    status->setElidedText(statusShown(data), data.statusInfo.isEmpty() ? QString() : plainToolTip(data.statusInfo));
    place(KeyStatus, status);
    auto* side = new MyCellWidget(getDirectionOffsetText(data.side, data.openClose), t->viewport());
    side->setColorProperty(getDirectionColorName(0, data.side));
    place(KeySide, side);
    if (code->data(RoleEditable).toBool()) {
        QTableWidgetItem* price = t->item(row, entrustColumn(KeyPrice));
        ChgPriceView* editor = createEditor(row, data);
        // An order whose change or cancel is under way or asked keeps its price still.
        if (m_busy.contains(data.orderId) || m_asking.contains(data.orderId) || m_unknownRequests.contains(data.orderId))
            editor->setEnabledByType(0);
        price->setText(QString());
        price->setData(Qt::UserRole, QVariant::fromValue<QObject*>(editor));
        place(KeyPrice, editor);
    }
    if (code->data(RoleCancellable).toBool()) {
        OperateButtons* buttons = createButtons(row);
        t->item(row, entrustColumn(KeyButtons))->setData(Qt::UserRole, QVariant::fromValue<QObject*>(buttons));
        place(KeyButtons, buttons);
        setButtonsState(buttons, data);
    }
}

void AppEntrustWidget::ensureTradeRowWidgets(int row)
{
    QTableWidgetItem* code = m_pTradeTable->item(row, tradeColumn(TKeyCode));
    if (!code || code->data(RoleWidgets).toBool()) return;
    code->setData(RoleWidgets, true);
    m_widgetTradeRows << QPersistentModelIndex(m_pTradeTable->model()->index(row, 0));
    const auto data = code->data(RoleRecord).value<TradeOverInfoData>();
    auto* side = new MyCellWidget(getDirectionOffsetText(data.side, data.dealAttribute), m_pTradeTable->viewport());
    side->setColorProperty(getDirectionColorName(0, data.side));
    m_pTradeTable->setCellWidget(row, tradeColumn(TKeySide), side);
}

void AppEntrustWidget::configureEditor(ChgPriceView* editor, const TradeEntrustNodeData& data)
{
    editor->setProperty("orderId", data.orderId);
    editor->exchange = data.exchange;
    // A Hong Kong row steps on its instrument's spread table, as the ticket and the book do.
    editor->spreadCode = data.exchange == 7 ? ChgPriceView::hongKongTickClass(data.code) : data.instrumentInfo1;
    editor->step = data.instrumentInfo3 == -1 ? data.instrumentInfo2 : data.instrumentInfo3;
    editor->precision = static_cast<int>(data.instrumentInfo4);
    // Cleared for Hong Kong; a fresh editor has it cleared for every market as well.
    editor->subUnitPrecision = false;
    editor->optionTick = data.securityKind == kOptionKind;
}

ChgPriceView* AppEntrustWidget::createEditor(int, const TradeEntrustNodeData& data)
{
    auto* editor = new ChgPriceView(m_pEntrustTable->viewport(), data.exchange, 1);
    editor->getPLineEdit()->setReadOnly(true);
    configureEditor(editor, data);
    setEditorValue(editor, data);
    const bool editable = isCancellable(data) && isModifiable(data);
    editor->setEnabledByType(editable ? 1 : 0);
    editor->setButtonsHidden(!editable);
    // A step only edits; the change goes out on OK or Enter, once confirmed.
    connect(editor, &ChgPriceView::sigDataChange, this, &AppEntrustWidget::onEditorStepped);
    connect(editor, &ChgPriceView::sigBtnOkClicked, this, [this, editor] {
        m_tipEditor = editor;
        onEditorOk();
    });
    connect(editor, &ChgPriceView::sigBtnCancelClicked, this, [this, editor] {
        m_tipEditor = editor;
        onEditorCancel();
    });
    editor->getPLineEdit()->installEventFilter(this);
    return editor;
}

void AppEntrustWidget::setEditorValue(ChgPriceView* editor, const TradeEntrustNodeData& data)
{
    if (isMarketKind(data)) editor->setPriceString(txt(492));
    else editor->setValueSilently(data.price);
}

OperateButtons* AppEntrustWidget::createButtons(int row)
{
    auto* buttons = new OperateButtons(m_pEntrustTable->viewport(), row);
    connect(buttons, &OperateButtons::sigRevokeClicked, this, &AppEntrustWidget::slotCancelOrder);
    connect(buttons, &OperateButtons::sigChangeClicked, this,
            [this, buttons] { openModifyForRow(rowOfButtons(buttons)); });
    connect(buttons, &OperateButtons::sigChangeRefusedClicked, this, [this, buttons] {
        const int row = rowOfButtons(buttons);
        const QString why = row >= 0 ? changeRefusal(recordAt(row)) : QString();
        if (!why.isEmpty()) notice(-1, txt(475), why);
    });
    return buttons;
}

void AppEntrustWidget::setButtonsState(OperateButtons* buttons, const TradeEntrustNodeData& data)
{
    const bool cancellable = isCancellable(data);
    // Off while a change or cancel is under way or of unknown outcome: the buttons follow the
    // order's request until its answer or report settles it.
    const bool busy = m_busy.contains(data.orderId) || m_asking.contains(data.orderId)
                      || m_unknownRequests.contains(data.orderId);
    buttons->setButtonsEnabled(cancellable && !busy);
    buttons->setChangeEnabled(cancellable && isModifiable(data) && !busy);
    buttons->setChangeRefusal(changeRefusal(data));
    buttons->setVisible(cancellable);
}

void AppEntrustWidget::refreshRowActions(const QString& orderId)
{
    const int row = rowOfOrder(orderId);
    if (row < 0) return;
    const TradeEntrustNodeData data = recordAt(row);
    if (OperateButtons* b = buttonsAt(row)) setButtonsState(b, data);
    if (auto* status = qobject_cast<MyCellWidget*>(m_pEntrustTable->cellWidget(row, entrustColumn(KeyStatus))))
        status->setElidedText(statusShown(data), status->ownTip());
    if (ChgPriceView* e = editorAt(row)) {
        const bool editable = isCancellable(data) && isModifiable(data) && !m_busy.contains(orderId)
                              && !m_asking.contains(orderId) && !m_unknownRequests.contains(orderId);
        e->setEnabledByType(editable ? 1 : 0);
    }
}

void AppEntrustWidget::detachRowWidgets(int row)
{
    QTableWidgetItem* code = m_pEntrustTable->item(row, entrustColumn(KeyCode));
    if (!code || !code->data(RoleWidgets).toBool()) return;
    if (ChgPriceView* editor = editorAt(row)) {
        editor->disconnect(this);
        if (m_tipEditor == editor) {
            m_pPriceTip->hide();
            m_tipEditor.clear();
        }
    }
    // Only the page's own connections: a bare disconnect() also cuts the style sheet's notice of
    // the widget's end, and the next skin change would polish the freed buttons.
    if (OperateButtons* buttons = buttonsAt(row)) buttons->disconnect(this);
}

void AppEntrustWidget::removeEntrustRow(int row)
{
    const QString id = m_pEntrustTable->item(row, entrustColumn(KeyCode))
                           ? m_pEntrustTable->item(row, entrustColumn(KeyCode))->data(RoleOrderId).toString()
                           : QString();
    detachRowWidgets(row);
    m_pEntrustTable->removeRow(row);
    m_rowIndex.remove(id);
    for (auto it = m_rowIndex.begin(); it != m_rowIndex.end(); ++it) {
        if (it.value() > row) --it.value();
    }
}

void AppEntrustWidget::clearEntrustRows()
{
    for (int row = 0; row < m_pEntrustTable->rowCount(); ++row) detachRowWidgets(row);
    // All rows in one removal (clearing the contents first would touch every item twice).
    m_pEntrustTable->setRowCount(0);
    m_rowIndex.clear();
}
