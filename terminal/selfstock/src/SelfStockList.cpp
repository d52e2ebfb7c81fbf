#include <SarvikSelfStock/SelfStockList.h>

#include "CustomHeaderItem.h"
#include "OptionStocksArea.h"
#include "SelfStockArea.h"
#include "SelfStockLinks.h"

#include <SarvikBLL/HandOverTick.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OptionStockCache.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/communication/QuoteDef.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikChartLib/Border.h>
#include <SarvikChartLib/MessageDialog.h>
#include <SarvikChartLib/MoveShrMag.h>
#include <SarvikChartLib/PRadioButton.h>
#include <SarvikChartLib/RefreshPacer.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveOptionStockData.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QV/Base/Common/LogMacros.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QtConcurrent/QtConcurrentRun>

namespace {

OptionStockCache* watchList()
{
    return LocalMemoryCache::getInstance()->getOptionStockCache();
}

int fontSize()
{
    return ScreensDpi::getInstance().getFontsize();
}

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

const QString kGroupKey = QStringLiteral("TradeOptionGroup");

} // namespace

SelfStockList::SelfStockList(QWidget* parent) : BaseStyleWidget(parent), m_links(new SelfStockLinks)
{
    m_links->subscribe = [](const std::vector<Market::Quote::InstrumentKey>& keys) {
        StockDataCenter::getInstance()->getOptionStockList(keys, TradeOptionListMsg);
    };
    m_links->unsubscribe = [] { StockDataCenter::getInstance()->unGetOptionStockList(); };
    m_links->confirm = [](const QString& title, const QString& text, int size, QWidget* parentWidget) {
        return showInfo(title, text, size, true, false, parentWidget);
    };

    initBaseStyle();
    m_currentStock.kind = StockSearch::KindNone;

    m_titleLabel = new QLabel(LTranslater::getTranstext(144), m_titleBorder);
    m_titleLabel->setObjectName(QStringLiteral("SelfTitle"));
    QFont titleFont = m_titleLabel->font();
    titleFont.setPixelSize(14);
    m_titleLabel->setFont(titleFont);
    auto* titleLayout = new QHBoxLayout(m_titleBorder);
    titleLayout->setContentsMargins(10, 0, 0, 0);
    titleLayout->addWidget(m_titleLabel, 0, Qt::AlignVCenter);
    titleLayout->addStretch();

    const double rate = ScreensDpi::getInstance().getRealRate();
    m_scrollStep = int(52 * rate);
    m_thirdColumnWidth = int(75 * rate);

    m_scrollArea = new SelfStockArea(this);
    m_scrollArea->setWidgetResizable(false);
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setStyleSheet(QStringLiteral("QScrollArea{border:none;}"));
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    bar->setObjectName(QStringLiteral("OperationStockBar"));
    bar->setMouseTracking(true);
    bar->setSingleStep(m_scrollStep);
    m_area = new OptionStocksArea(false, nullptr);
    m_area->setRowHeight(52);
    m_scrollArea->setWidget(m_area);

    connect(m_area, &OptionStocksArea::sigStockClicked, this, &SelfStockList::slotStockClicked);
    connect(m_area, &OptionStocksArea::sigDelOptionStocks, this, &SelfStockList::slotDeleteTriggered);
    connect(m_area, &OptionStocksArea::sigTradeOptionStocks, this, &SelfStockList::sigTradeStock);
    connect(m_area, &OptionStocksArea::sigDoubleClickedStock, this, &SelfStockList::sigListDoubleClickedStock);
    connect(m_area, &OptionStocksArea::sigMovePage, this, &SelfStockList::slotMovePage);
    connect(m_area, &OptionStocksArea::sigResetDefOrder, this, &SelfStockList::slotResetOrder);

    OptionStockCache* cache = watchList();
    connect(cache, &OptionStockCache::sigOptionStockChange, this, &SelfStockList::slotOptionStockChange,
            Qt::QueuedConnection);
    // The cache lives on its own thread: its web requests never run on the GUI thread.
    connect(m_area, &OptionStocksArea::sigCommitStocksOrder, cache, &OptionStockCache::slotCommitOptionStockOrder,
            Qt::QueuedConnection);
    connect(m_area, &OptionStocksArea::sigTopStock, cache, &OptionStockCache::slotTopStock, Qt::QueuedConnection);
    connect(m_area, &OptionStocksArea::sigDragStock, cache, &OptionStockCache::slotDragStock, Qt::QueuedConnection);
    connect(this, &SelfStockList::sigUpdataWidgets, this, &SelfStockList::slotUpdataWidgets, Qt::QueuedConnection);
    m_gridTick.setSingleShot(true);
    m_gridTick.setTimerType(Qt::PreciseTimer); // on the tick itself, not a few ms off it
    connect(&m_gridTick, &QTimer::timeout, this, [this] {
        if (m_visible) refreshListUi();
    });
    connect(bar, &QScrollBar::valueChanged, this, &SelfStockList::slotBarValueChange);

    StockDataCenter* centre = StockDataCenter::getInstance();
    std::shared_ptr<HandlerGate> gate = m_links->gate;
    // Each handler passes the gate, so the destructor can wait until none is running.
    m_links->connections.emplace_back(centre->sigPowerChange.connect([gate, this](int cmd) {
        GatePass pass(*gate);
        if (pass) dealUserPowerChange(cmd);
    }));
    m_links->connections.emplace_back(centre->sigMarketDataRefresh.connect([gate, this](int cmd) {
        GatePass pass(*gate);
        if (pass) onDataRefresh(cmd);
    }));
    connect(cache, &OptionStockCache::sigReloadOptionStock, this, &SelfStockList::reloadOptionStock,
            Qt::QueuedConnection);
    connect(cache, &OptionStockCache::sigInitStockOver, this, &SelfStockList::slotInitStockOver, Qt::QueuedConnection);
    connect(this, &SelfStockList::sigCheckSortTimer, this, &SelfStockList::slotCheckSortTimer, Qt::QueuedConnection);
    m_links->connections.emplace_back(
        centre->sigOptionSmallList.connect([gate, this](std::vector<Market::QuoteDef::NewSmallBasic>& rows) {
            GatePass pass(*gate);
            if (pass) getOptionStockList(rows);
        }));

    initHeader();

    m_pageTimer.setSingleShot(true);
    m_pageTimer.setInterval(500);
    connect(&m_pageTimer, &QTimer::timeout, this, &SelfStockList::slotPageTimeOut);

    initGroupbtn();
}

