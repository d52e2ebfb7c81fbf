#include "KLineTitle.h"

#include "GroupTimerWindow.h"

#include <SarvikSignalStock/KLineTitleListModel.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/UserKeyValueBLL.h>
#include <SarvikBLL/Utility.h>

#include <SarvikChartLib/CustomListView.h>
#include <SarvikChartLib/CustomToggle.h>

#include <SharedGlobals/LTranslater.h>

#include <QGridLayout>
#include <QPushButton>

namespace {

KLineType period(int text, const char* code, int stockType, int sendType)
{
    KLineType t;
    t.name = LTranslater::getTranstext(text);
    t.code = QString::fromLatin1(code);
    t.stockType = stockType;
    t.sendType = sendType;
    return t;
}

}  // namespace

KLineTitle::KLineTitle(QWidget*) : BaseStyleWidget(nullptr)
{
    static const int registered = qRegisterMetaType<KLineType>("KLineType");
    (void)registered;
    setFixedHeight(25);
    toggle = new CustomToggle(this);
    rightBtn = new QPushButton(this);
    rightBtn->setObjectName(QStringLiteral("klineRightShrinkBtn"));
    rightBtn->setCheckable(true);
    rightBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    groupBtn = new QPushButton(this);
    groupBtn->setObjectName(QStringLiteral("klineGroupBtn"));
    groupBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    leftBtn = new QPushButton(this);
    leftBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    leftBtn->setObjectName(QStringLiteral("klineLeftShrinkBtn"));
    leftBtn->setCheckable(true);
    periods = new CustomListView(this);
    periods->setFlow(QListView::LeftToRight);
    periods->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    periods->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    model = new KLineTitleListModel(this);
    periods->setModel(model);
    periods->setObjectName(QStringLiteral("klineTitleLsv"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 0, 10, 0);
    grid->setSpacing(0);
    grid->addWidget(leftBtn, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(toggle, 0, 2, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(periods, 0, 3, Qt::AlignVCenter);
    grid->addWidget(groupBtn, 0, 4, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(rightBtn, 0, 5, Qt::AlignRight | Qt::AlignVCenter);

    connect(rightBtn, &QAbstractButton::clicked, this, &KLineTitle::sendShowOrHide);
    connect(leftBtn, &QAbstractButton::clicked, this, &KLineTitle::sigLeftShowOrHide);
    connect(groupBtn, &QAbstractButton::clicked, this, &KLineTitle::openGroupWindow);
    connect(periods, &CustomListView::sendCurrentChanged, this, &KLineTitle::onPeriodChanged);
    loadData();
}

KLineTitle::~KLineTitle() = default;

void KLineTitle::loadData()
{
    const QList<KLineType> list = {period(249, "tk", 9, 8),  period(250, "dk", 6, 1),  period(253, "wk", 7, 2),
                                   period(255, "mk", 8, 0),  period(256, "1k", 0, 3),  period(694, "5k", 1, 4),
                                   period(695, "15k", 3, 5), period(696, "30k", 4, 6), period(697, "60k", 5, 7)};
    const UserKeyValueStruct saved =
        LocalMemoryCache::getInstance()->getUserKeyValueBLL()->getKey(QStringLiteral("KLINETYPE"));
    int start = 1;
    if (!saved.m_key.isEmpty()) {
        start = 0;
        for (int i = 0; i < list.size(); ++i)
            if (list.at(i).code == saved.m_remart) {
                start = i;
                break;
            }
    }
    model->updata(list);
    // The handler compares names, so the start period is set before the row moves.
    currentType = list.at(start);
    periods->setCurrentIndex(model->index(start, 0));
    emit klineTypeChanged(currentType);
}

void KLineTitle::onPeriodChanged(const QModelIndex& index, const QModelIndex&)
{
    if (!index.isValid()) return;
    const KLineType t = index.data(Qt::UserRole).value<KLineType>();
    if (t.name == currentType.name) return;
    currentType = t;
    emit klineTypeChanged(KLineType(currentType));
}

void KLineTitle::setStock(const StockSearch& stock)
{
    current = stock;
    toggle->setText(QStringLiteral("%1.%2").arg(stock.code, Utility::exchangeIntToShortName(stock.exchange)),
                    stock.name);
}

void KLineTitle::openGroupWindow()
{
    if (!groupTimer) {
        groupTimer = std::make_unique<GroupTimerWindow>();
        groupTimer->setStock(current);
    }
    groupTimer->showMaximized();
}

void KLineTitle::resizeEvent(QResizeEvent* event)
{
    BaseStyleWidget::resizeEvent(event);
}
