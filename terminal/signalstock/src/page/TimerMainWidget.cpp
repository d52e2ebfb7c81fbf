#include "TimerMainWidget.h"

#include "SelfPriceWindow.h"
#include "TargetPannal.h"
#include "TargetTitle.h"
#include "TargetWidget.h"
#include "TimerSpiritWindow.h"

#include <SarvikSignalStock/TargetTooltipModel.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OptionStockCache.h>
#include <SarvikBLL/OverlyingStockCache.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockSelfPriceBLL.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/TimerKLineChannel.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <SarvikChartLib/RefreshPacer.h>
#include <KLineViewKit/TimerPannal.h>
#include <KLineViewKit/TimerTargetPannal.h>
#include <KLineViewKit/TimerThumb.h>

#include <SharedGlobals/LTranslater.h>

#include <QV/Base/Common/Log.h>

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QThread>
#include <QWheelEvent>

#include <mutex>

// The centre raises its station-state and calendar notices on its own threads: a handler
// only posts to the page, and never once the page began to go.
struct TimerMainWidget::NoticeGuard {
    std::mutex mutex;
    TimerMainWidget* owner = nullptr;

    // f takes the page, which is read only under the lock: the destructor clears it there.
    template <typename F>
    void post(F f)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!owner) return;
        TimerMainWidget* page = owner;
        QMetaObject::invokeMethod(page, [page, f] { f(page); }, Qt::QueuedConnection);
    }
};

TimerMainWidget::TimerMainWidget(QWidget* parent) : QWidget(parent)
{
    static const int registered = qRegisterMetaType<TimerKLineSendData>("TimerKLineSendData");
    (void)registered;
    auto* outer = new QSplitter(Qt::Vertical, this);
    chartSplitter = outer;
    outer->setHandleWidth(5);
    outer->setAttribute(Qt::WA_MouseTracking);
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);

    channel = new TimerKLineChannel(nullptr);
    channel->setObjectName(QStringLiteral("TimerMainWidgetChannel"));
    channel->setTimerChannelType(true);  // overlay changes redraw the chart
    thread = new QThread(this);
    maxDayCount = SystemSingleton::getInstance()->getMaxDay();

    layout = new QGridLayout();
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setRowStretch(1, 1);
    thumb = new TimerThumb(this, false);
    title = new TargetTitle(this);
    title->setObjectName(QStringLiteral("klineTitleTT"));
    title->hideSettingButton();
    title->hideCloseButton();
    pannal = new TimerPannal(nullptr);
    pannal->setObjectName(QStringLiteral("TimerMainWidget"));
    pannal->setRedIsUp(Utility::getRedisUp());
    auto* inner = new QSplitter(Qt::Horizontal, outer);
    inner->setAttribute(Qt::WA_MouseTracking);
    targetPannal = new TimerTargetPannal(inner);
    kLinePannal = new TargetPannal(inner);
    kLinePannal->setLeftMarginEnable();
    kLinePannal->hide();
    targetWidget = new TargetWidget(this);
    targetWidget->setFixedHeight(16);
    targetWidget->setTimeShareTargets();
    targetWidget->selectFirstTarget();
    inner->addWidget(targetPannal);
    inner->addWidget(kLinePannal);
    inner->setStretchFactor(0, 1);
    inner->setStretchFactor(1, 1);
    outer->addWidget(pannal);
    outer->addWidget(inner);
    outer->setSizes({716, 168});
    layout->addWidget(title, 0, 0);
    layout->addWidget(outer, 1, 0);
    emptyHint = new QLabel(LTranslater::getTranstext(735), this);
    emptyHint->setObjectName(QStringLiteral("groupEmptyHint"));
    emptyHint->setAlignment(Qt::AlignCenter);
    emptyHint->setWordWrap(true);
    emptyHint->hide();
    layout->addWidget(emptyHint, 1, 0);
    layout->addWidget(thumb, 2, 0, Qt::AlignBottom);
    layout->addWidget(targetWidget, 3, 0, Qt::AlignBottom);
    setLayout(layout);

    // A refresh builds the whole day's series again: at most four times a second.
    pushes = new RefreshPacer([this] {
        if (active && !currentStock.code.isEmpty()) refreshChart();
    }, this, 250);
    connect(thumb, &TimerThumb::sendTimerArg, this, &TimerMainWidget::thumbCommplate);
    connect(channel, &TimerKLineChannel::sendAllTimeComplate, this, &TimerMainWidget::getAllTimeComplate);
    connect(channel, &TimerKLineChannel::sendTimerDataChanged, this, &TimerMainWidget::getTimerDataChanged);
    connect(channel, &TimerKLineChannel::sigSendKLineChange, this, &TimerMainWidget::kLineChanged);
    connect(this, &TimerMainWidget::stockChanged, channel, &TimerKLineChannel::asynGetAllTime);
    connect(this, &TimerMainWidget::stockChangedKDJ, channel, &TimerKLineChannel::asynGetAllKLine);
    connect(targetWidget, &TargetWidget::sendCurrentTargetType, this, &TimerMainWidget::currentTargetTypeChanged);
    connect(this, &TimerMainWidget::sigCalendarChange, this, &TimerMainWidget::calendarChanged, Qt::QueuedConnection);

    guard = std::make_shared<NoticeGuard>();
    guard->owner = this;
    std::weak_ptr<NoticeGuard> weak = guard;
    StockDataCenter* centre = StockDataCenter::getInstance();
    loadConnection = centre->sigLoadMessage.connect([weak](int kind, int state, QString) {
        if (const auto g = weak.lock()) g->post([kind, state](TimerMainWidget* o) { o->tcpChanged(kind, state); });
    });
    powerConnection = centre->sigPowerChange.connect([weak](int kind) {
        if (const auto g = weak.lock()) g->post([kind](TimerMainWidget* o) { o->powerChanged(kind); });
    });
    calendarConnection = centre->sigCalendarLoaded.connect([weak] {
        if (const auto g = weak.lock()) g->post([](TimerMainWidget* o) { emit o->sigCalendarChange(); });
    });

    channel->moveToThread(thread);
    thread->start(QThread::InheritPriority);
    initMenu();
}