SelfStockList::~SelfStockList()
{
    // No push, refresh command, sort task or late web answer may reach the panel from here on.
    m_links->gate->close();
    m_links->connections.clear();
    m_pageTimer.stop();
    // A panel destroyed while shown gets no hide event of its own: end its push here.
    if (m_visible) m_links->unsubscribe();
}

void SelfStockList::initBaseStyle()
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    m_titleHeight = fontSize() + 18;
    m_titleBorder = new Border(this);
    m_titleBorder->setObjectName(QStringLiteral("appTradingTitleBd"));
    m_titleBorder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_titleBorder->setMouseTracking(true);
    m_layout = new QGridLayout();
    m_layout->addWidget(m_titleBorder, 0, 0, 1, 1, Qt::AlignTop);
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->setSpacing(0);
    setLayout(m_layout);
    m_mover = new MoveShrMag(this);
    connect(m_mover, &MoveShrMag::sigRaise, this, &SelfStockList::sigRaise);
    m_frameColor = QColor(QStringLiteral("#559AFF"));
}

void SelfStockList::initHeader()
{
    struct Cell {
        int text;
        int id;
        int alignment;
    };
    const Cell cells[3] = {{372, 1, Qt::AlignLeft | Qt::AlignVCenter},
                           {265, 2, Qt::AlignRight | Qt::AlignVCenter},
                           {375, 3, Qt::AlignRight | Qt::AlignVCenter}};
    for (int i = 0; i < 3; ++i) {
        auto* cell = new CustomHeaderItem(this);
        cell->setText(LTranslater::getTranstext(cells[i].text));
        cell->setColumnId(cells[i].id);
        cell->setAlignment(cells[i].alignment);
        if (i == 0) {
            cell->setMargins(17, 5, 5, 5);
        } else {
            cell->setMargins(5);
            cell->setMargins(5, 5, 5, 5);
        }
        cell->setNormalColor(QColor(0, 0, 0, 0));
        cell->setHoverColor(QColor(36, 40, 46, 255));
        cell->setPressedColor(QColor(QStringLiteral("#30343c")));
        cell->setPixelSize(fontSize());
        connect(cell, &CustomHeaderItem::sigSendOrderState, this, &SelfStockList::slotOrderTypeChange);
        m_headers[i] = cell;
    }
}

