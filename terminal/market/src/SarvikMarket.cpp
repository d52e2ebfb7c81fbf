#include <SarvikMarket/SarvikMarket.h>

#include "SarvikQuoteMenu.h"
#include "SarvikQuoteTable.h"

#include <SarvikBLL/FrameManager.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/MarketChannel.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/OptionStockCache.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikChartLib/LableButton.h>
#include <SarvikBLL/ChannelThreadClose.h>
#include <SarvikCommon/HandlerGate.h>
#include <SarvikCommon/RequestEditOptionStockOrderList.h>
#include <SarvikSignalStock/BuyPowerWidget.h>
#include <SarvikSignalStock/DishWidget.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QResizeEvent>
#include <QSettings>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

constexpr int kOptionCategory = 0x20000;

// The user's last chosen stock, kept in the user's settings file where the single-stock page
// and the trading ticket keep theirs, so that the one chosen last is the one every page opens
// on after a restart. None when nothing is stored or the stored code is no longer listed.
StockSearch storedStock()
{
    const QString path = SettingSingleton::getInstance()->getCurrentUserIni();
    if (path.isEmpty()) return StockSearch();
    QSettings ini(path, QSettings::IniFormat);
    const QString code = ini.value(QStringLiteral("Stock/Code")).toString();
    bool ok = false;
    const int exchange = ini.value(QStringLiteral("Stock/Exchang"), 0).toInt(&ok);
    if (!ok || exchange == 0 || code.isEmpty()) return StockSearch();
    StockSearch s = StockSearchCache::getInstance()->quickGet(code, exchange);
    if (s.kind != StockSearch::KindInstrument) return StockSearch();
    s.target = 0;
    return s;
}

void storeStock(const StockSearch& s)
{
    if (s.kind != StockSearch::KindInstrument || s.instrumentType == kOptionCategory) return;
    const QString path = SettingSingleton::getInstance()->getCurrentUserIni();
    if (path.isEmpty()) return;
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(QStringLiteral("Stock/Code"), s.code);
    ini.setValue(QStringLiteral("Stock/Exchang"), s.exchange);
}

} // namespace

NavigationStruct SarvikMarket::navigationModel()
{
    NavigationStruct model;
    model.moduleId = 2;
    const bool large = ScreensDpi::getInstance().getRealRate() >= 1.5;
    model.icon = large ? QStringLiteral(":/Images/market/market_c21.png") : QStringLiteral(":/Images/market/market_c11.png");
    model.secondIcon =
        large ? QStringLiteral(":/Images/market/market_c22.png") : QStringLiteral(":/Images/market/market_c12.png");
    model.thirdIcon = model.secondIcon;
    model.title = LTranslater::getTranstext(693);
    return model;
}