TimerMainWidget::~TimerMainWidget()
{
    delete selfPriceWindow;
    selfPriceWindow = nullptr;
    // The centre's notices first, so none is queued to a page being destroyed; then the
    // channel's thread, then the channel, which gives back what it still holds.
    {
        std::lock_guard<std::mutex> lock(guard->mutex);
        guard->owner = nullptr;
    }
    loadConnection.disconnect();
    powerConnection.disconnect();
    calendarConnection.disconnect();
    channel->disconnect(this);
    thread->quit();
    thread->wait();
    delete channel;
    channel = nullptr;
}

TimerKLineSendData TimerMainWidget::request(bool withTime) const
{
    TimerKLineSendData hd;
    hd.code = currentStock.code;
    hd.exchange = currentStock.exchange;
    hd.dayCount = dayCount;
    if (withTime) hd.day = lastTime;
    return hd;
}

void TimerMainWidget::setNotice(const QString& text)
{
    notice = text;
    pannal->SetPText(text);
    pannal->update();
}

void TimerMainWidget::setStock(StockSearch stock)
{
    if (!groupMode && !stock.code.isEmpty() && stock.kind == StockSearch::KindInstrument && stock.target == 1) {
        if (SettingSingleton::getInstance()->getVersions().contains(QLatin1String("Beta"))) {
            setNotice(LTranslater::getTranstext(257));
        } else {
            setNotice(QString());
            if (stock.exchange != 5 && stock.exchange != 6
                && !SystemSingleton::getInstance()->getStockPower(stock.exchange, stock.code.contains(QLatin1Char('@'))))
                setNotice(LTranslater::getTranstext(258));
        }
    }
    if (stock.code.isEmpty()) return;
    currentStock = stock;
    showChartsWhenStocked();
    if (!active) return;
    const SelfCustomData self =
        StockDataCenter::getInstance()->getSelfData(Utility::convertKey(currentStock.code, currentStock.exchange));
    if (selfPriceWindow) selfPriceWindow->setSelfPrice(self.price, self.quantity);
    pannal->setSelfPrice(self.price, self.quantity);
    pannal->setTarget({});
    chartMark = TimerKLineChannel::NoMark;
    pushes->cancel();  // a change folded for the previous stock
    if (kLinePannal->isHidden())
        targetPannal->setTargetData({});
    else
        kLinePannal->setTargetData({});
    getAllTime();
}