// --- groups --------------------------------------------------------------------------------

void SelfStockList::initGroupbtn()
{
    const int texts[4] = {387, 160, 162, 367};
    for (int i = 0; i < 4; ++i) {
        m_groupButtons[i] = new PRadioButton(QColor(55, 62, 71, 255), LTranslater::getTranstext(texts[i]), this,
                                             fontSize() + 2, false);
        m_groupButtons[i]->setMaximumWidth(100);
    }
    matchCurrentGroup();
    for (PRadioButton* b : m_groupButtons) connect(b, &PRadioButton::SigClicked, this, &SelfStockList::slotRbtnClicked);
}

void SelfStockList::matchCurrentGroup()
{
    QString key = kGroupKey;
    const int index = Utility::getOptionGroup(SettingSingleton::getInstance()->getCurrentUserIni(), key);
    // An index above 3 selects nothing; the next click stores a valid one.
    if (index >= 0 && index <= 3) setCurrentGroup(m_groupButtons[index], false);
}

int SelfStockList::groupIndex(const PRadioButton* button) const
{
    for (int i = 0; i < 4; ++i)
        if (m_groupButtons[i] == button) return i;
    return -1;
}

void SelfStockList::setCurrentGroup(PRadioButton* button, bool save)
{
    if (!button) return;
    if (m_currentGroup) m_currentGroup->ClearState();
    m_currentGroup = button;
    button->SetClicked(true);
    if (save) {
        const int index = groupIndex(button);
        QString key = kGroupKey;
        Utility::saveOptionGroup(SettingSingleton::getInstance()->getCurrentUserIni(), key, index);
        QV_LOG_FATAL("", "PC Click SelfStockList Group %d", index);
    }
}

void SelfStockList::slotRbtnClicked()
{
    setCurrentGroup(qobject_cast<PRadioButton*>(sender()), true);
    // Another group opens at its top, not at the place the previous group was scrolled to.
    m_scrollArea->verticalScrollBar()->setValue(0);
    initList();
    slotOrderTypeChange(0);
}

void SelfStockList::checkGroupType(QList<StockSearch>& out)
{
    static const Market::Quote::Exchange selectors[4] = {Market::Quote::NA, Market::Quote::HKEX, Market::Quote::NASDAQ,
                                                         Market::Quote::SZSE};
    const int index = groupIndex(m_currentGroup);
    if (index < 0) return;
    watchList()->getOptionStockByExchange(out, selectors[index]);
}

bool SelfStockList::matchGroupAndExchange(int exchange) const
{
    switch (groupIndex(m_currentGroup)) {
    case 0:
        return true;
    case 1:
        return exchange == 7;
    case 2:
        return exchange == 9 || exchange == 10 || exchange == 11;
    case 3:
        return exchange == 5 || exchange == 6;
    default:
        return false;
    }
}

// --- public operations ----------------------------------------------------------------------

void SelfStockList::setTopState(bool top)
{
    if (top == m_topState) return;
    m_topState = top;
    update();
}

void SelfStockList::setMoveshr(bool movable, bool resizable)
{
    m_mover->setMoveshr(movable, resizable);
}

void SelfStockList::setOptionTopCheck()
{
    m_area->backToTop();
}

void SelfStockList::setNeedTrade(bool needTrade)
{
    m_area->setNeedTrade(needTrade);
}

void SelfStockList::slotReceiveStockData(const StockSearch& stock)
{
    m_currentStock = stock;
    if (stock.command == 4) m_area->setSelectStock(QString(), -1);
    else if (stock.kind == 0 && stock.target == 0) m_area->setSelectStock(stock.code, stock.exchange);
}

void SelfStockList::usTradeStateChange(int state)
{
    QV_LOG_INFO("", "SelfStockList %s Us TradeState change %d", utf8(objectName()).constData(), state);
    m_area->setUsTradeState(state);
    if (m_visible) m_area->updateItem();
}

// --- layout and painting --------------------------------------------------------------------

void SelfStockList::focusInEvent(QFocusEvent* event)
{
    BaseStyleWidget::focusInEvent(event);
    raise();
}

