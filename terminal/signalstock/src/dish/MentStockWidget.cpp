#include "MentStockWidget.h"

#include "MentDelagate.h"
#include "MentModel.h"
#include "MentTableView.h"
#include "DishCodes.h"

#include <SarvikBLL/ChannelThreadClose.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <SarvikChartLib/Border.h>

#include <SharedGlobals/LTranslater.h>

#include <algorithm>
#include <SharedGlobals/ScreensDpi.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

StockSearchCache* mentSearchCache()
{
    return StockSearchCache::getInstance();
}

} // namespace

MentStockWidget::MentStockWidget() : MentStockWidget(StockDataCenter::getInstance()) {}

MentStockWidget::MentStockWidget(StockDataCenter* dataCentre, MentStockChannel::SortCall sort, QWidget* parent)
    : QWidget(parent), centre(dataCentre), sortCall(std::move(sort))
{
    setMouseTracking(true);
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::WheelFocus);

    caption = new Border(this);
    caption->setObjectName(QStringLiteral("BorderBlue1"));
    caption->setFixedHeight(30);
    auto* captionLayout = new QHBoxLayout(caption);
    captionLayout->setContentsMargins(5, 0, 0, 0);
    auto* label = new QLabel(LTranslater::getTranstext(887), caption);
    label->setStyleSheet(QStringLiteral("QLabel{color:\t#dbe2e8;}"));
    captionLayout->addWidget(label, 0, Qt::AlignVCenter);
    captionLayout->addStretch();

    view = new MentTableView(this);
    view->setObjectName(QStringLiteral("MentStockTableView"));
    model = new MentModel(this);
    view->setMentModel(model);
    delegate = new MentDelagate(this);
    view->setMentDelegate(delegate);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(caption);
    column->addWidget(view);

    rowHeight = std::max(1, view->verticalHeader()->defaultSectionSize());
    timer = new QTimer(this);
    timer->setInterval(300);
    connect(timer, &QTimer::timeout, this, &MentStockWidget::slotTimeout);
    connect(view, &MentTableView::sigUnSub, this, &MentStockWidget::slotUnSub);
    connect(view, &MentTableView::sigSortSub, this, &MentStockWidget::slotSortSub);
    connect(view, &MentTableView::sigSort, this, &MentStockWidget::slotSort);
    connect(view, &QAbstractItemView::doubleClicked, this, &MentStockWidget::slotDoubleClicked);
    connect(model, &MentModel::sigReSub, this, &MentStockWidget::slotReSub, Qt::QueuedConnection);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &MentStockWidget::slotScrollChanged,
            Qt::DirectConnection);
    connect(this, &MentStockWidget::sigfileIndex, this, &MentStockWidget::loadMentStock, Qt::QueuedConnection);
    if (centre) {
        const std::shared_ptr<HandlerGate> g = gate;
        loaded = centre->sigIndexMentLoaded.connect([this, g] {
            GatePass pass(*g);
            if (pass) receiveIndexLoaded();
        });
    }
}

MentStockWidget::~MentStockWidget()
{
    // Handlers first (none inside once the gate is closed), then the thread, then the channel,
    // whose destructor leaves the centre.
    gate->close();
    loaded.disconnect();
    if (thread) {
        // A sort request in flight may take the service's whole time-out: queued ones are
        // dropped, closing waits only so long, and the stopped channel is deleted on its own
        // thread as that thread ends (ending its subscription), never under running code.
        channel->stop();
        closeChannelThread(thread, channel, closeWaitMs);
        channel = nullptr;
    }
}

void MentStockWidget::receiveIndexLoaded()
{
    emit sigfileIndex();
}

void MentStockWidget::endSubscription()
{
    // On the channel's thread, after any subscribe queued before it.
    if (channel) QMetaObject::invokeMethod(channel, [c = channel] { c->endSubscription(); }, Qt::QueuedConnection);
}

void MentStockWidget::startRequest(const StockSearch& s)
{
    const bool hideWeight = DishCodes::isUsOrFx(s.exchange);
    if (view->isColumnHidden(4) != hideWeight) view->setColumnHidden(4, hideWeight);
    stock = s;
    firstRow = lastFirstRow = visibleRows = 0;
    ++ticket;
    view->resetSort();
    if (model->rowCount() > 0) {
        model->setList({});
        endSubscription();
        // Queued before the new rows, so the channel never mixes the two stocks.
        if (channel) QMetaObject::invokeMethod(channel, [c = channel] { c->clearRows(); }, Qt::QueuedConnection);
    }
    if (!channel) {
        channel = new MentStockChannel(centre, sortCall);
        thread = new QThread(this);
        connect(this, &MentStockWidget::sigStartSub, channel, &MentStockChannel::slotStartSub);
        connect(this, &MentStockWidget::sigResub, channel, &MentStockChannel::subMentStock);
        connect(this, &MentStockWidget::sigSort, channel, &MentStockChannel::slotSort);
        connect(channel, &MentStockChannel::sigRtnsort, this, &MentStockWidget::slotRtnSort, Qt::QueuedConnection);
        connect(channel, &MentStockChannel::sigUpdate, this, &MentStockWidget::slotUpdate, Qt::QueuedConnection);
        channel->moveToThread(thread);
        thread->start(QThread::InheritPriority);
    }
    loadMentStock();
}