SarvikMarket::SarvikMarket(QWidget* parent, bool active) : FrameContainerBase(parent, active)
{
    qRegisterMetaType<QVector<StockSearch>>("QVector<StockSearch>");
    m_model = navigationModel();

    StockDataCenter* dataCentre = StockDataCenter::getInstance();
    centre = dataCentre;
    cache = LocalMemoryCache::getInstance()->getOptionStockCache();

    // The table and the order book are built under the page: a tree that moves in from
    // another parent is styled again.
    menu = new SarvikQuoteMenu(nullptr, SarvikQuoteMenu::TreeSource(), centre);
    bar = new QWidget;
    bar->setObjectName(QStringLiteral("yanmarket"));
    bar->setFixedHeight(20);
    table = new SarvikQuoteTable(this, centre, cache);
    dish = new DishWidget(true, nullptr, this);
    connect(dish, &DishWidget::sigClickstock, this, &SarvikMarket::onDishClick, Qt::DirectConnection);

    const QString fontSheet = QStringLiteral("font-size:%1px").arg(ScreensDpi::getInstance().getFontsize());
    label = new QLabel(LTranslater::getTranstext(914) + QStringLiteral(","));
    label->adjustSize();
    label->setStyleSheet(fontSheet);
    buyButton = new LableButton;
    buyButton->setObjectName(QStringLiteral("LabelBtn"));
    buyButton->setStyleSheet(fontSheet);
    buyButton->setText(LTranslater::getTranstext(912));
    buyButton->adjustSize();
    connect(buyButton, &LableButton::clicked, this, &SarvikMarket::openPurchase);

    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setSizeConstraint(QLayout::SetNoConstraint);
    barLayout->setContentsMargins(50, 0, 5, 0);
    barLayout->setSpacing(0);
    barLayout->addWidget(label, 0, Qt::AlignVCenter);
    barLayout->addWidget(buyButton, 0, Qt::AlignVCenter);
    barLayout->addStretch();

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(menu);
    column->addWidget(bar);
    column->addWidget(table);

    auto* page = new QHBoxLayout(this);
    // The page sizes its parts itself (resizeEvent); their fixed sizes must not hold the
    // window at a minimum.
    page->setSizeConstraint(QLayout::SetNoConstraint);
    setMinimumSize(1, 1);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addLayout(column);
    page->addWidget(dish);

    channel = new MarketChannel(centre);
    worker = new QThread(this);
    relays = std::make_shared<HandlerGate>();

    connect(menu, &SarvikQuoteMenu::sigBlockChanged, this,
            [this](QString path, BlockItemPtr block, bool byChoice) {
                isHideBuyWidget(path);
                emit sigClicked(true, false);
                table->slotBlockChanged(path, block, byChoice);
                // The keys a user presses next (Page Down, Enter, the arrows) are for the list
                // just chosen, not for the menu or the shell's field that had the focus.
                if (byChoice && table->isVisible()) table->setFocus(Qt::OtherFocusReason);
            },
            Qt::QueuedConnection);
    connect(menu, &SarvikQuoteMenu::sigSelfpress, this, [this](Market::Quote::Exchange exchange) {
        emit sigClicked(false, true);
        table->showWatchList(exchange);
    });
    connect(menu, &SarvikQuoteMenu::sigBtnClicked, this, &SarvikMarket::slotClicked);
    wireChannel();
    connect(table, &SarvikQuoteTable::sigMouclick, this, [this](const StockSearch& stock) {
        // The user's choice is kept; the table's own choice of the first block's stock is not.
        if (!table->selectingFirst()) storeStock(stock);
        slotRelease(stock);
    });
    table->setFirstChoice(storedStock());
    connect(table, &SarvikQuoteTable::sigStockSearch, this, [this](StockSearch s) { baseSendMessage(s); });
    if (cache) {
        connect(table, &SarvikQuoteTable::sigUpdateOrder, this, [this](RequestEditOptionStockOrderList& order) {
            // The order goes to the web server on the cache's thread.
            OptionStockCache* target = cache;
            QMetaObject::invokeMethod(target, [target, order]() mutable { target->slotOptionOrder(order); },
                                      Qt::QueuedConnection);
        });
        connect(cache, &OptionStockCache::sigOptionStockChange, this, &SarvikMarket::slotchaOptionStock,
                Qt::QueuedConnection);
        connect(cache, &OptionStockCache::sigAddOptionStock, table,
                [this](const QString& code, int exchange) { table->slotAddself(code, exchange); }, Qt::QueuedConnection);
        connect(cache, &OptionStockCache::sigDelOptionStock, table,
                [this](const QString& code, int exchange) { table->slotDelself(code, exchange); }, Qt::QueuedConnection);
    }

    menu->sendCurrentBlock(true);
    channel->moveToThread(worker);
    worker->start(QThread::InheritPriority);
    powerConnection = dataCentre->sigPowerChange.connect([this](int reason) { powerChanged(reason); });
}

SarvikMarket::~SarvikMarket()
{
    powerConnection.disconnect();
    // No push or answer reaches the table from here on, and none is still running in it.
    relays->close();
    table->closePushes();
    // A web sort in flight may take the service's whole time-out and more calls may be queued
    // behind it: the stopped channel drops the queued ones, and closing waits only so long for
    // the one in flight. The channel is deleted on its own thread as that thread ends, so it is
    // never deleted under running code; past the wait the thread object deletes itself later.
    // Stopped first: the gate closed after it is the last the page touches of the channel, and
    // the channel's end takes that gate before anything else.
    channel->stop();
    channel->closePushes();
    closeChannelThread(worker, channel, closeWaitMs);
    channel = nullptr;
    worker = nullptr;
}

void SarvikMarket::setCloseWait(int milliseconds)
{
    closeWaitMs = milliseconds;
    dish->setCloseWait(milliseconds);
}

