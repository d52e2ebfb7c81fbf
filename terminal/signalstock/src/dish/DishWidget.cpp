#include <SarvikSignalStock/DishWidget.h>

#include <SarvikSignalStock/BuyPowerWidget.h>
#include "DealDetailPanel.h"
#include "DealDetailTableWidget.h"
#include "DealWidgets.h"
#include "DishCodes.h"
#include "DishLevel.h"
#include "DishRelateWidget.h"
#include "DishSummaryPanel.h"
#include "MentStockWidget.h"
#include "MentTableView.h"
#include "UsOptionWidget.h"

#include <SarvikSignalStock/DealTableWidget.h>

#include <SarvikBLL/ChannelThreadClose.h>
#include <SarvikBLL/DishChannel.h>
#include <SarvikBLL/DishDispData.h>
#include <SarvikBLL/DishreInfo.h>
#include <SarvikBLL/GlobalRegister.h>
#include <SarvikBLL/QuoteInstrumentInfo.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockRelateInfo.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QPalette>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QThread>
#include <QVBoxLayout>

using namespace DishCodes;

namespace {

using CalendarList = QList<QPair<QString, QString>>;

// The gap under the levels and the deal strip.
constexpr int kBlockSpacing = 2;

QString userIni()
{
    SettingSingleton* s = SettingSingleton::getInstance();
    return s ? s->getCurrentUserIni() : QString();
}

} // namespace

DishWidget::DishWidget(bool withOwnChart, UsOptionWidget* chain, QWidget* parent)
    : DishWidget(withOwnChart, chain, parent, new DishChannel, {}, IQuoteDataCenter::instance())
{
}

DishWidget::DishWidget(bool withOwnChart, UsOptionWidget* chain, QWidget* parent, DishChannel* ownChannel,
                       std::function<bool(int, bool)> powerCheck, IQuoteDataCenter* chartQuotes)
    : QWidget(parent), optionChain(chain), channel(ownChannel), power(std::move(powerCheck))
{
    GlobalRegister::TypeRegister();
    if (!power)
        power = [](int exchange, bool option) { return SystemSingleton::getInstance()->getStockPower(exchange, option); };
    build(withOwnChart, chartQuotes);
}

