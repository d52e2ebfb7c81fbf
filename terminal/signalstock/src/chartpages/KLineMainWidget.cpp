#include "KLineMainWidget.h"

#include "HistoryTimerWindow.h"
#include "KLineTitleStockRightWidget.h"
#include "QuoteRightText.h"
#include "TargetBOLLWindow.h"
#include "TargetKDJWindow.h"
#include "TargetMACDWindow.h"
#include "TargetMAWindow.h"
#include "TargetPannal.h"
#include "TargetRSIWindow.h"
#include "TargetVOLWindow.h"
#include "TargetWidget.h"

#include <SarvikSignalStock/KLineMainController.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/NewsCache.h>
#include <SarvikBLL/OptionStockCache.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/TimerKLineSendData.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <SarvikChartLib/RefreshPacer.h>

#include <KLineViewKit/InformationPanal.h>
#include <KLineViewKit/KLinePanal.h>
#include <KLineViewKit/StockKLineTargetPannal.h>
#include <KLineViewKit/TimeThumb.h>

#include <SharedGlobals/LTranslater.h>

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QGridLayout>
#include <QIcon>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <QUrl>

#include <map>

KLineMainWidget::KLineMainWidget(QWidget*) : QWidget(nullptr)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    powerConnection = StockDataCenter::getInstance()->sigPowerChange.connect([this](int c) { onPowerChanged(c); });

    titleBar = new KLineTitleStockRightWidget(nullptr);
    titleBar->setObjectName(QStringLiteral("klineTitleTT"));
    titleBar->hideCloseButton();
    // Shown, so that the overlay's parameters can be edited from the page.
    titleBar->showSettingButton();
    targetSelector = new TargetWidget(this);
    targetSelector->setFixedHeight(16);
    splitter = new QSplitter(Qt::Vertical, this);
    splitter->setHandleWidth(1);
    splitter->setMouseTracking(true);
    navigator = new TimeThumb(this);
    newsPanel = new InformationPanal(this);
    klinePanel = new KLinePanal(splitter);
    klinePanel->setRedisUp(Utility::getRedisUp());
    firstSubChart = new TargetPannal(splitter);
    secondSubChart = new TargetPannal(splitter);
    for (TargetPannal* sub : {firstSubChart, secondSubChart}) sub->titleLine()->showSettingButton();
    controller = new KLineMainController(this);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setRowStretch(1, 1);
    grid->addWidget(titleBar, 0, 0, Qt::AlignTop);
    grid->addWidget(splitter, 1, 0);
    grid->addWidget(newsPanel, 1, 0, Qt::AlignTop);
    grid->addWidget(navigator, 2, 0, Qt::AlignBottom);
    grid->addWidget(targetSelector, 3, 0, Qt::AlignBottom);
    firstSubChart->setActive(true);

    connect(NewsCache::getInstance(), &NewsCache::newsChanged, this, &KLineMainWidget::onNewsChanged);
    connect(navigator, &TimeThumb::sendComplateArg, klinePanel, &KLinePanal::getThreadDrawCompalteArge);
    connect(navigator, &TimeThumb::sendComplateArg, firstSubChart, &TargetPannal::getThreadDrawCompalteArge);
    connect(navigator, &TimeThumb::sendComplateArg, secondSubChart, &TargetPannal::getThreadDrawCompalteArge);
    connect(navigator, &TimeThumb::sendComplateArg, this, &KLineMainWidget::onWindowComputed);
    connect(navigator, &TimeThumb::senDynamicTime, controller, &KLineMainController::dyLoadData);
    connect(klinePanel, &KLinePanal::sendDynamicTime, this, &KLineMainWidget::onVisibleWindow);
    connect(klinePanel, &KLinePanal::sendDoubleClickTime, klinePanel, [this](QDateTime t) { openHistoryTimer(t); });
    connect(klinePanel, &KLinePanal::sendTargetTooltip, titleBar, &TargetTitle::setTooltip);
    connect(controller, &KLineMainController::sendToUIMineNews, newsPanel, &InformationPanal::setInformation);
    connect(controller, &KLineMainController::sendClearUI, this, [this] { clearUI(); });
    // Live bars come with every push; the chart takes them once a hand-over interval, each time
    // with every bar time that came meanwhile, on the ticks the header and the book take the
    // same pushes: today's bar closes at the header's price in every frame.
    liveBars = new RefreshPacer([this] { addPendingBarTimes(); }, this);
    connect(controller, &KLineMainController::sendDyTimeList, this, [this](const QList<QDateTime>& times) {
        pendingBarTimes += times;
        liveBars->request();
    });
    connect(controller, &KLineMainController::sendInitTimeList, this, [this](const QList<QDateTime>& times) {
        dropPendingBarTimes();
        std::map<QDateTime, int> map;
        for (const QDateTime& t : times) map[t] = 0;
        navigator->setStockTimeMap(map);
    });
    connect(newsPanel, &InformationPanal::sendInformation, this, &KLineMainWidget::openNewsLink);
    connect(titleBar, &KLineTitleStockRightWidget::sigStockRightChanged, titleBar,
            [this](int mode) { onStockRightChanged(mode); });

    createActions();

    connect(targetSelector, &TargetWidget::sendCurrentTargetType, this, &KLineMainWidget::onTargetChosen);
    connect(firstSubChart, &TargetPannal::sendTargetEnumChanged, firstSubChart, [this] { updateSubChart(firstSubChart); });
    connect(secondSubChart, &TargetPannal::sendTargetEnumChanged, secondSubChart, [this] { updateSubChart(secondSubChart); });
    connect(firstSubChart, &TargetPannal::sendClose, firstSubChart, [this] { onSubChartClosed(firstSubChart, secondSubChart); });
    connect(secondSubChart, &TargetPannal::sendClose, secondSubChart, [this] { onSubChartClosed(secondSubChart, firstSubChart); });
    connect(firstSubChart, &TargetPannal::sendMouseClick, firstSubChart,
            [this] { onSubChartClicked(firstSubChart, secondSubChart); });
    connect(secondSubChart, &TargetPannal::sendMouseClick, secondSubChart,
            [this] { onSubChartClicked(secondSubChart, firstSubChart); });
    connect(firstSubChart, &TargetPannal::sendSettingTarget, this, &KLineMainWidget::openSubChartArgsWindow);
    connect(secondSubChart, &TargetPannal::sendSettingTarget, this, &KLineMainWidget::openSubChartArgsWindow);
    connect(titleBar, &TargetTitle::sendSetting, titleBar, [this] { openMainArgsWindow(); });
    connect(clearMainAction, &QAction::triggered, clearMainAction, [this] { clearMainTarget(); });
    connect(noSubAction, &QAction::triggered, noSubAction, [this] { showNoSubChart(); });
    connect(oneSubAction, &QAction::triggered, oneSubAction, [this] { showOneSubChart(); });
    connect(twoSubAction, &QAction::triggered, twoSubAction, [this] { showTwoSubCharts(); });

    targetSelector->selectFirstTarget();
    restoreSubCharts();
}