void SarvikMarket::wireChannel()
{
    MarketChannel* c = channel;
    // Requests cross to the channel's thread as queued calls that carry their own copies.
    connect(this, &SarvikMarket::sigActive, this, [c](bool active, bool watch) {
        QMetaObject::invokeMethod(c, [c, active, watch] { c->setMarketActive(active, watch); }, Qt::QueuedConnection);
    });
    connect(this, &SarvikMarket::sigClicked, this, [c](bool market, bool watch) {
        QMetaObject::invokeMethod(c, [c, market, watch] { c->slotSetActive(market, watch); }, Qt::QueuedConnection);
    });
    connect(this, &SarvikMarket::sigSelfupdated, this,
            [c] { QMetaObject::invokeMethod(c, [c] { c->slotSelfupdated(); }, Qt::QueuedConnection); });
    connect(table, &SarvikQuoteTable::sigMarketReq, this,
            [c](QString block, int column, Qt::SortOrder order, int first, int count,
                std::vector<Market::Quote::InstrumentKey>& keys) {
                std::vector<Market::Quote::InstrumentKey> copy = keys;
                QMetaObject::invokeMethod(
                    c, [c, block, column, order, first, count, copy]() mutable {
                        c->setCurrentBlock(block, column, order, first, count, copy);
                    },
                    Qt::QueuedConnection);
            });
    connect(table, &SarvikQuoteTable::SigNewSort, this, [c](QVector<QString> request) {
        QMetaObject::invokeMethod(c, [c, request] { c->SlotNewSort(request); }, Qt::QueuedConnection);
    });
    connect(table, &SarvikQuoteTable::sigSelfReq, this,
            [c](int column, int first, int count, Market::Quote::Exchange filter, Qt::SortOrder order) {
                QMetaObject::invokeMethod(c, [=] { c->slotSelfsort(column, first, count, filter, order); },
                                          Qt::QueuedConnection);
            });

    SarvikQuoteTable* t = table;
    std::shared_ptr<HandlerGate> g = relays;
    // The market list is handed over on the push thread itself; the table keeps only the
    // newest and paints it on the GUI thread.
    connect(channel, &MarketChannel::sigMarketQuote, table, &SarvikQuoteTable::slotUpdateSortedQuote,
            Qt::DirectConnection);
    connect(channel, &MarketChannel::SigReturnSort, channel,
            [t, g](ResponseListDataTemplate<ReceiveStockSort> reply) {
                GatePass pass(*g);
                if (!pass) return;
                QMetaObject::invokeMethod(t, [t, reply] { t->SlotReturnSort(reply); }, Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    connect(channel, &MarketChannel::Sigmarketsort, channel,
            [t, g](std::vector<Market::Quote::InstrumentKey> keys) {
                GatePass pass(*g);
                if (!pass) return;
                QMetaObject::invokeMethod(t, [t, keys] { t->slotMarketsort(keys); }, Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    connect(channel, &MarketChannel::sigSelfsort, channel,
            [t, g](std::vector<Market::Quote::InstrumentKey> keys) {
                GatePass pass(*g);
                if (!pass) return;
                QMetaObject::invokeMethod(t, [t, keys] { t->slotSelfsort(keys); }, Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    connect(channel, &MarketChannel::sigOptionQuote, channel,
            [t, g](int first, int column, Qt::SortOrder order, QList<SarvikQuoteTableDataPtr> rows) {
                GatePass pass(*g);
                if (!pass) return;
                QMetaObject::invokeMethod(
                    t, [t, first, column, order, rows] { t->slotUpdateSortedOptionQuote(first, column, order, rows); },
                    Qt::QueuedConnection);
            },
            Qt::DirectConnection);
}

void SarvikMarket::SetActivate(bool active)
{
    FrameContainerBase::SetActivate(active);
    if (active) {
        StockDataCenter::getInstance()->setCurrentModel(2);
        table->repaintRows(false);
    }
    // Folded (hidden by the user), not merely off screen with the page.
    if (!dish->isHidden()) dish->setActivate(active);
    emit sigActive(active, table->watchMode);
}

void SarvikMarket::CustomEvent(StockSearch)
{
}

void SarvikMarket::ReceiveSimpleMessage(const QVariant& v)
{
    int value = -1;
    if (v.userType() == qMetaTypeId<RwhfInfoData>())
        value = static_cast<int>(v.value<RwhfInfoData>());
    else if (v.canConvert<int>())
        value = v.toInt();
    if (value != 7) return;
    menu->reLoaddpi();
    table->reloadFontSize();
    dish->reLoaddpi();
}

void SarvikMarket::distributeWidth(int width)
{
    menu->setFixedWidth(width);
    table->setFixedWidth(width);
    if (!bar->isHidden()) bar->setFixedWidth(width);
}

void SarvikMarket::fitTableHeight()
{
    const int used = menu->height() + (!bar->isHidden() ? bar->height() : 0);
    if (table->height() != height() - used) table->setFixedHeight(std::max(0, height() - used));
}

void SarvikMarket::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (width() < 200 && height() < 200) return;
    const int w = width() - (!dish->isHidden() ? dish->width() : 0);
    menu->setFixedWidth(w);
    int used = menu->height();
    if (!bar->isHidden()) {
        used += bar->height();
        bar->setFixedWidth(w);
    }
    table->setFixedSize(w, std::max(0, height() - used));
    dish->setFixedHeight(height());
}

void SarvikMarket::slotClicked(bool show)
{
    if (!show) {
        menu->setBtnState(false);
        dish->hide();
        dish->setActivate(false);
        distributeWidth(width());
        return;
    }
    if (dish->currentStock().kind != StockSearch::KindNone) {
        menu->setBtnState(true);
        dish->setActivate(true);
        dish->show();
        distributeWidth(width() - dish->width());
        return;
    }
    const StockSearch first = table->firstStock();
    if (first.kind == StockSearch::KindNone) {
        menu->setBtnState(false);
        return;
    }
    menu->setBtnState(true);
    dish->customStock(first);
    dish->show();
    distributeWidth(width() - dish->width());
}

void SarvikMarket::slotRelease(const StockSearch& stock)
{
    secondPower = stock.code.contains(QLatin1Char('@'));
    if (getActivate())
        dish->customStock(stock);
    else
        dish->setStock(stock);
    menu->setBtnState(true);
    if (dish->isHidden()) {
        dish->show();
        distributeWidth(width() - dish->width());
    }
}

void SarvikMarket::onDishClick(const StockSearch& stock)
{
    if (stock.kind == StockSearch::KindNone) return;
    dish->customStock(stock);
    storeStock(stock);
    // Broadcast as the panel reported it: the receivers read its own message kind.
    baseSendMessage(stock);
}

void SarvikMarket::isHideBuyWidget(const QString& path)
{
    SystemSingleton* system = SystemSingleton::getInstance();
    if (path.contains(LTranslater::getTranstext(160))) {
        buyKind = 1;
        setLabelstates(system->getStockPower(7, false), LTranslater::getTranstext(193));
    } else if (path.contains(LTranslater::getTranstext(162))) {
        buyKind = 2;
        setLabelstates(system->getStockPower(9, secondPower), LTranslater::getTranstext(914));
    } else if (path.contains(LTranslater::getTranstext(367))) {
        buyKind = 0;
        if (!bar->isHidden()) bar->hide();
    }
    fitTableHeight();
}

void SarvikMarket::setLabelstates(bool hasRight, const QString& notice)
{
    if (hasRight) {
        if (!bar->isHidden()) bar->hide();
        return;
    }
    label->setText(notice + QStringLiteral(","));
    label->adjustSize();
    if (bar->isHidden()) bar->show();
}

void SarvikMarket::powerChanged(int reason)
{
    if (reason != 2 && reason != 4) return;
    table->repaintRows(false);
    SystemSingleton* system = SystemSingleton::getInstance();
    if (buyKind == 1)
        setLabelstates(system->getStockPower(7, false), LTranslater::getTranstext(193));
    else if (buyKind == 2)
        setLabelstates(system->getStockPower(9, secondPower), LTranslater::getTranstext(914));
}

void SarvikMarket::slotchaOptionStock(int kind, const QVector<StockSearch>& stocks)
{
    emit sigSelfupdated();
    table->slotChaOptionStock(kind, stocks);
}

void SarvikMarket::openPurchase()
{
    auto* panel = new BuyPowerWidget(true, this);
    panel->setStockEx(buyKind);
    panel->setFixedSize(500, 300);
    panel->move(buyButton->pos() + QPoint(50, 50));
    panel->show();
}