void SelfStockList::layoutButtons(int y, bool equal)
{
    const int b = (width() - 5) / 4;
    const int h = m_titleHeight - 2;
    int x = 1;
    for (int i = 0; i < 4; ++i) {
        const int w = (!equal && i == 3) ? b - 3 : b;
        m_groupButtons[i]->setGeometry(x, y, w, h);
        x = m_groupButtons[i]->geometry().right() + 2;
    }
}

void SelfStockList::checkResize()
{
    const int m = 1;
    const int A = width() - 2 * m;
    const int y = 2 * m_titleHeight;
    const int h = m_titleHeight - 2;
    const int T = m_thirdColumnWidth;
    int c = (A - T) / 2;
    CustomHeaderItem* c1 = m_headers[0];
    CustomHeaderItem* c2 = m_headers[1];
    CustomHeaderItem* c3 = m_headers[2];
    if (c2->fitsWidth(c)) {
        c1->setGeometry(1, y, c, h);
        c2->show();
        c2->setGeometry(c1->geometry().right() + 1, y, c, c1->height());
        c3->show();
        c3->setGeometry(c2->geometry().right() + 1, y, T - 3, c1->height());
    } else {
        c3->hide();
        c = A * 2 / 5;
        if (c2->fitsWidth(c)) {
            c1->setGeometry(1, y, A * 3 / 5 - 5, h);
            c2->show();
            c2->setGeometry(c1->geometry().right() + 1, y, c, c1->height());
        } else {
            c2->hide();
            c1->setGeometry(1, y, A, h);
        }
    }
    m_columnWidths.clear();
    m_columnWidths.insert(0, 5);
    m_columnWidths.insert(1, c1->width());
    m_columnWidths.insert(2, c2->isHidden() ? 0 : c2->width() - c2->spacing());
    m_columnWidths.insert(3, c3->isHidden() ? 0 : c3->width() - c3->spacing());
    m_area->setColumnWidths(m_columnWidths);
}

void SelfStockList::resizeEvent(QResizeEvent* event)
{
    BaseStyleWidget::resizeEvent(event);
    const int W = width();
    const int H = height();
    m_titleHeight = fontSize() + 18;
    m_titleBorder->setFixedHeight(m_titleHeight);
    m_mover->setBorderRect(QRect(1, 1, W - 2, m_titleHeight));
    layoutButtons(m_titleHeight + 1, false);
    checkResize();
    const int cellBottom = m_headers[0]->geometry().bottom();
    m_scrollArea->setGeometry(1, cellBottom + 2, W - 5, H - cellBottom - 5);
    resizeOptionWidget(m_scrollArea->size());
}

void SelfStockList::ReSetSize()
{
    const int f = fontSize();
    const double r = ScreensDpi::getInstance().getRealRate();
    for (int i : {0, 1, 3, 2}) m_groupButtons[i]->ReSetSize(f);
    for (CustomHeaderItem* cell : m_headers) cell->setPixelSize(f);
    m_area->ReSetSize();
    QFont titleFont = m_titleLabel->font();
    titleFont.setPixelSize(f);
    m_titleLabel->setFont(titleFont);
    m_scrollStep = int(52 * r);
    m_thirdColumnWidth = int(85 * r);
    m_scrollArea->verticalScrollBar()->setSingleStep(m_scrollStep);
    layoutButtons(m_titleHeight, true);
    checkResize();
    const int cellBottom = m_headers[0]->geometry().bottom();
    m_scrollArea->setGeometry(1, cellBottom + 2, width() - 5, height() - cellBottom - 5);
    resizeOptionWidget(m_scrollArea->size());
}

void SelfStockList::paintEvent(QPaintEvent* event)
{
    BaseStyleWidget::paintEvent(event);
    if (!m_topState) return;
    QPainter painter(this);
    QPen pen(m_frameColor, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 2, 2, Qt::AbsoluteSize);
}

void SelfStockList::showEvent(QShowEvent*)
{
    m_visible = true;
    initList();
    orderRowsOnView();
    m_shownOnce = true;
}

void SelfStockList::hideEvent(QHideEvent*)
{
    // Always, whether or not a subscription was sent.
    m_links->unsubscribe();
    m_visible = false;
}

// --- rows -----------------------------------------------------------------------------------