KLineMainWidget::~KLineMainWidget()
{
    powerConnection.disconnect();
    delete argsWindow;
    argsWindow = nullptr;
    delete historyWindow;
    historyWindow = nullptr;
}

void KLineMainWidget::createActions()
{
    clearMainAction = new QAction(QIcon(QStringLiteral(":/Images/targetClear.png")), LTranslater::getTranstext(337), this);
    noSubAction = new QAction(LTranslater::getTranstext(338), this);
    oneSubAction = new QAction(LTranslater::getTranstext(699), this);
    twoSubAction = new QAction(LTranslater::getTranstext(700), this);
    subChartGroup = new QActionGroup(this);
    for (QAction* a : {noSubAction, oneSubAction, twoSubAction}) {
        a->setCheckable(true);
        subChartGroup->addAction(a);
    }
    subChartGroup->setExclusive(true);
    noSubAction->setChecked(true);
    newsAction = new QAction(LTranslater::getTranstext(339), this);
    newsAction->setCheckable(true);
    newsAction->setChecked(true);
    connect(newsAction, &QAction::triggered, newsAction, [this] {
        newsVisible = !newsVisible;
        newsAction->setChecked(newsVisible);
        newsPanel->setIsShowInformation(newsVisible);
    });
    addWatchAction = new QAction(QIcon(QStringLiteral(":/Images/optionAdd.png")), LTranslater::getTranstext(318), this);
    removeWatchAction = new QAction(QIcon(QStringLiteral(":/Images/optionDel.png")), LTranslater::getTranstext(317), this);
    connect(addWatchAction, &QAction::triggered, addWatchAction, [this] {
        const StockSearch& s = controller->getCurrentStockSearch();
        if (OptionStockCache* cache = LocalMemoryCache::getInstance()->getOptionStockCache())
            cache->addOptionStock(s.code, s.exchange);
    });
    connect(removeWatchAction, &QAction::triggered, removeWatchAction, [this] {
        const StockSearch& s = controller->getCurrentStockSearch();
        if (OptionStockCache* cache = LocalMemoryCache::getInstance()->getOptionStockCache())
            cache->removeOptionStock(s.code, s.exchange);
    });
    rightNoneAction = new QAction(LTranslater::getTranstext(340), this);
    rightForwardAction = new QAction(LTranslater::getTranstext(341), this);
    rightBackwardAction = new QAction(LTranslater::getTranstext(342), this);
    stockRightGroup = new QActionGroup(this);
    stockRightGroup->setExclusive(true);
    const std::pair<QAction*, int> rights[] = {{rightNoneAction, 0}, {rightForwardAction, -1}, {rightBackwardAction, 1}};
    for (const auto& r : rights) {
        QAction* a = r.first;
        const int mode = r.second;
        a->setCheckable(true);
        stockRightGroup->addAction(a);
        connect(a, &QAction::triggered, a, [this, mode] {
            stockRight = mode;
            titleBar->slotStockRightChanged(mode);
        });
    }
    rightForwardAction->setChecked(true);
}