void TimerMainWidget::setActivate(bool on)
{
    if (on) {
        active = true;
        setStock(currentStock);
        update();
        return;
    }
    active = false;
    requested = false;
    if (!currentStock.code.isEmpty()) unsubscribeQueued(true, true);
    update();
}

void TimerMainWidget::unsubscribeQueued(bool timeShare, bool minuteKLine)
{
    TimerKLineSendData hd = request(false);
    if (timeShare && minuteKLine) hd.dayCount = 0;
    TimerKLineChannel* c = channel;
    QMetaObject::invokeMethod(
        c, [c, hd, timeShare, minuteKLine] { c->unSubStockData(hd, timeShare, minuteKLine); }, Qt::QueuedConnection);
}

void TimerMainWidget::setGroupMode()
{
    groupMode = true;
    layout->setContentsMargins(2, 2, 2, 2);
    showChartsWhenStocked();
}

// An empty cell of the four-chart window has no prices: its price and indicator charts stay
// hidden until it gets a stock rather than label the axes with figures it does not have.
void TimerMainWidget::showChartsWhenStocked()
{
    chartSplitter->setVisible(!groupMode || !currentStock.code.isEmpty());
    emptyHint->setVisible(groupMode && currentStock.code.isEmpty());
    title->nameLabel()->setText(titleName());
    title->relayout();
}

// A cell of the four-chart window has no title bar of its own page above it: its title line
// names its stock. On the single-stock page the page's title bar does.
QString TimerMainWidget::titleName() const
{
    if (!groupMode || currentStock.code.isEmpty()) return QString();
    return currentStock.name.isEmpty() ? currentStock.code : currentStock.code + QLatin1Char(' ') + currentStock.name;
}

void TimerMainWidget::getAllTime()
{
    // An inactive chart asks for nothing: it would hold a subscription nobody ends.
    if (currentStock.code.isEmpty() || !active) return;
    requested = true;
    const TimerKLineSendData hd = request(false);
    emit stockChanged(hd);
    if (!kLinePannal->isHidden()) emit stockChangedKDJ(hd);
}

void TimerMainWidget::getAllTimeComplate(TimerKLineSendData hd)
{
    if (!isCurrent(hd) || !active) return;
    std::vector<QDateTime> times;
    channel->getAllTime(hd, times);
    if (!times.empty()) {
        lastTime = times.back();
        axisDay = times.front().date();
    }
    thumb->setAllTime(times);
}

void TimerMainWidget::thumbCommplate(const TimerThumbArg& arg)
{
    pannal->setTimerThumbArg(arg);
    targetPannal->getThreadDrawCompalteArge(arg);
    ThreadDrawCompalteArge k;
    k.curX = arg.curX;
    k.curTime = arg.curTime;
    k.timeX = arg.timeX;
    k.gridX = arg.gridX;
    k.keyStep = arg.keyStep != 0;
    k.count = int(arg.timeX.size());
    k.grade = 7;  // 7-pixel bars
    kLinePannal->getThreadDrawCompalteArge(k);
}

void TimerMainWidget::getTimerDataChanged(TimerKLineSendData hd)
{
    // An inactive chart holds no subscription; a notice still on its way is not drawn.
    if (isCurrent(hd) && active) pushes->request();
}

void TimerMainWidget::getTarget()
{
    chartMark = TimerKLineChannel::NoMark;
    refreshChart();
}

void TimerMainWidget::refreshChart()
{
    // A push moves a minute or two: the chart takes what changed, not every day again.
    const TimerKLineSendData hd = request(true);
    TimerSeriesPatch patch;
    bool empty = false;
    double centrePrice = 100.0;
    channel->getTimerDataChanges(hd, patch, empty, centrePrice, chartMark);
    pannal->setCenterPrice(centrePrice);
    pannal->updateTarget(patch);
    if (kLinePannal->isHidden()) {
        QList<MapTargetData> volume;
        channel->getTarget(hd, volume);
        targetPannal->setTargetData(volume);
    }
    // Every series is in the patch under its key as it now stands.
    QList<TargetDataTooltip> legend;
    for (auto it = patch.series.cbegin(); it != patch.series.cend(); ++it)
        legend.append({it.key().name, it.key().color});
    title->nameLabel()->setText(titleName());
    title->relayout();
    title->valuesModel()->updata(legend);
}

