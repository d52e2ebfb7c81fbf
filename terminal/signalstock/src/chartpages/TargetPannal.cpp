#include "TargetPannal.h"

#include "TargetTitle.h"

#include <SarvikSignalStock/TargetTooltipModel.h>

#include <SarvikBLL/Utility.h>

#include <KLineViewKit/StockKLineTargetPannal.h>

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>

TargetPannal::TargetPannal(QSplitter* parent) : QWidget(parent)
{
    static const int registered = qRegisterMetaType<TargetTypeEnum>("TargetTypeEnum");
    (void)registered;
    title = new TargetTitle(this);
    chart = new StockKLineTargetPannal(this);
    chart->setRedIsUp(Utility::getRedisUp());
    setMouseTracking(true);
    setMinimumHeight(50);
    setMaximumHeight(204);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(title, 0, 0, Qt::AlignTop);
    grid->addWidget(chart, 1, 0);
    grid->setRowStretch(1, 1);
    connect(title, &TargetTitle::sendClose, this, [this] {
        hide();
        raise();
        emit sendClose();
    });
    connect(title, &TargetTitle::sendSetting, this, [this] { emit sendSettingTarget(type); });
    connect(chart, &StockKLineTargetPannal::sendTargetTooltip, title, &TargetTitle::setTooltip);
    hide();
}

TargetPannal::~TargetPannal() = default;

void TargetPannal::setTargetType(TargetTypeEnum t)
{
    type = t;
    title->setTooltip(TargetDataTooltipArg());
    title->setSettingEnabled(int(t) != 0);
    emit sendTargetEnumChanged(t);
}

void TargetPannal::setCross(bool cross)
{
    chart->setCross(cross);
}

void TargetPannal::getThreadDrawCompalteArge(const ThreadDrawCompalteArge& arg)
{
    chart->getThreadDrawCompalteArge(arg);
}

void TargetPannal::setTargetData(const QList<MapTargetData>& list)
{
    shownName = list.isEmpty() ? QString() : list.last().getDisplyName();
    chart->setTargetData(list);
}

void TargetPannal::showNameOnly()
{
    title->showNameOnly(shownName);
}

void TargetPannal::clearUI()
{
    shownName.clear();
    chart->clearUI();
}

void TargetPannal::setLeftMarginEnable()
{
    chart->setLeftMarginEnable(true);
}

void TargetPannal::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) emit sendMouseClick();
}