QAction* KLineMainWidget::stockRightAction(int mode) const
{
    return mode == 0 ? rightNoneAction : mode == 1 ? rightBackwardAction : rightForwardAction;
}

void KLineMainWidget::setStock(const StockSearch& selection)
{
    if (selection.kind != 0 || selection.target != 1) return;
    shownPrompt = versionText.isNull() ? quoteRightText(selection) : quoteRightText(selection, versionText);
    klinePanel->SetPText(shownPrompt);
    stock = selection;
    if (active && !stock.code.isNull() && !stock.code.isEmpty()) controller->setCurrentStock(stock);
}

void KLineMainWidget::setActivate(bool on)
{
    if (active == on) return;
    active = on;
    if (on) {
        if (!stock.code.isNull() && !stock.code.isEmpty()) controller->setCurrentStock(stock);
    } else {
        // A hidden page ends its K-line push; showing it again loads and subscribes anew.
        controller->unSubCurrentStock();
    }
}

void KLineMainWidget::setKLineType(KLineType type)
{
    controller->setStockType(type);
    navigator->setStockType(StockType(type.stockType));
}

void KLineMainWidget::checkRightAction(int mode)
{
    stockRightAction(mode)->setChecked(true);
}

void KLineMainWidget::setStockRight(int right)
{
    if (right != 0 && right != 1) right = -1;
    checkRightAction(right);
    stockRight = right;
    titleBar->slotStockRightChanged(right);
}

void KLineMainWidget::onStockRightChanged(int mode)
{
    if (mode == 0 || mode == -1 || mode == 1) {
        stockRight = mode;
        checkRightAction(mode);
    }
    controller->setStockRight(mode);
    saveStockRight(stockRight);
}