void TimerMainWidget::currentTargetTypeChanged(targetModel model)
{
    currentTargetType = model.type;
    if (model.type == 3) {
        if (targetPannal->isHidden()) {
            targetPannal->show();
            kLinePannal->hide();
            unsubscribeQueued(false, true);
        }
    } else if (model.type >= 4 && model.type <= 6) {
        if (kLinePannal->isHidden()) {
            kLinePannal->show();
            if (active && !currentStock.code.isEmpty()) emit stockChangedKDJ(request(false));
            targetPannal->hide();
        }
    }
    updateTarget(model.type);
}

void TimerMainWidget::updateTarget(int type)
{
    const TimerKLineSendData hd = request(true);
    QList<MapTargetData> list;
    if (kLinePannal->isHidden()) {
        channel->getTarget(hd, list);
        targetPannal->setTargetData(list);
    } else if (type != 0) {
        channel->getTargetOther(hd, TargetTypeEnum(type), list);
        kLinePannal->setTargetType(TargetTypeEnum(type));
        kLinePannal->setTargetData(list);
    } else {
        kLinePannal->hide();
        targetPannal->show();
        unsubscribeQueued(false, true);
    }
}

void TimerMainWidget::kLineChanged(TimerKLineSendData hd)
{
    if (kLinePannal->isHidden() || !isCurrent(hd)) return;
    QList<MapTargetData> list;
    channel->getTargetOther(hd, TargetTypeEnum(currentTargetType), list);
    kLinePannal->setTargetType(TargetTypeEnum(currentTargetType));
    kLinePannal->setTargetData(list);
}

void TimerMainWidget::wheelEvent(QWheelEvent* event)
{
    QWidget::wheelEvent(event);
    if (event->modifiers() != Qt::ControlModifier) return;
    const int delta = event->angleDelta().y();
    int days = dayCount;
    if (delta <= 0) {
        if (dayCount < maxDayCount) ++days;
    } else if (dayCount > 1) {
        --days;
    }
    if (days == dayCount) return;
    dayCount = days;
    thumb->setDayCount(dayCount);
    getAllTime();
}

void TimerMainWidget::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    setFocus();
    thumb->mouseMove();
}

void TimerMainWidget::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    setFocus();
    pannal->setPaintCross(true);
    targetPannal->setPaintCross(true);
}

void TimerMainWidget::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    pannal->setPaintCross(false);
    targetPannal->setPaintCross(false);
}

void TimerMainWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    crossOn = !crossOn;
    thumb->setIsCross(crossOn);
    pannal->setPaintCross(!pannal->getIspaintCross());
    targetPannal->setPaintCross(!targetPannal->getIspaintCross());
}

void TimerMainWidget::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        crossOn = true;
        thumb->setIsCross(true);
        thumb->setKeyLeftOrRight(event->key() == Qt::Key_Left ? -1 : 1);
        break;
    case Qt::Key_F3:
        showSpiritWindow();
        break;
    case Qt::Key_F4:
        LocalMemoryCache::getInstance()->getOverlyingStockCache()->clearKeys();
        break;
    case Qt::Key_F12:
        showSelfPrice();
        break;
    default:
        break;
    }
}

void TimerMainWidget::showSelfPrice()
{
    if (!selfPriceWindow) {
        selfPriceWindow = new SelfPriceWindow(nullptr);
        connect(selfPriceWindow, &SelfPriceWindow::sendSelfPriceChanged, this, &TimerMainWidget::selfPriceChanged,
                Qt::DirectConnection);
        const SelfCustomData self =
            StockDataCenter::getInstance()->getSelfData(Utility::convertKey(currentStock.code, currentStock.exchange));
        selfPriceWindow->setSelfPrice(self.price, self.quantity);
    }
    selfPriceWindow->show();
}