void DishWidget::build(bool withOwnChart, IQuoteDataCenter* chartQuotes)
{
    summary = new DishSummaryPanel;
    dealStrip = new DealWidgets;
    levels = new DishLevel;
    quoteRightPanel = new BuyPowerWidget(false);
    relateStrip = new DishRelateWidget(withOwnChart, nullptr, chartQuotes, StockDataCenter::getInstance());
    constituents = new MentStockWidget;
    constituents->hide();
    scrollArea = new QScrollArea;

    const int w = int(ScreensDpi::getInstance().getRealRate() * 410);
    setFixedWidth(w);
    for (QWidget* child : {static_cast<QWidget*>(summary), static_cast<QWidget*>(dealStrip),
                           static_cast<QWidget*>(levels), static_cast<QWidget*>(quoteRightPanel),
                           static_cast<QWidget*>(relateStrip), static_cast<QWidget*>(constituents)}) {
        child->setFixedWidth(w);
        child->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    connect(summary, &DishSummaryPanel::sigSetheight, this, [this](bool expanded) {
        scrollArea->setFixedHeight(std::max(0, height() - summary->height()));
        reCountheight();
        emit sigSumshow(expanded);
    }, Qt::DirectConnection);
    connect(relateStrip, &DishRelateWidget::sigClickstock, this, &DishWidget::sigClickstock);
    connect(relateStrip, &DishRelateWidget::sigHeightChange, this, &DishWidget::reCountheight);
    connect(levels, &DishLevel::sigSetheight, this, &DishWidget::reCountheight);
    connect(dealStrip, &DealWidgets::doubleClicked, this, &DishWidget::showDealDetail);
    connect(dealStrip, &DealWidgets::sigBtnMoveClicked, this, &DishWidget::slotMoveUi);
    connect(constituents, &MentStockWidget::sigMentClick, this, &DishWidget::sigClickstock);
    // Members that load after the index was opened show the panel later: it takes the height
    // the panel has now and the column grows to hold it.
    connect(constituents, &MentStockWidget::sigVisibilityChanged, this, [this] {
        if (!constituents->isHidden()) constituents->setFixedHeight(std::max(0, height() - summary->height()));
        reCountheight();
    });

    const QString ini = userIni();
    if (!ini.isEmpty()) {
        QSettings settings(ini, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("DishWidget"));
        if (settings.contains(QStringLiteral("DealTablePos")))
            levelsAboveDeals = settings.value(QStringLiteral("DealTablePos")).toInt() == 2;
        settings.endGroup();
    }

    auto* column = new QWidget;
    column->setPalette(QPalette(Qt::black));
    columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    columnLayout->addWidget(relateStrip);
    if (levelsAboveDeals) {
        columnLayout->addWidget(levels);
        columnLayout->addWidget(dealStrip);
    } else {
        columnLayout->addWidget(dealStrip);
        columnLayout->addWidget(levels);
    }
    columnLayout->addSpacing(kBlockSpacing);
    columnLayout->addWidget(quoteRightPanel);
    columnLayout->addWidget(constituents);
    columnLayout->addStretch();
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setWidgetResizable(true);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A panel lower than its column (a small window) shows a scroll bar to the blocks below
    // the view (fitWidth makes room for it).
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea->verticalScrollBar()->setObjectName(QStringLiteral("MentBar"));
    scrollArea->setWidget(column);
    auto* panel = new QVBoxLayout(this);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(0);
    panel->addWidget(summary);
    panel->addWidget(scrollArea);
    panel->addStretch();

    channelThread = new QThread(this);
    connect(this, &DishWidget::sigCancel, channel, &DishChannel::cancelBind);
    connect(this, &DishWidget::sigRelate, channel, &DishChannel::slotRelate);
    connect(this, &DishWidget::sigSumshow, channel, &DishChannel::slotProfile);
    connect(channel, &DishChannel::sigSnapChed, this, &DishWidget::slotsnapChanged, Qt::QueuedConnection);
    connect(channel, &DishChannel::sigResend, this, &DishWidget::slotReAfter, Qt::QueuedConnection);
    connect(channel, &DishChannel::sigbs10Ched, this, &DishWidget::slotBook, Qt::QueuedConnection);
    connect(channel, &DishChannel::sigStockRelate, this, &DishWidget::slotStockRelate, Qt::QueuedConnection);
    connect(channel, &DishChannel::sigDishRel, this, &DishWidget::slotDishRel, Qt::QueuedConnection);
    connect(channel, &DishChannel::sigMarker, this, [this](quint64 binding) {
        if (binding == requestedBinding) acceptedBinding = binding;
    }, Qt::QueuedConnection);
    connect(channel, &DishChannel::sigSupport, this, [this](int support, int isOption, const QString& code) {
        if (!optionChain || !answersCurrent() || code != stock.code) return;
        // The chain is the underlying's: an option opened directly reports its underlying's code.
        const QString underlying = UsOptionWidget::underlyingOf(code);
        optionChain->slotSupport(support, isOption, underlying.isEmpty() ? code : underlying);
    }, Qt::QueuedConnection);
    connect(channel, &DishChannel::sigLastPrice, this, [this](double price) {
        if (optionChain && answersCurrent()) optionChain->setLastPrice(price);
    }, Qt::QueuedConnection);
    if (StockDataCenter* centre = StockDataCenter::getInstance())
        rightsChange = centre->sigPowerChange.connect([this](int code) { powerChanged(code); });
    channel->moveToThread(channelThread);
    channelThread->start(QThread::InheritPriority);
}

DishWidget::~DishWidget()
{
    // Handlers first, then the binding, then the thread; the channel goes last so that its
    // destructor ends whatever subscription it still holds.
    rightsChange.disconnect();
    delete dealWindow;
    dealWindow = nullptr;
    if (stock.kind == 0 && requestedBinding != 0) emit sigCancel(Utility::convertKey(stock.code, stock.exchange));
    // A web request in flight may take the service's whole time-out and more may be queued
    // behind it: the stopped channel drops the queued ones, and closing waits only so long for
    // the one in flight. The channel is deleted on its own thread as that thread ends, so it is
    // never deleted under running code; past the wait the thread object deletes itself later.
    channel->stop();
    closeChannelThread(channelThread, channel, closeWaitMs);
    channel = nullptr;
}

void DishWidget::setCloseWait(int milliseconds)
{
    closeWaitMs = milliseconds;
    constituents->setCloseWait(milliseconds);
}

void DishWidget::bindCurrent()
{
    // The marker travels the channel's queue ahead of the bind and comes back ahead of its
    // answers: whatever arrives before it belongs to an earlier stock.
    const quint64 binding = ++requestedBinding;
    // It returns by the channel's signal: a closed panel's connection is gone, while a pointer to
    // the panel held on the channel's thread would outlive it.
    QMetaObject::invokeMethod(channel, [ch = channel, binding] { ch->passMarker(binding); }, Qt::QueuedConnection);
    emit sigRelate(stock.code, stock.exchange, stock.instrumentType == kIndex);
}

void DishWidget::disposeMessageStock(const StockSearch& s)
{
    if (s.kind != 0) return;
    levels->setUseChannelReference(false);
    stock = s;
    isShowQr();
    if (shown) bindCurrent();
}

void DishWidget::isShowQr()
{
    hasPower = stock.alwaysRealTime ? true : power(stock.exchange, stock.code.contains(QLatin1Char('@')));
    if (!hasPower) {
        if (quoteRightPanel->isHidden()) quoteRightPanel->show();
        quoteRightPanel->setStockEx(stock.exchange == kHkex ? 1 : 2);
    } else {
        quoteRightPanel->hide();
    }
}

void DishWidget::setActivate(bool on)
{
    activated = on;
    constituents->active = on;
    if (stock.kind == 0 && !on) {
        ++requestedBinding;  // answers still queued for the released stock are dropped
        emit sigCancel(Utility::convertKey(stock.code, stock.exchange));
    }
}

void DishWidget::customStock(const StockSearch& s)
{
    if (s == stock) return;
    disposeMessageStock(s);
    if (dealWindow && dealWindow->isVisible()) dealWindow->setStock(stock, dealType);
}

void DishWidget::setStock(const StockSearch& s)
{
    stock = s;
}

int DishWidget::getStock() const
{
    return stock.kind;
}

void DishWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    shown = true;
    disposeMessageStock(stock);
}

void DishWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    shown = false;
}

void DishWidget::powerChanged(int code)
{
    if (code != 2 && code != 4) return;
    if (dealWindow) dealWindow->hide();
    if (activated) disposeMessageStock(stock);
}

void DishWidget::slotStockRelate(const Market::QuoteDef::QuoteInstrumentInfo& info, const StockRelateInfo& relate,
                                 bool isIndex, const CalendarList& calendar)
{
    if (!answersCurrent()) return;
    if (QString::fromStdString(info.code()) != stock.code || info.exchange() != stock.exchange) return;
    summary->setStock(stock, hasPower, calendar, relate.isMargin);
    relateStrip->setData(stock, &info, relate);
    const int h = height() - summary->height();
    if (h > 0 && h != scrollArea->height()) scrollArea->setFixedHeight(h);
    if (isIndex) {
        levels->hide();
        dealStrip->hide();
        if (hasPower && activated) {
            constituents->setFixedHeight(std::max(0, height() - summary->height()));
            constituents->startRequest(stock);
            reCountheight();
            return;
        }
    } else {
        constituents->setStock(stock);
        const bool isOption = stock.instrumentType == kOptions;
        levels->setStock(isOption, hasPower, stock.exchange, isOption ? relate.preClose : info.preClose());
        dealStrip->setStock(hasPower, stock.exchange, stock);
    }
    if (!constituents->isHidden()) constituents->hide();
    reCountheight();
}

void DishWidget::slotsnapChanged(const DishDispData& data)
{
    if (!answersCurrent()) return;
    if (stock.instrumentType == kIndex) {
        summary->setData(data, true);
        return;
    }
    const bool closedStatus = data.timeStatus == '3' || data.timeStatus == '4';
    switch (data.tradingPhase) {
    case 0:
        summary->setData(data, true);
        relateStrip->updateOwnPrice(data.priceText);
        break;
    case 1:
    case 3:
        if (closedStatus) {
            relateStrip->clearExtendedQuote();
        } else {
            if (data.tradingPhase == 1) levels->setUseChannelReference(true);
            if (stock.instrumentType != kOptions)
                relateStrip->showExtendedQuote(LTranslater::getTranstext(data.tradingPhase == 1 ? 923 : 924), data);
        }
        summary->setData(data, false);
        break;
    case 2:
        if (closedStatus) relateStrip->clearExtendedQuote();
        summary->setData(data, true);
        break;
    default: break;
    }
}

void DishWidget::slotReAfter(const DishDispData& data)
{
    if (!answersCurrent()) return;
    if (data.timeStatus == '3' || data.timeStatus == '4') relateStrip->clearExtendedQuote();
    else relateStrip->showExtendedQuote(LTranslater::getTranstext(924), data);
}