void KLineMainWidget::saveStockRight(int mode)
{
    // On the GUI thread: the user's settings file has other writers there, never two at once.
    const QString path = SettingSingleton::getInstance()->getCurrentUserIni();
    if (path.isEmpty()) return;
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Stock"));
    settings.setValue(QStringLiteral("StockRight"), mode);
    settings.endGroup();
}

void KLineMainWidget::saveSubCharts()
{
    if (restoringSubCharts) return;
    const QString path = SettingSingleton::getInstance()->getCurrentUserIni();
    if (path.isEmpty()) return;
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Stock"));
    settings.setValue(QStringLiteral("FirstSubChart"), firstSubChart->isHidden() ? 0 : int(firstSubChart->targetType()));
    settings.setValue(QStringLiteral("SecondSubChart"), secondSubChart->isHidden() ? 0 : int(secondSubChart->targetType()));
    settings.setValue(QStringLiteral("CurrentSubChart"), secondSubChart->isActive() ? 2 : 1);
    settings.endGroup();
}

void KLineMainWidget::restoreSubCharts()
{
    const QString path = SettingSingleton::getInstance()->getCurrentUserIni();
    if (path.isEmpty()) return;
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Stock"));
    const auto typeOf = [&](const QString& key) {
        const int t = settings.value(key, 0).toInt();
        return t >= TargetMAVOL && t <= TargetRSI ? TargetTypeEnum(t) : TargetTypeEnum(0);
    };
    const TargetTypeEnum first = typeOf(QStringLiteral("FirstSubChart"));
    const TargetTypeEnum second = typeOf(QStringLiteral("SecondSubChart"));
    const int current = settings.value(QStringLiteral("CurrentSubChart"), 1).toInt();
    settings.endGroup();
    if (first == 0 && second == 0) return;
    restoringSubCharts = true;
    for (auto [sub, type] : {std::make_pair(firstSubChart, first), std::make_pair(secondSubChart, second)}) {
        if (type == 0) continue;
        sub->setTargetType(type);
        sub->show();
    }
    TargetPannal* active = (current == 2 && second != 0) || first == 0 ? secondSubChart : firstSubChart;
    firstSubChart->setActive(active == firstSubChart);
    secondSubChart->setActive(active == secondSubChart);
    (first != 0 && second != 0 ? twoSubAction : oneSubAction)->setChecked(true);
    targetSelector->selectTarget({QString(), int(active->targetType()), 2});
    restoringSubCharts = false;
}

void KLineMainWidget::onPowerChanged(int command)
{
    if ((command == 2 || command == 4) && !stock.code.isEmpty()) setStock(stock);
}

void KLineMainWidget::addPendingBarTimes()
{
    if (pendingBarTimes.isEmpty()) return;
    const QList<QDateTime> times = std::move(pendingBarTimes);
    pendingBarTimes.clear();
    navigator->addStockTime(times);
    // The navigator lays its window out as it paints, a frame later (a fifth of a second while
    // nobody works in the terminal), when the header has long shown the push: the bars of the
    // window shown are taken now, in the tick the header takes it, and that layout only moves
    // the window if a new bar needs room.
    if (windowCount > 0 && windowStart.isValid()) {
        barsTakenAtTick = false;
        onVisibleWindow(windowStart, windowCount);
        barsTakenAtTick = true;
    }
}

void KLineMainWidget::dropPendingBarTimes()
{
    pendingBarTimes.clear();
    barsTakenAtTick = false;
    liveBars->cancel();
    // Another stock or period: its first live bars are shown at once, not at the end of an
    // interval the previous one opened.
    liveBars->timer()->stop();
}

void KLineMainWidget::clearUI()
{
    dropPendingBarTimes();
    navigator->clearUI();
    klinePanel->clearUI();
    firstSubChart->clearUI();
    secondSubChart->clearUI();
}