void TimerMainWidget::selfPriceChanged(double price, int number)
{
    StockDataCenter::getInstance()->setSelfData(Utility::convertKey(currentStock.code, currentStock.exchange), price,
                                                number);
    // The centre and the chart keep the pair even when the table refuses it; only the next
    // start loses it, so the failure is logged rather than shown.
    if (!LocalMemoryCache::getInstance()->getStockSelfPriceBLL()->setPrice(currentStock.code, currentStock.exchange,
                                                                           price, number)) {
        QV::Base::Common::Log::error(std::string(), __FILE__, __FUNCTION__, __LINE__,
                                     QV::Base::Common::Log::format("own price of %s (exchange %d) not saved",
                                                                   currentStock.code.toUtf8().constData(),
                                                                   currentStock.exchange));
    }
    pannal->setSelfPrice(price, number);
}

void TimerMainWidget::showSpiritWindow()
{
    if (spiritWindow) return;
    spiritWindow = new TimerSpiritWindow(this);
    connect(spiritWindow, &TimerSpiritWindow::sendClose, this, [this] {
        // Closed is gone: the popup is let go once it hides, so F3 opens a fresh one.
        if (spiritWindow) spiritWindow->deleteLater();
        spiritWindow = nullptr;
    });
    spiritWindow->move(mapToGlobal(QPoint(0, 0)));
    spiritWindow->show();
}

void TimerMainWidget::initMenu()
{
    addOptionAction = new QAction(QIcon(QStringLiteral(":/Images/optionAdd.png")), LTranslater::getTranstext(318), this);
    removeOptionAction =
        new QAction(QIcon(QStringLiteral(":/Images/optionDel.png")), LTranslater::getTranstext(317), this);
    overlayAction = new QAction(LTranslater::getTranstext(351) + QStringLiteral("(F3)"), this);
    clearOverlayAction = new QAction(LTranslater::getTranstext(352) + QStringLiteral("(F4)"), this);
    connect(addOptionAction, &QAction::triggered, this, [this] {
        LocalMemoryCache::getInstance()->getOptionStockCache()->addOptionStock(currentStock.code, currentStock.exchange);
    });
    connect(removeOptionAction, &QAction::triggered, this, [this] {
        LocalMemoryCache::getInstance()->getOptionStockCache()->removeOptionStock(currentStock.code,
                                                                                   currentStock.exchange);
    });
    connect(overlayAction, &QAction::triggered, this, &TimerMainWidget::showSpiritWindow);
    connect(clearOverlayAction, &QAction::triggered, this,
            [] { LocalMemoryCache::getInstance()->getOverlyingStockCache()->clearKeys(); });
}

void TimerMainWidget::contextMenuEvent(QContextMenuEvent* event)
{
    menu = new QMenu(nullptr);
    if (LocalMemoryCache::getInstance()->getOptionStockCache()->isOptionStockExist(currentStock.code,
                                                                                    currentStock.exchange))
        menu->addAction(removeOptionAction);
    else
        menu->addAction(addOptionAction);
    menu->addSeparator();
    menu->addAction(overlayAction);
    menu->addAction(clearOverlayAction);
    menu->exec(event->globalPos());
    delete menu;
    menu = nullptr;
}

void TimerMainWidget::paintEvent(QPaintEvent* event)
{
    if (groupMode && active) {
        QPainter p(this);
        p.setPen(QPen(QColor(79, 155, 255), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(QPoint(0, 0), QPoint(width() - 3, height() - 3)));
    }
    QWidget::paintEvent(event);
}

void TimerMainWidget::tcpChanged(int kind, int state)
{
    if (kind == 0 && state == 0) getAllTime();
}

void TimerMainWidget::powerChanged(int kind)
{
    if ((kind == 2 || kind == 4) && !currentStock.code.isEmpty()) setStock(currentStock);
}

void TimerMainWidget::calendarChanged()
{
    std::vector<QDateTime> times;
    if (isVisible()) {
        // A visible chart keeps its axis, unless the calendar moved on to another trading day
        // (a server restarted on the next day): the old day's axis holds none of the new
        // day's minutes, so the chart asks for the new day.
        if (!active || currentStock.code.isEmpty() || !axisDay.isValid()) return;
        channel->reGetAllTime(times);
        if (!times.empty() && times.front().date() != axisDay) getAllTime();
        return;
    }
    channel->reGetAllTime(times);
    thumb->setAllTime(times);
    if (!times.empty()) {
        lastTime = times.back();
        axisDay = times.front().date();
    }
}

TimerSpiritWindow* TimerMainWidget::spirit() const
{
    return spiritWindow.data();
}