void SelfStockList::initList()
{
    QList<StockSearch> stocks;
    checkGroupType(stocks);
    m_area->initData(stocks);
    refreshListUi();
    m_rowCache.clear();
    for (const StockSearch& s : qAsConst(stocks)) m_rowCache.insert(OptionStocksArea::makeKey(s.code, s.exchange), s);
    if (m_currentStock.kind != StockSearch::KindNone) m_area->setSelectStock(m_currentStock.code, m_currentStock.exchange);
    const int v = m_scrollArea->verticalScrollBar()->value();
    m_area->setVisibleRange(v);
    m_area->matchOrderList(v);
    QV_LOG_INFO("", "initList::insert Row Over");
}

void SelfStockList::refreshListUi()
{
    if (m_area->hasChangedRows()) m_area->updateItem();
}

void SelfStockList::orderRowsOnView()
{
    orderOptionStockList(m_area->stocksOnView());
}

void SelfStockList::orderOptionStockList(const QList<StockSearch>& stocks)
{
    if (!m_visible) {
        QV_LOG_INFO("", "SeftList %s is Hide, Cancel Order List", utf8(objectName()).constData());
        return;
    }
    QV_LOG_INFO("", "Readly order List size %d", int(stocks.size()));
    if (stocks.isEmpty()) return;
    std::vector<Market::Quote::InstrumentKey> keys;
    keys.reserve(stocks.size());
    QString text;
    for (int i = 0; i < stocks.size(); ++i) {
        keys.push_back(Utility::convertKey(stocks[i].code, stocks[i].exchange));
        text += QStringLiteral("order_%1 = %2:%3;").arg(i).arg(stocks[i].code).arg(stocks[i].exchange);
    }
    QV_LOG_INFO("", "Timer readly Get Price dingGouSize %d \n%s", int(keys.size()), utf8(text).constData());
    m_links->subscribe(keys);
}

void SelfStockList::getOptionStockList(std::vector<Market::QuoteDef::NewSmallBasic>& rows)
{
    if (!m_visible) return;
    {
        std::unique_lock<std::mutex> lock(m_pushLock);
        for (const Market::QuoteDef::NewSmallBasic& row : rows) m_area->updateSnapshot(row, 3);
    }
    // One queued refresh at a time, whatever the push rate.
    if (m_area->hasChangedRows() && !m_refreshQueued.exchange(true)) {
        ++m_links->queuedRefreshes;
        emit sigUpdataWidgets();
    }
}

void SelfStockList::slotUpdataWidgets()
{
    m_refreshQueued = false;
    if (!m_visible || m_gridTick.isActive()) return;
    m_gridTick.start(HandOverTick::untilNextTick(HandOverTick::nowMs(), RefreshPacer::kDefaultIntervalMs));
}

void SelfStockList::slotOptionStockChange(int type, const QVector<StockSearch>& stocks)
{
    if (!m_visible) return;
    const int tag = int(QRandomGenerator::global()->bounded(1 << 30));
    QV_LOG_INFO("", "SelfStockList slotOptionStockChange  type: %d ; listChange: %d SigType %d", type,
                int(stocks.size()), tag);
    if (type == -1) {
        dealDelOptionStock(stocks);
    } else if (type == 1) {
        dealInsertOptionStock(stocks);
    } else if (type == 0) {
        QList<StockSearch> group;
        checkGroupType(group);
        syncRowNumChange(group);
        QV_LOG_INFO("", "SelfStockList Reorder OptionList,Size is %d", int(group.size()));
    }
    m_area->matchOrderList(-1);
    orderRowsOnView();
    QV_LOG_INFO("", "SelfStockList slotOptionStockChange over SigType %d", tag);
}

void SelfStockList::dealDelOptionStock(const QVector<StockSearch>& stocks)
{
    if (stocks.isEmpty()) return;
    QV_LOG_INFO("", "SelfStockList  dealDelOptionStock %d !!", int(stocks.size()));
    for (const StockSearch& s : stocks) {
        m_area->deleteStock(s.code, s.exchange, true);
        const QString key = OptionStocksArea::makeKey(s.code, s.exchange);
        if (m_rowCache.remove(key) > 0)
            QV_LOG_INFO("", "SelfStockList  dealDelOptionStock delete cacheNode %s", utf8(key).constData());
    }
}

void SelfStockList::dealInsertOptionStock(const QVector<StockSearch>& stocks)
{
    if (stocks.isEmpty()) return;
    QV_LOG_INFO("", "SelfStockList  dealInsertOptionStock !!");
    for (const StockSearch& s : stocks) checkOptionStockNode(s, 0);
}