void KLineMainWidget::onVisibleWindow(const QDateTime& start, int count)
{
    // The layout that follows a tick's bars announces the same window: its bars were just
    // taken, and a push since then has asked for the next tick.
    const bool taken = barsTakenAtTick && start == windowStart && count == windowCount;
    barsTakenAtTick = false;
    windowStart = start;
    windowCount = count;
    if (taken) {
        klinePanel->setKLineData(shownBars);
        klinePanel->setTargetData(shownMainSeries);
        firstSubChart->setTargetData(shownSubSeries[0]);
        secondSubChart->setTargetData(shownSubSeries[1]);
        return;
    }
    shownBars.clear();
    controller->getCurrentMap(start, count, shownBars);
    klinePanel->setKLineData(shownBars);
    updateMainTarget();
    updateSubChart(firstSubChart);
    updateSubChart(secondSubChart);
}

void KLineMainWidget::onWindowComputed(const ThreadDrawCompalteArge& arg)
{
    if (arg.curX == -1) {
        // The charts raise their values only while they mark a bar: without one, the values
        // shown last would stay, of another stock, period or ex-rights mode.
        titleBar->showNameOnly(mainTargetName);
        firstSubChart->showNameOnly();
        secondSubChart->showNameOnly();
    }
    newsPanel->getThreadDrawCompalteArge(arg);
    controller->uiGetMinInformation(arg.timeX);
}

void KLineMainWidget::onNewsChanged(const QString& key)
{
    if (controller->newsChanged(key)) controller->uiGetMinInformation(newsPanel->getArg().timeX);
}

bool KLineMainWidget::isOpenableLink(const QString& text, QUrl* out)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
    if (out) *out = url;
    return true;
}

void KLineMainWidget::openNewsLink(const QList<InformationNewsData>&, const InformationNewsData& chosen)
{
    QUrl url;
    if (isOpenableLink(chosen.link, &url)) QDesktopServices::openUrl(url);
}

void KLineMainWidget::openHistoryTimer(const QDateTime& day)
{
    if (!historyWindow) {
        historyWindow = new HistoryTimerWindow();
        HistoryTimerWindow* window = historyWindow;
        connect(window, &BaseWindow::sendClose, window, [this, window] {
            if (historyWindow == window) historyWindow = nullptr;
            window->deleteLater();
        });
    }
    TimerKLineSendData data;
    const StockSearch& s = controller->getCurrentStockSearch();
    data.code = s.code;
    data.exchange = s.exchange;
    data.dayCount = 1;
    data.flag = true;
    data.day = day;
    historyWindow->setSendData(data);
    historyWindow->show();
}

void KLineMainWidget::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = new QMenu(nullptr);
    contextMenu = menu;
    menu->addAction(clearMainAction);
    menu->addSeparator();
    subChartMenu = menu->addMenu(QIcon(QStringLiteral(":/Images/targetWidgetAction.png")), LTranslater::getTranstext(343));
    subChartMenu->addAction(noSubAction);
    subChartMenu->addAction(oneSubAction);
    subChartMenu->addAction(twoSubAction);
    menu->addSeparator();
    menu->addAction(newsAction);
    menu->addSeparator();
    const StockSearch& s = controller->getCurrentStockSearch();
    OptionStockCache* watch = LocalMemoryCache::getInstance()->getOptionStockCache();
    if (watch && watch->isOptionStockExist(s.code, s.exchange))
        menu->addAction(removeWatchAction);
    else
        menu->addAction(addWatchAction);
    menu->addSeparator();
    stockRightMenu = menu->addMenu(LTranslater::getTranstext(344));
    stockRightMenu->addAction(rightForwardAction);
    stockRightMenu->addAction(rightNoneAction);
    stockRightMenu->addAction(rightBackwardAction);
    menu->exec(event->globalPos());
    subChartMenu = nullptr;
    stockRightMenu = nullptr;
    delete menu;
}

