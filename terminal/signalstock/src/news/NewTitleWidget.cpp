#include "NewTitleWidget.h"

#include "NewsTitleListModel.h"

#include <SarvikChartLib/CustomListView.h>
#include <SharedGlobals/LTranslater.h>

#include <QItemSelectionModel>
#include <QPushButton>
#include <QResizeEvent>

namespace {
constexpr int kTitleBarHeight = 26;
constexpr int kFixedNewsTabs = 3;
constexpr int kF10Width = 80;
constexpr int kLeastF10Width = 32;
} // namespace

NewTitleWidget::NewTitleWidget(QWidget* parent) : QFrame(parent)
{
    qRegisterMetaType<NewsModel>("NewsModel");
    setFixedHeight(kTitleBarHeight);
    shrinkBtn = new QPushButton(this);
    shrinkBtn->setObjectName(QStringLiteral("klineBottomShrinkBtn"));
    shrinkBtn->setCheckable(true);
    f10Btn = new QPushButton(QStringLiteral("F10"), this);
    f10Btn->setObjectName(QStringLiteral("f10Btn"));
    listView = new CustomListView(this);
    listView->setObjectName(QStringLiteral("newsTitleLsv"));
    listView->setFixedHeight(kTitleBarHeight);
    listView->setFlow(QListView::LeftToRight);
    listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    titleModel = new NewsTitleListModel(this);
    listView->setModel(titleModel);
    connect(shrinkBtn, &QPushButton::clicked, this, &NewTitleWidget::onShrinkClicked);
    connect(f10Btn, &QPushButton::clicked, this, &NewTitleWidget::sigF10);
    connect(listView, &CustomListView::sendCurrentChanged, this, &NewTitleWidget::onCurrentChanged);
    initList();
}

NewsModel NewTitleWidget::warrantTab() const { return {LTranslater::getTranstext(957), QStringLiteral("54"), 4}; }

NewsModel NewTitleWidget::optionTab() const { return {LTranslater::getTranstext(991), QStringLiteral("55"), 5}; }

void NewTitleWidget::initList()
{
    applyList({{LTranslater::getTranstext(346), QStringLiteral("50"), 1},
               {LTranslater::getTranstext(347), QStringLiteral("51"), 1},
               {LTranslater::getTranstext(348), QStringLiteral("53"), 1}});
}

void NewTitleWidget::applyList(const QList<NewsModel>& list)
{
    titleModel->updata(list);
    layoutTabs();
}

void NewTitleWidget::layoutTabs()
{
    const int x = shrinkBtn->sizeHint().width();
    const int count = qMax(1, titleModel->rowCount());
    // A chart column narrower than the tabs (the smallest window) shares its room out among
    // them, so the last tab and F10 stay in the bar.
    const int room = (width() - x - kF10Width) / count;
    const int tab = qBound(LeastTabWidth, room, TabWidth);
    titleModel->setTabWidth(tab - 1);
    listView->setFixedWidth(tab * titleModel->rowCount());
    shrinkBtn->move(0, 0);
    listView->move(x, 0);
    // Narrower still, F10 gives up its padding.
    const int f10 = qBound(kLeastF10Width, width() - x - listView->width(), kF10Width);
    f10Btn->setGeometry(x + listView->width(), 0, f10, height());
}

void NewTitleWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    layoutTabs();
}

void NewTitleWidget::onShrinkClicked(bool checked)
{
    if (checked) selectCurrent();
    emit sendShowOrHide(checked);
}

void NewTitleWidget::onCurrentChanged(const QModelIndex& current, const QModelIndex&)
{
    if (!current.isValid()) {
        if (shrinkBtn->isChecked()) shrinkBtn->setChecked(false);
        emit sendShowOrHide(false);
        return;
    }
    chosen = current.data(NewsTitleListModel::ModelRole).value<NewsModel>();
    currentTitle = chosen.title;
    emit selectNewsChanged(chosen);
    shrinkBtn->setChecked(true);
    emit sendShowOrHide(true);
}

void NewTitleWidget::selectCurrent()
{
    if (chosen.title.isEmpty()) return;
    const QList<NewsModel> tabs = titleModel->getList();
    for (int i = 0; i < tabs.size(); ++i)
        if (tabs.at(i).title == currentTitle) {
            listView->setCurrentIndex(titleModel->index(i));
            return;
        }
}

void NewTitleWidget::afterRemoval(const QString& removed)
{
    // The chosen tab went with its panel (the next stock has no warrants or options): the first
    // news tab takes its place, so the open area shows a panel of this stock instead of the
    // empty one, and reopening a closed area finds a tab that exists.
    if (!chosen.title.isEmpty() && (currentTitle == removed || chosen.title == removed)) {
        const QList<NewsModel> tabs = titleModel->getList();
        if (tabs.isEmpty()) return;
        currentTitle = tabs.first().title;
        if (!shrinkBtn->isChecked()) {
            chosen = tabs.first();
            return;
        }
    }
    selectCurrent();
}

void NewTitleWidget::clearSelect()
{
    shrinkBtn->setChecked(false);
    listView->selectionModel()->clear();
}

void NewTitleWidget::onRelatedHide(bool hide)
{
    QList<NewsModel> tabs = titleModel->getList();
    const NewsModel warrants = warrantTab();
    if (hide) {
        for (int i = kFixedNewsTabs; i < tabs.size(); ++i)
            if (tabs.at(i).title == warrants.title) {
                tabs.removeAt(i);
                applyList(tabs);
                afterRemoval(warrants.title);
                return;
            }
        return;
    }
    if (tabs.size() <= kFixedNewsTabs) {
        tabs.append(warrants);
    } else {
        for (int i = kFixedNewsTabs; i < tabs.size(); ++i)
            if (tabs.at(i).title == warrants.title) return;
        // Always before the option tab, which stays last.
        tabs.insert(kFixedNewsTabs, warrants);
    }
    applyList(tabs);
    currentTitle = warrants.title;
    selectCurrent();
}

void NewTitleWidget::onOptionHide(bool hide)
{
    QList<NewsModel> tabs = titleModel->getList();
    const NewsModel options = optionTab();
    const bool last = !tabs.isEmpty() && tabs.last().title == options.title;
    if (hide) {
        if (!last) return;
        tabs.removeLast();
        applyList(tabs);
        afterRemoval(options.title);
        return;
    }
    if (last) return;
    tabs.append(options);
    applyList(tabs);
    currentTitle = options.title;
    selectCurrent();
}
