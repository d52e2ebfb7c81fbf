#include "TargetWidget.h"

#include <SarvikChartLib/CustomListView.h>

#include <QGridLayout>
#include <QItemSelectionModel>
#include <QMouseEvent>

TargetWidget::TargetWidget(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    view = new CustomListView(this);
    view->setObjectName(QStringLiteral("targetLsv"));
    view->setFlow(QListView::LeftToRight);
    view->setSelectionMode(QAbstractItemView::MultiSelection);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    model = new TargetListModel(this);
    view->setModel(model);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(view, 0, 0, Qt::AlignVCenter);
    setKLineTargets();
    connect(view, &QAbstractItemView::clicked, this, &TargetWidget::onTargetClicked);
}

TargetWidget::~TargetWidget() = default;

void TargetWidget::setKLineTargets()
{
    model->setTargetList({{QStringLiteral("MA"), 1, 1},
                          {QStringLiteral("BOLL"), 2, 1},
                          {QStringLiteral("VOL"), 3, 2},
                          {QStringLiteral("KDJ"), 4, 2},
                          {QStringLiteral("MACD"), 5, 2},
                          {QStringLiteral("RSI"), 6, 2}});
}

void TargetWidget::setTimeShareTargets()
{
    model->setTargetList({{QStringLiteral("VOL"), 3, 1},
                          {QStringLiteral("KDJ"), 4, 1},
                          {QStringLiteral("MACD"), 5, 1},
                          {QStringLiteral("RSI"), 6, 1}});
}

void TargetWidget::selectFirstTarget()
{
    if (model->rowCount() == 0) return;
    const QModelIndex first = model->index(0, 0);
    view->setCurrentIndex(first);
    emit sendCurrentTargetType(first.data(Qt::UserRole).value<targetModel>());
}

void TargetWidget::selectTarget(const targetModel& target)
{
    // setCurrentIndex toggles in multi-selection mode: only rows known to be selected are
    // toggled off, and only an unselected row toggled on.
    for (const QModelIndex& index : view->selectionModel()->selectedIndexes()) view->setCurrentIndex(index);
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(Qt::UserRole).value<targetModel>().type == target.type) {
            if (!view->selectionModel()->isSelected(index)) view->setCurrentIndex(index);
            return;
        }
    }
}

void TargetWidget::clearGroup(int group)
{
    for (const QModelIndex& index : view->selectionModel()->selectedIndexes())
        if (index.data(Qt::UserRole).value<targetModel>().group == group) view->setCurrentIndex(index);
}

void TargetWidget::clearMainSelection()
{
    clearGroup(1);
}

void TargetWidget::clearSubSelection()
{
    clearGroup(2);
}

QList<targetModel> TargetWidget::selectedTargets() const
{
    QList<targetModel> out;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (view->selectionModel()->isSelected(index)) out.append(index.data(Qt::UserRole).value<targetModel>());
    }
    return out;
}

void TargetWidget::onTargetClicked(const QModelIndex& index)
{
    const targetModel clicked = index.data(Qt::UserRole).value<targetModel>();
    bool found = false;
    for (const QModelIndex& selected : view->selectionModel()->selectedIndexes()) {
        const targetModel m = selected.data(Qt::UserRole).value<targetModel>();
        if (m.group != clicked.group) continue;
        if (m.name == clicked.name)
            found = true;
        else
            view->setCurrentIndex(selected);
    }
    emit sendCurrentTargetType({QString(), found ? clicked.type : 0, clicked.group});
}

void TargetWidget::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}