void SelfStockList::checkOptionStockNode(const StockSearch& stock, int row)
{
    QV_LOG_INFO("", "SelfStockList::checkOptionStockNode Stock %s:%d", utf8(stock.code).constData(), stock.exchange);
    if (!matchGroupAndExchange(stock.exchange)) return;
    const QString key = OptionStocksArea::makeKey(stock.code, stock.exchange);
    if (!m_rowCache.contains(key)) {
        m_rowCache.insert(key, stock);
        m_area->insertStock(stock, row, true);
    } else {
        int previous = -1;
        m_area->setStockOrderNum(stock.code, stock.exchange, row, previous);
    }
}

void SelfStockList::syncRowNumChange(const QList<StockSearch>& stocks)
{
    if (stocks.isEmpty()) return;
    QV_LOG_INFO("", "SelfStockList  syncRowNumChange !!");
    QStringList keys;
    for (const StockSearch& s : stocks) {
        const QString key = OptionStocksArea::makeKey(s.code, s.exchange);
        if (m_rowCache.contains(key)) keys.append(key);
    }
    // One permutation: writing the rows one by one would lose a key when the list skips one.
    const QString changes = m_area->applyOrder(keys);
    if (!changes.isEmpty()) QV_LOG_FATAL("", "SelfStockList  syncRowNumChange %s", utf8(changes).constData());
}

void SelfStockList::reloadOptionStock()
{
    m_area->reloadData();
}

void SelfStockList::slotInitStockOver()
{
    if (!m_shownOnce || !m_rowCache.isEmpty()) return;
    initList();
    orderRowsOnView();
    QV_LOG_INFO("", "SelfStockList is Init,Start Timer and Request: %s", utf8(objectName()).constData());
}

// --- market-data handlers (the raising thread) ------------------------------------------------

void SelfStockList::onDataRefresh(int cmdType)
{
    QV_LOG_INFO("", "SelfStockList::onDataRefresh cmdType = %d", cmdType);
    int exchange = 0;
    switch (cmdType) {
    case 8:
        m_area->setUsTradeState(3);
        QMetaObject::invokeMethod(
            this,
            [this] {
                orderRowsOnView();
                refreshListUi();
            },
            Qt::QueuedConnection);
        return;
    case 5:
        exchange = 5;
        break;
    case 6:
        exchange = 7;
        break;
    case 7:
        exchange = 9;
        break;
    default:
        return;
    }
    // The group and the subscription belong to the GUI thread.
    QMetaObject::invokeMethod(
        this,
        [this, exchange] {
            if (matchGroupAndExchange(exchange)) orderRowsOnView();
        },
        Qt::QueuedConnection);
}

void SelfStockList::dealUserPowerChange(int cmd)
{
    QV_LOG_INFO("", "SelfStockList::dealUserPowerChange Cmd: %d", cmd);
    if (cmd != 2 && cmd != 4) return;
    m_area->setPower();
    QMetaObject::invokeMethod(
        this,
        [this] {
            orderRowsOnView();
            refreshListUi();
        },
        Qt::QueuedConnection);
}

// --- sorting ----------------------------------------------------------------------------------

void SelfStockList::slotOrderTypeChange(int state)
{
    int column = 0;
    if (state == 0) {
        if (m_sortedCell) {
            m_sortedCell->setOrderState(0);
            m_sortedCell = nullptr;
        }
    } else {
        auto* cell = qobject_cast<CustomHeaderItem*>(sender());
        if (m_sortedCell && m_sortedCell != cell) {
            m_sortedCell->setOrderState(0);
            m_sortedCell = nullptr;
        }
        m_sortedCell = cell;
        column = cell ? cell->columnId() : 0;
    }
    m_sortColumn = column;
    m_sortType = state - 1;
    std::shared_ptr<HandlerGate> gate = m_links->gate;
    // The fetch of fresh prices must never hold the click; the gate keeps the panel alive.
    QtConcurrent::run([gate, this, state] {
        GatePass pass(*gate);
        if (pass) sortTask(state);
    });
}

void SelfStockList::sortTask(int state)
{
    if (m_sortColumn > 1 && state != 0) reqNewList();
    // The new order is made on the GUI thread together with moving the rows, so the order
    // list and the rows' numbers never disagree where a click or a delete could see them.
    emit sigCheckSortTimer();
}

