#include "NewsWindow.h"

#include "NewsListDelgate.h"
#include "NewsListViewModel.h"

#include <SarvikChartLib/CustomListView.h>
#include <SarvikChartLib/ShieldContextMenueFliter.h>

#include <QGridLayout>

NewsWindow::NewsWindow(QWidget* parent) : BaseWindow(parent)
{
    hideMinAndMax();
    content = new QWidget(this);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    newsModel = new NewsListViewModel(this);
    listView = new CustomListView(content);
    listView->setMaxRow(6);
    listView->setContentsMargins(1, 0, 1, 0);
    delegate = new NewsListDelgate(false, this);
    listView->setItemDelegate(delegate);
    listView->setModel(newsModel);
    listView->setResizeMode(QListView::Adjust);
    listView->setObjectName(QStringLiteral("newsContentLsv"));
    grid->addWidget(listView, 0, 0, Qt::AlignTop);
    content->installEventFilter(new ShieldContextMenueFliter(content));
    setContentWidget(content);
    connect(listView, &CustomListView::sendCurrentChanged, this, &NewsWindow::onCurrentChanged);
}

NewsWindow::~NewsWindow() = default;

void NewsWindow::loadModelData(const QList<UINewsModel>& items) { newsModel->updata(items); }

void NewsWindow::updateUrl(const QString&, const QModelIndex& index)
{
    const QModelIndex own = newsModel->index(index.row(), index.column());
    if (own.isValid()) listView->setCurrentIndex(own);
}

void NewsWindow::onCurrentChanged(const QModelIndex& current, const QModelIndex&) { emit urlChanged(current); }
