#include "NewsListView.h"

#include "NewsKinds.h"

#include "NewsController.h"
#include "NewsListDelgate.h"
#include "NewsListViewModel.h"
#include "NoBrowserNotice.h"

#include <SarvikBLL/ChannelThreadClose.h>
#include <SarvikBLL/NewsCache.h>
#include <SarvikBLL/Utility.h>
#include <SarvikChartLib/CustomListView.h>
#include <SarvikChartLib/DesktopBrowser.h>
#include <SharedGlobals/LTranslater.h>

#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QThread>
#include <QUrl>

#include <algorithm>

NewsListView::NewsListView(QWidget* parent, NewsController* given) : QWidget(parent)
{
    qRegisterMetaType<quint64>("quint64");
    caption = new QLabel(this);
    caption->hide();
    controller = given ? given : new NewsController();
    controller->setParent(nullptr);
    thread = new QThread(this);
    connect(this, &NewsListView::getNews, controller, &NewsController::getNews, Qt::QueuedConnection);
    connect(this, &NewsListView::getStatus, controller, &NewsController::getStatus, Qt::QueuedConnection);
    connect(controller, &NewsController::statusReady, this, &NewsListView::onStatusReady, Qt::QueuedConnection);
    connect(NewsCache::getInstance(), &NewsCache::newsChanged, this, &NewsListView::onNewsChanged, Qt::QueuedConnection);
    controller->moveToThread(thread);
    thread->start(QThread::InheritPriority);

    newsModel = new NewsListViewModel(this);
    listView = new CustomListView(this);
    listView->setObjectName(QStringLiteral("newsContentLsv"));
    delegate = new NewsListDelgate(true, this);
    listView->setItemDelegate(delegate);
    listView->setFlow(QListView::TopToBottom);
    listView->setWrapping(true);
    listView->setResizeMode(QListView::Adjust);
    listView->setUniformItemSizes(true);
    listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listView->setMouseTracking(true);
    listView->setModel(newsModel);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(listView, 0, 0);
    connect(listView, &QAbstractItemView::doubleClicked, this, &NewsListView::onDoubleClicked);
    listView->viewport()->installEventFilter(this);
}

bool NewsListView::eventFilter(QObject* watched, QEvent* event)
{
    // Whole columns across the view: a column cut at the right edge would cut its titles
    // without an ellipsis and hide their dates.
    if (watched == listView->viewport() && event->type() == QEvent::Resize) {
        const int width = listView->viewport()->width();
        const int columns = qMax(1, width / 300);
        delegate->setColumnWidth(width / columns);
    }
    return QWidget::eventFilter(watched, event);
}

NewsListView::~NewsListView()
{
    disconnect(NewsCache::getInstance(), &NewsCache::newsChanged, this, &NewsListView::onNewsChanged);
    // A news or status request in flight may take the service's whole time-out: queued ones
    // are dropped, closing waits only so long, and the controller is deleted on its own thread
    // as that thread ends, never under running code.
    controller->stop();
    closeChannelThread(thread, controller, closeWaitMs);
    controller = nullptr;
}

void NewsListView::setStock(const StockSearch& stock)
{
    current = stock;
    awaitingStatus = false;
    if (stock.instrumentType == NewsKinds::OptionContract) {
        // An option contract shows its underlying's news; the status request that names it
        // runs on the worker thread, and the list waits empty for the answer.
        awaitingStatus = true;
        emit getStatus(++statusTicket, stock.code, Utility::exchangeIntToWebExchange(stock.exchange));
        updateCaption();
        newsModel->updata({});
        return;
    }
    updateCaption();
    refreshNews();
}

void NewsListView::onStatusReady(quint64 ticket, const QString& code, int exchange)
{
    if (!awaitingStatus || ticket != statusTicket) return;
    awaitingStatus = false;
    current.code = code;
    current.exchange = exchange;
    updateCaption();
    refreshNews();
}

void NewsListView::setNewsModel(const QVariant& value)
{
    const NewsModel m = value.value<NewsModel>();
    title = m.title;
    channel = m.channel;
    kind = m.kind;
    updateCaption();
    if (!awaitingStatus) refreshNews();
}

void NewsListView::updateCaption() { caption->setText(title + QStringLiteral(":") + current.code); }

void NewsListView::refreshNews()
{
    const QList<UINewsModel> items = NewsCache::getInstance()->getNews(current.getStock(), channel);
    // An option whose underlying is unknown has no code: there is nothing to ask for.
    if (items.isEmpty() && !current.code.isEmpty()) emit getNews(current.code, current.exchange);
    newsModel->updata(items);
}

void NewsListView::onNewsChanged(const QString& key)
{
    if (awaitingStatus || key != current.getStock()) return;
    newsModel->updata(NewsCache::getInstance()->getNews(key, channel));
}

bool NewsListView::isOpenable(const QUrl& url)
{
    // Longer addresses than browsers take are no news page.
    constexpr int maxLength = 2048;
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && url.toEncoded().size() <= maxLength &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void NewsListView::onDoubleClicked(const QModelIndex& index)
{
    if (!index.isValid()) return;
    // Links come from the web: only web pages reach the desktop, never a local file or another
    // program's scheme.
    const QUrl url(index.data(NewsListViewModel::UrlRole).toString(), QUrl::StrictMode);
    if (!isOpenable(url)) return;
    if (urlOpener ? urlOpener(url) : DesktopBrowser::open(url)) return;
    // No browser could start: say so, with the address to open by hand.
    constexpr int kNoBrowserText = 9872; // "No web browser could be started for the news item. Its address: %1"
    NoBrowserNotice::show(this, QStringLiteral("newsNoBrowser"), title,
                          LTranslater::getTranstext(kNoBrowserText).arg(url.toString()));
}