void SelfStockList::reqNewList()
{
    ++m_links->sortFetches;
    OptionStockListAnswer answer;
    if (watchList()->getNewStockList(answer, false) != 0) return;
    for (const ReceiveOptionStockData& element : answer.getData()) {
        Market::QuoteDef::NewSmallBasic record;
        record.time = -9999;
        record.last = element.last_px;
        record.preClose = element.pre_close_px;
        record.key.exchange = Utility::webExChangeToInt(element.stock_info.exchange);
        // An exchange we cannot name cannot match a row.
        if (record.key.exchange == 0) continue;
        const QByteArray code = element.stock_info.code.toUtf8();
        record.key.setCode(code.constData(), std::size_t(code.size()));
        m_area->updateSnapshot(record, 3);
    }
}

void SelfStockList::slotCheckSortTimer()
{
    m_area->setSortState(m_sortColumn, m_sortType);
    m_area->applySort();
    QV_LOG_FATAL("", "PC Click SelfStockList Sort: Column %d, Type %d", m_sortColumn.load(), m_sortType.load());
    orderRowsOnView();
    m_area->checkSortTimer();
}

void SelfStockList::slotResetOrder()
{
    if (m_links->confirm(LTranslater::getTranstext(394), LTranslater::getTranstext(708), fontSize(), parentWidget()) == 1)
        slotOrderTypeChange(0);
}

// --- paging -----------------------------------------------------------------------------------

void SelfStockList::slotBarValueChange(int value)
{
    m_area->scrollTo(value);
    if (!m_pageTimer.isActive()) m_pageTimer.start();
}

void SelfStockList::slotPageTimeOut()
{
    orderRowsOnView();
    m_area->adjustPage();
}

void SelfStockList::slotMovePage(int value)
{
    if (!m_rowCache.isEmpty()) m_scrollArea->verticalScrollBar()->setValue(value);
}

void SelfStockList::resizeOptionWidget(const QSize& size)
{
    m_area->resizeArea(size.width(), size.height());
    refreshListUi();
}

// --- row actions ------------------------------------------------------------------------------

void SelfStockList::slotStockClicked(QString& code, int& exchange)
{
    if (code == m_currentStock.code && exchange == m_currentStock.exchange) return;
    const StockSearch stock = StockSearchCache::getInstance()->quickGet(code, exchange);
    m_currentStock = stock;
    emit sigSendStockData(stock);
}

void SelfStockList::slotDeleteTriggered(QString& code, int& exchange)
{
    const QString key = OptionStocksArea::makeKey(code, exchange);
    // One removal per stock at a time.
    if (m_deletePending.contains(key)) return;
    m_deletePending.insert(key);
    OptionStockCache* cache = watchList();
    std::shared_ptr<HandlerGate> gate = m_links->gate;
    const QString c = code;
    const int e = exchange;
    // The removal is a web request: it runs on the cache's thread and its answer comes back queued.
    QMetaObject::invokeMethod(
        cache,
        [cache, gate, this, c, e, key] {
            const bool removed = cache->removeOptionStock(c, e);
            GatePass pass(*gate);
            if (!pass) return;
            QMetaObject::invokeMethod(
                this,
                [this, c, e, key, removed] {
                    m_deletePending.remove(key);
                    if (removed) slotDelOptionStock(c, e);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void SelfStockList::slotDelOptionStock(const QString& code, int exchange)
{
    QV_LOG_INFO("", "SelfStockList::slotDelOptionStock stock %s.%d", utf8(code).constData(), exchange);
    m_area->deleteStock(code, exchange, true);
    m_rowCache.remove(OptionStocksArea::makeKey(code, exchange));
}

void SelfStockList::slotOptionUpdate()
{
    if (!m_visible) return;
    QList<StockSearch> group;
    checkGroupType(group);
    QVector<StockSearch> removed, added;
    for (const StockSearch& s : qAsConst(m_rowCache))
        if (!group.contains(s)) removed.append(s);
    for (const StockSearch& s : qAsConst(group))
        if (!m_rowCache.contains(OptionStocksArea::makeKey(s.code, s.exchange))) added.append(s);
    if (!removed.isEmpty()) emit sigDeleteOption(removed);
    if (!added.isEmpty()) emit sigAddOption(added);
    if (removed.isEmpty() && added.isEmpty()) emit sigUpdateOptNum(group);
}