void KLineMainWidget::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Down: navigator->zoomIn(); break;
    case Qt::Key_Up: navigator->zoomOut(); break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (event->key() == Qt::Key_Left)
            navigator->moveLeft();
        else
            navigator->moveRight();
        if (!crossOn) {
            crossOn = true;
            klinePanel->setCross(true);
            firstSubChart->setCross(true);
            secondSubChart->setCross(true);
        }
        break;
    case Qt::Key_Enter:
    case Qt::Key_Return: openHistoryTimer(navigator->getCurrentTime()); break;
    default: break;
    }
}

void KLineMainWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dragging = true;
        navigator->processMoveBegin(event);
    }
    QWidget::mousePressEvent(event);
}

void KLineMainWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dragging = false;
        navigator->processMoveEnd();
    }
}

void KLineMainWidget::mouseMoveEvent(QMouseEvent*)
{
    setFocus();
    if (dragging)
        navigator->processMove();
    else
        navigator->setShowFill(true);
}

void KLineMainWidget::wheelEvent(QWheelEvent* event)
{
    dragging = false;
    QWidget::wheelEvent(event);
    if (event->angleDelta().y() > 0)
        navigator->zoomOut();
    else
        navigator->zoomIn();
}

void KLineMainWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    crossOn = !crossOn;
    klinePanel->setCross(!klinePanel->getIscross());
    firstSubChart->setCross(crossOn);
    secondSubChart->setCross(crossOn);
}

void KLineMainWidget::endDrag()
{
    if (!dragging) return;
    dragging = false;
    navigator->processMoveEnd();
}

void KLineMainWidget::enterEvent(QEvent*)
{
    endDrag();
    setFocus();
    navigator->setShowFill(true);
    klinePanel->setCross(true);
}

void KLineMainWidget::leaveEvent(QEvent*)
{
    endDrag();
    navigator->setShowFill(false);
    klinePanel->setCross(false);
}

// --- Indicators ------------------------------------------------------------------------------

void KLineMainWidget::updateMainTarget()
{
    QList<MapTargetData>& list = shownMainSeries;
    list.clear();
    controller->getTarget(TargetTypeEnum(mainTargetType), windowStart, windowCount, list);
    mainTargetName = list.isEmpty() ? QString() : list.last().getDisplyName();
    klinePanel->setTargetData(list);
}

void KLineMainWidget::updateSubChart(TargetPannal* sub)
{
    QList<MapTargetData>& list = shownSubSeries[sub == firstSubChart ? 0 : 1];
    list.clear();
    controller->getTarget(sub->targetType(), windowStart, windowCount, list);
    sub->setTargetData(list);
}

void KLineMainWidget::showFirstAlone()
{
    firstSubChart->show();
    firstSubChart->setActive(true);
    secondSubChart->setActive(false);
    if (int(firstSubChart->targetType()) == 0) firstSubChart->setTargetType(TargetMAVOL);
    targetSelector->selectTarget({QString(), int(firstSubChart->targetType()), 2});
}

void KLineMainWidget::onTargetChosen(targetModel model)
{
    if (model.group == 1) {
        mainTargetType = model.type;
        titleBar->setSettingEnabled(model.type != 0);
        updateMainTarget();
        return;
    }
    if (firstSubChart->isHidden() && secondSubChart->isHidden()) {
        firstSubChart->setActive(true);
        secondSubChart->setActive(false);
        firstSubChart->show();
        oneSubAction->setChecked(true);
    }
    if (firstSubChart->isActive())
        firstSubChart->setTargetType(TargetTypeEnum(model.type));
    else if (secondSubChart->isActive())
        secondSubChart->setTargetType(TargetTypeEnum(model.type));
    else
        targetSelector->clearSubSelection();
    saveSubCharts();
}

void KLineMainWidget::clearMainTarget()
{
    targetSelector->clearMainSelection();
    titleBar->setSettingEnabled(false);
    mainTargetType = 0;
    mainTargetName.clear();
    klinePanel->setTargetData(QList<MapTargetData>());
}