void DishWidget::slotBook(double reference, const DishDispData& data)
{
    if (answersCurrent()) levels->slotBs10Changed(reference, data);
}

void DishWidget::slotDishRel(const DishreInfo& line)
{
    if (answersCurrent()) relateStrip->slotDishre(line);
}

void DishWidget::reCountheight()
{
    // The spacing under the levels and the deals is part of the column too.
    int a = kBlockSpacing;
    for (QWidget* w : {static_cast<QWidget*>(relateStrip), static_cast<QWidget*>(levels),
                       static_cast<QWidget*>(quoteRightPanel), static_cast<QWidget*>(constituents)})
        if (!w->isHidden()) a += w->height();
    if (!dealStrip->isHidden()) {
        const int old = dealStrip->height();
        a += old;
        const int left = height() - a - summary->height();
        // Either way round the deals take only what the shown column leaves (one row at
        // least): under the book the newest deal, at the foot of the strip's first column,
        // stays above the page's bottom edge; above the book the levels under it stay whole.
        if (dealStrip->reCountheight(left, dealStrip->getDealTable()->getRowHeight()))
            a += dealStrip->height() - old;
    }
    QWidget* column = scrollArea->widget();
    if (column && column->height() != a) column->setFixedHeight(a);
    fitWidth();
}

void DishWidget::fitWidth()
{
    // The panel keeps its width (the page beside it is laid out for it); while the bar shows,
    // the column's blocks give it their right edge, so it covers none of their figures.
    const int w = int(ScreensDpi::getInstance().getRealRate() * 410);
    QWidget* column = scrollArea->widget();
    const bool scrolls = column && column->height() > scrollArea->height();
    const int inner = w - (scrolls ? scrollArea->verticalScrollBar()->sizeHint().width() : 0);
    for (QWidget* block : {static_cast<QWidget*>(dealStrip), static_cast<QWidget*>(levels),
                           static_cast<QWidget*>(quoteRightPanel), static_cast<QWidget*>(relateStrip),
                           static_cast<QWidget*>(constituents)})
        if (block->width() != inner || block->minimumWidth() != inner || block->maximumWidth() != inner)
            block->setFixedWidth(inner);
}

void DishWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scrollArea->setFixedHeight(std::max(0, height() - summary->height()));
    if (event->oldSize().height() != event->size().height()) {
        if (!constituents->isHidden()) constituents->setFixedHeight(std::max(0, height() - summary->height()));
        reCountheight();
    }
    fitWidth();
}

void DishWidget::reLoaddpi()
{
    const int w = int(ScreensDpi::getInstance().getRealRate() * 410);
    quoteRightPanel->setFixedWidth(w);
    summary->setFixedWidth(w);
    summary->reLoaddpi();
    relateStrip->setFixedWidth(w);
    relateStrip->reLoaddpi();
    dealStrip->setFixedWidth(w);
    dealStrip->reLoaddpi();
    levels->setFixedWidth(w);
    levels->reLoaddpi();
    constituents->setFixedWidth(w);
    constituents->tableView()->reLoaddpi();
    setFixedWidth(w);
    fitWidth();
}

void DishWidget::slotMoveUi()
{
    levelsAboveDeals = !levelsAboveDeals;
    const QString ini = userIni();
    if (!ini.isEmpty()) {
        QSettings settings(ini, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("DishWidget"));
        settings.setValue(QStringLiteral("DealTablePos"), levelsAboveDeals ? 2 : 1);
        settings.endGroup();
    }
    QWidget* moving = levelsAboveDeals ? static_cast<QWidget*>(levels) : static_cast<QWidget*>(dealStrip);
    QWidget* other = levelsAboveDeals ? static_cast<QWidget*>(dealStrip) : static_cast<QWidget*>(levels);
    columnLayout->removeWidget(moving);
    // Levels above: the levels go before the deals; otherwise the deals before the levels.
    columnLayout->insertWidget(columnLayout->indexOf(other), moving);
    // Which block may run past the bottom changed with the order.
    reCountheight();
}

void DishWidget::showDealDetail(DEAL_TYPE type)
{
    dealType = type;
    const bool fresh = !dealWindow;
    if (fresh) dealWindow = new DealDetailPanel(this);
    dealWindow->setStock(stock, type);
    dealWindow->getTable()->setChannel(dealStrip->getDealTable()->getDataChannel());
    if (fresh || dealWindow->isHidden()) {
        dealWindow->show();
        dealWindow->showMaximized();
    }
}