void MentStockWidget::setStock(const StockSearch& s)
{
    stock = s;
    ++ticket;
    if (model->rowCount() > 0) model->setList({});
}

void MentStockWidget::loadMentStock()
{
    if (stock.instrumentType != 4) return;
    QList<MentStock> list;
    if (members) list = members(stock.exchange, stock.code);
    else if (StockSearchCache* cache = mentSearchCache()) cache->getMentStock(stock.exchange, stock.code, list);
    if (!list.isEmpty()) {
        model->setList(list);
        if (isHidden()) {
            show();
            emit sigVisibilityChanged();
        }
        slotSortSub();
    } else if (!isHidden()) {
        hide();
        emit sigVisibilityChanged();
    }
}

void MentStockWidget::reCountRows()
{
    const int available = height() - caption->height() - view->horizontalHeader()->height();
    visibleRows = available > 0 ? available / rowHeight + (available % rowHeight ? 1 : 0) : 0;
}

void MentStockWidget::slotSortSub()
{
    reCountRows();
    subVisibleRows();
}

void MentStockWidget::subVisibleRows()
{
    MentRows rows;
    for (int row = firstRow; row < firstRow + visibleRows; ++row) {
        const QVariant v = model->data(model->index(row, 0), Qt::UserRole);
        if (!v.isValid()) break;
        const MentStock s = v.value<MentStock>();
        rows.insert(s.code, qMakePair(row, s));
    }
    if (!rows.isEmpty()) emit sigStartSub(rows);
}

void MentStockWidget::slotScrollChanged(int value)
{
    firstRow = value;
    if (!timer->isActive()) timer->start(300);
}

void MentStockWidget::slotTimeout()
{
    if (firstRow == lastFirstRow) {
        timer->stop();
        reCountRows();
        const int column = view->sortColumn();
        if ((column == 2 || column == 3) && (firstRow + visibleRows >= windowRows || firstRow + 1 < windowBegin)) {
            endSubscription();
            slotSort(column == 2 ? QStringLiteral("CLOSEPX") : QStringLiteral("RISEANDFALLRATE"));
        } else {
            subVisibleRows();
        }
    }
    lastFirstRow = firstRow;
}

void MentStockWidget::slotSort(const QString& field)
{
    const int start = firstRow < 30 ? firstRow + 1 : firstRow - 29;
    windowBegin = start;
    if (visibleRows == 0) reCountRows();
    windowRows = visibleRows + 31;
    sortField = field;
    const QVector<QString> values{Utility::exchangeIntToWebExchange(stock.exchange),
                                  stock.code,
                                  field,
                                  view->horizontalHeader()->sortIndicatorOrder() == Qt::DescendingOrder
                                      ? QStringLiteral("0")
                                      : QStringLiteral("1"),
                                  QString::number(start),
                                  QString::number(windowRows)};
    emit sigSort(values, ++ticket);
}

void MentStockWidget::slotRtnSort(int start, const QStringList& codes, quint64 answerTicket)
{
    // An answer for an earlier stock or sort would reorder the wrong rows.
    if (answerTicket != ticket) return;
    model->slotRtnSort(start, QVector<QString>(codes.begin(), codes.end()));
}

void MentStockWidget::slotReSub()
{
    model->setList(model->list());
    reCountRows();
    subVisibleRows();
}

void MentStockWidget::slotUnSub()
{
    endSubscription();
}

void MentStockWidget::slotUpdate(const MentChanges& changes)
{
    if (!active || isHidden()) return;
    model->updateStock(changes);
}

void MentStockWidget::slotDoubleClicked(const QModelIndex& index)
{
    const MentStock s = model->data(model->index(index.row(), 0), Qt::UserRole).value<MentStock>();
    StockSearchCache* cache = mentSearchCache();
    if (!cache) return;
    const StockSearch found = cache->quickGet(s.code, s.exchange);
    if (found.kind != StockSearch::KindNone) emit sigMentClick(found);
}

void MentStockWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (channel && channel->holdsRows()) emit sigResub();
}

void MentStockWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    endSubscription();
}

void MentStockWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (event->oldSize().height() != event->size().height() && channel && channel->holdsRows()) slotSortSub();
}
