#include "TargetTitle.h"

#include <SarvikSignalStock/TargetTooltipModel.h>

#include <SarvikChartLib/CustomListView.h>

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {
// A button's place at the right end: its hint, but never wider than it may be.
int hintWidth(const QPushButton* b)
{
    return std::min(b->sizeHint().width(), b->maximumWidth());
}
}  // namespace

TargetTitle::TargetTitle(QWidget* parent) : QWidget(parent)
{
    closeBtn = new QPushButton(this);
    closeBtn->setObjectName(QStringLiteral("klineRoundCloseBtn"));
    settingBtn = new QPushButton(this);
    settingBtn->setObjectName(QStringLiteral("klineRoundSettingBtn"));
    settingBtn->hide();
    for (QPushButton* b : {closeBtn, settingBtn}) {
        b->setFixedSize(20, 20);
        b->setCursor(Qt::PointingHandCursor);
    }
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

void TargetTitle::showNameOnly(const QString& name)
{
    // Asked at every window the navigator hands over: only a change resets the values.
    if (model->rowCount() == 0 && label->text() == name.toUpper()) return;
    TargetDataTooltipArg arg;
    arg.title = name;
    setTooltip(arg);
}

void TargetTitle::relayout()
{
    const int w = QFontMetrics(label->font()).horizontalAdvance(label->text());
    label->setFixedWidth(w);
    label->move(8, 0);
    const int rest = width() - hintWidth(closeBtn) - hintWidth(settingBtn) - w - 15;
    values->setFixedWidth(std::max(0, rest));
    values->move(w + 14, 0);
}

void TargetTitle::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    closeBtn->move(width() - hintWidth(closeBtn), 0);
    settingBtn->move(width() - hintWidth(settingBtn) - hintWidth(closeBtn), 0);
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
    if (!closeBtn->isHidden()) w += hintWidth(closeBtn) + 5;
    if (!settingBtn->isHidden()) w += hintWidth(settingBtn) + 5;
    return w;
}