void KLineMainWidget::closeSubChart(TargetPannal* sub)
{
    sub->hide();
    sub->raise();
    emit sub->sendClose();
}

void KLineMainWidget::showNoSubChart()
{
    closeSubChart(firstSubChart);
    closeSubChart(secondSubChart);
    saveSubCharts();
}

void KLineMainWidget::showOneSubChart()
{
    const bool firstShown = !firstSubChart->isHidden();
    const bool secondShown = !secondSubChart->isHidden();
    if (!firstShown && !secondShown) {
        showFirstAlone();
    } else if (firstShown && secondShown) {
        if (firstSubChart->isActive())
            closeSubChart(secondSubChart);
        else if (secondSubChart->isActive())
            closeSubChart(firstSubChart);
    }
    saveSubCharts();
}

void KLineMainWidget::showTwoSubCharts()
{
    if (firstSubChart->isHidden() && secondSubChart->isHidden()) showFirstAlone();
    if (firstSubChart->isHidden()) {
        firstSubChart->show();
        if (int(firstSubChart->targetType()) == 0) firstSubChart->setTargetType(TargetMAVOL);
    }
    if (secondSubChart->isHidden()) {
        secondSubChart->show();
        if (int(secondSubChart->targetType()) == 0) secondSubChart->setTargetType(TargetMACD);
    }
    saveSubCharts();
}

void KLineMainWidget::onSubChartClosed(TargetPannal* closed, TargetPannal* other)
{
    closed->setActive(false);
    if (!other->isHidden()) {
        other->setActive(true);
        targetSelector->selectTarget({QString(), int(other->targetType()), 2});
        oneSubAction->setChecked(true);
    } else {
        targetSelector->clearSubSelection();
        noSubAction->setChecked(true);
    }
    saveSubCharts();
}

void KLineMainWidget::onSubChartClicked(TargetPannal* clicked, TargetPannal* other)
{
    clicked->setActive(true);
    other->setActive(false);
    targetSelector->selectTarget({QString(), int(clicked->targetType()), 2});
    saveSubCharts();
}

void KLineMainWidget::replaceArgsWindow(QWidget* window)
{
    if (argsWindow) {
        argsWindow->close();
        delete argsWindow;
    }
    argsWindow = window;
    if (argsWindow) argsWindow->show();
}

void KLineMainWidget::openMainArgsWindow()
{
    TargetArgsWindow* window = nullptr;
    if (mainTargetType == TargetMA)
        window = new TargetMAWindow(nullptr);
    else if (mainTargetType == TargetBOLL)
        window = new TargetBOLLWindow(nullptr);
    if (!window) return;
    connect(window, &TargetArgsWindow::sendTargetEnumChanged, window, [this](TargetTypeEnum) { updateMainTarget(); });
    replaceArgsWindow(window);
}

void KLineMainWidget::openSubChartArgsWindow(TargetTypeEnum type)
{
    if (int(type) == 0) return;
    TargetArgsWindow* window = nullptr;
    switch (type) {
    case TargetMAVOL: window = new TargetVOLWindow(nullptr); break;
    case TargetKDJ: window = new TargetKDJWindow(nullptr); break;
    case TargetMACD: window = new TargetMACDWindow(nullptr); break;
    case TargetRSI: window = new TargetRSIWindow(nullptr); break;
    default: break;
    }
    if (window)
        connect(window, &TargetArgsWindow::sendTargetEnumChanged, window,
                [this](TargetTypeEnum t) { onSubChartArgsChanged(t); });
    replaceArgsWindow(window);
}

void KLineMainWidget::onSubChartArgsChanged(TargetTypeEnum type)
{
    if (int(type) == 0) return;
    if (firstSubChart->targetType() == type) updateSubChart(firstSubChart);
    if (secondSubChart->targetType() == type) updateSubChart(secondSubChart);
}
