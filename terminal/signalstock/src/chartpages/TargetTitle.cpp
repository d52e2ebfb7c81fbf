#include "TargetTitle.h"

#include <SarvikSignalStock/TargetTooltipModel.h>

#include <SarvikChartLib/CustomListView.h>

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

TargetTitle::TargetTitle(QWidget* parent) : QWidget(parent)
{
    closeBtn = new QPushButton(this);
    closeBtn->setObjectName(QStringLiteral("klineRoundCloseBtn"));
    settingBtn = new QPushButton(this);
    settingBtn->setObjectName(QStringLiteral("klineRoundSettingBtn"));
    settingBtn->hide();
    label = new QLabel(this);
    QFont f = label->font();
    f.setPixelSize(10);
    label->setFont(f);
    label->setFixedHeight(20);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    values = new CustomListView(this);
    values->setObjectName(QStringLiteral("targetTooltipLsv"));
    values->setFixedHeight(20);
    values->setFlow(QListView::LeftToRight);
    values->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    values->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    values->setEnabled(false);
    model = new TargetTooltipModel(this);
    values->setModel(model);
    setFixedHeight(20);
    connect(closeBtn, &QPushButton::clicked, this, &TargetTitle::sendClose);
    connect(settingBtn, &QPushButton::clicked, this, &TargetTitle::sendSetting);
}

TargetTitle::~TargetTitle() = default;

void TargetTitle::setTooltip(const TargetDataTooltipArg& arg)
{
    label->setText(arg.title.toUpper());
    relayout();
    model->updata(arg.items);
}

void TargetTitle::relayout()
{
    const int w = QFontMetrics(label->font()).horizontalAdvance(label->text());
    label->setFixedWidth(w);
    label->move(8, 0);
    const int rest = width() - closeBtn->sizeHint().width() - settingBtn->sizeHint().width() - w - 15;
    values->setFixedWidth(std::max(0, rest));
    values->move(w + 14, 0);
}

void TargetTitle::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    closeBtn->move(width() - closeBtn->sizeHint().width(), 0);
    settingBtn->move(width() - settingBtn->sizeHint().width() - closeBtn->sizeHint().width(), 0);
    relayout();
}

void TargetTitle::hideCloseButton()
{
    closeBtn->hide();
}

void TargetTitle::hideSettingButton()
{
    settingBtn->hide();
}

void TargetTitle::showSettingButton()
{
    settingBtn->show();
}

void TargetTitle::setSettingEnabled(bool enabled)
{
    settingBtn->setEnabled(enabled);
}

int TargetTitle::buttonsWidth() const
{
    int w = 0;
    if (!closeBtn->isHidden()) w += closeBtn->sizeHint().width() + 5;
    if (!settingBtn->isHidden()) w += settingBtn->sizeHint().width() + 5;
    return w;
}
