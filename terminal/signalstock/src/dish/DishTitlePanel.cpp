#include "DishTitlePanel.h"

#include "DishCodes.h"

#include <SarvikBLL/DishDispData.h>
#include <SarvikBLL/FrameManager.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OptionStockCache.h>
#include <SarvikBLL/QuoteInstrumentInfo.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikBLL/datacenter/StockInformation.h>

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>

using namespace DishCodes;

namespace {

QLabel* titleIconLabel(const QString& objectName, const QString& pixmap, int tip)
{
    auto* l = new QLabel;
    l->setObjectName(objectName);
    l->setScaledContents(true);
    l->setFixedSize(16, 16);
    if (!pixmap.isEmpty()) l->setPixmap(QPixmap(pixmap));
    if (tip) l->setToolTip(LTranslater::getTranstext(tip));
    return l;
}

} // namespace

DishTitlePanel::DishTitlePanel(OptionStockCache* watchCache, StockDataCenter* dataCentre)
    : BaseStyleWidget(nullptr), watchList(watchCache), centre(dataCentre)
{
    if (!watchList && LocalMemoryCache::getInstance()) watchList = LocalMemoryCache::getInstance()->getOptionStockCache();
    if (!centre) centre = StockDataCenter::getInstance();
    rate = ScreensDpi::getInstance().getRealRate();
    setMouseTracking(true);

    trade = new QPushButton(LTranslater::getTranstext(170));
    trade->setObjectName(QStringLiteral("sellButton"));
    trade->setFixedSize(int(rate * 77), int(rate * 23));
    watch = new QPushButton;
    watch->setObjectName(QStringLiteral("stockSelf"));
    lending = new QPushButton;
    lending->setObjectName(QStringLiteral("sellButton"));
    lending->setFixedSize(16, 16);
    lending->setStyleSheet(QStringLiteral("image: url(:/Images/dealWidget/loanStock.png)"));
    lending->setToolTip(LTranslater::getTranstext(999));

    exchangeLabel = titleIconLabel(QStringLiteral("exchange"), QString(), 0);
    levelLabel = titleIconLabel(QStringLiteral("level"), QString(), 0);
    chinaConnect = titleIconLabel(QStringLiteral("ChinaConnect"), QStringLiteral(":/Images/dealWidget/ChinaConnect.png"), 326);
    finance = titleIconLabel(QStringLiteral("Finance"), QStringLiteral(":/Images/dealWidget/Finance.png"), 327);
    derivatives = titleIconLabel(QStringLiteral("Derivatives"), QStringLiteral(":/Images/dealWidget/Derivatives.png"), 324);
    shortSell = titleIconLabel(QStringLiteral("Short"), QStringLiteral(":/Images/dealWidget/Short.png"), 325);
    shortSell->hide();

    auto* row1 = new QHBoxLayout;
    row1->setContentsMargins(0, 13, 10, 0);
    row1->addStretch();
    row1->addWidget(watch);
    auto* row2 = new QHBoxLayout;
    row2->setContentsMargins(10, 0, 10, 0);
    row2->setSpacing(5);
    for (QWidget* w : {static_cast<QWidget*>(exchangeLabel), static_cast<QWidget*>(levelLabel),
                       static_cast<QWidget*>(chinaConnect), static_cast<QWidget*>(finance),
                       static_cast<QWidget*>(derivatives), static_cast<QWidget*>(shortSell),
                       static_cast<QWidget*>(lending)})
        row2->addWidget(w);
    row2->addStretch();
    row2->addWidget(trade);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row1);
    column->addStretch();
    column->addLayout(row2);

    connect(watch, &QPushButton::clicked, this, &DishTitlePanel::toggleWatch);
    connect(trade, &QPushButton::pressed, this, &DishTitlePanel::requestTrade, Qt::DirectConnection);
    connect(lending, &QPushButton::clicked, this, &DishTitlePanel::requestLending, Qt::DirectConnection);
    if (watchList) {
        connect(watchList, &OptionStockCache::sigAddOptionStock, this, &DishTitlePanel::onWatchAdded);
        connect(watchList, &OptionStockCache::sigDelOptionStock, this, &DishTitlePanel::onWatchRemoved);
    }
}

QLabel* DishTitlePanel::iconNamed(const QString& objectName) const
{
    return findChild<QLabel*>(objectName);
}

void DishTitlePanel::setStock(const StockSearch& s, bool power, bool lendingOk)
{
    stock = s;
    lendingAllowed = lendingOk;
    code = s.instrumentType == kOptions ? s.code
                                        : QStringLiteral("%1.%2 ").arg(s.code, Utility::exchangeIntToShortName(s.exchange));
    name = s.name;
    if (height() != int(rate * 99)) setFixedHeight(int(rate * 99));
    showWatchState(watchList && watchList->isOptionStockExist(s.code, s.exchange));
    watch->setEnabled(true);
    trade->setFixedWidth(s.instrumentType == kIndex ? 0 : 70);
    hasPower = power;
    updateIcons();
    colour = 0;
    change = QStringLiteral("--  --");
    last = QStringLiteral("--");
    update();
}

void DishTitlePanel::showWatchState(bool inList)
{
    inWatchList = inList;
    watch->setToolTip(LTranslater::getTranstext(inList ? 317 : 318));
    watch->setProperty("seProperty", inList ? QStringLiteral("del") : QStringLiteral("add"));
    watch->style()->unpolish(watch);
    watch->style()->polish(watch);
    watch->update();
}

void DishTitlePanel::updateIcons()
{
    const int ex = stock.exchange;
    if (ex == kSse) exchangeLabel->setPixmap(QPixmap(QStringLiteral(":/Images/dealWidget/SH.png")));
    else if (ex == kSzse) exchangeLabel->setPixmap(QPixmap(QStringLiteral(":/Images/dealWidget/SZ.png")));
    else if (ex == kHkex) exchangeLabel->setPixmap(QPixmap(QStringLiteral(":/Images/dealWidget/HK.png")));
    else if (ex == kNasdaq || ex == kNyse || ex == kBats)
        exchangeLabel->setPixmap(QPixmap(QStringLiteral(":/Images/dealWidget/US.png")));
    exchangeLabel->setToolTip(Utility::dataExchangedToQstring(Market::Quote::Exchange(ex)));

    QString level;
    int tip = 329;
    if (ex == kSse || ex == kSzse) {
        level = QStringLiteral("L1");
        tip = 328;
    } else if (stock.alwaysRealTime) {
        level = QStringLiteral("L2");
    } else if (hasPower) {
        level = ex == kHkex ? QStringLiteral("L2") : QStringLiteral("L1");
    } else {
        level = QStringLiteral("L0");
        tip = 330;
    }
    levelLabel->setPixmap(QPixmap(QStringLiteral(":/Images/dealWidget/%1.png").arg(level)));
    levelLabel->setProperty("level", level);
    levelLabel->setToolTip(LTranslater::getTranstext(tip));
    lending->setVisible(lendingAllowed);

    boost::shared_ptr<StockInformation> info = centre ? centre->getStock(stock.code, stock.exchange) : nullptr;
    if (info) {
        const Market::QuoteDef::QuoteInstrumentInfo record = info->getInstrumentInfo();
        const unsigned char* bytes = record.data();
        chinaConnect->setVisible(bytes[312] == 1);
        derivatives->setVisible(bytes[313] == 1);
        finance->setVisible(bytes[406] == 1);
        shortSell->setVisible(bytes[407] == 1);
        const int status = record.tradeState();
        if (status == 1 || status == 4) {
            timeOverridden = true;
            time = LTranslater::getTranstext(status == 1 ? 911 : 910);
        } else {
            timeOverridden = false;
        }
    }
}

void DishTitlePanel::setData(const DishDispData& data)
{
    colour = Utility::PriceToColor(data.priceText.toDouble(), data.baseText.toDouble(), data.precision);
    change = data.changeText + QLatin1Char(' ') + data.changeRateText;
    last = data.priceText;
    if (!timeOverridden) time = data.timeText;
    update();
}

void DishTitlePanel::toggleWatch()
{
    if (!watchList || !watch->isEnabled()) return;
    // The web call runs on the cache's thread; until its signal (or a failure) a second click
    // cannot undo the first.
    watch->setEnabled(false);
    const QString c = stock.code;
    const int ex = stock.exchange;
    const bool remove = inWatchList;
    QPointer<DishTitlePanel> self(this);
    OptionStockCache* cache = watchList;
    QMetaObject::invokeMethod(watchList, [cache, self, c, ex, remove] {
        const bool ok = remove ? cache->removeOptionStock(c, ex) : cache->addOptionStock(c, ex);
        if (ok) return;
        QMetaObject::invokeMethod(qApp, [self] {
            if (self) self->watch->setEnabled(true);
        });
    });
}

void DishTitlePanel::onWatchAdded(const QString& c, int ex)
{
    if (c != stock.code || ex != stock.exchange) return;
    showWatchState(true);
    watch->setEnabled(true);
}

void DishTitlePanel::onWatchRemoved(const QString& c, int ex)
{
    if (c != stock.code || ex != stock.exchange) return;
    showWatchState(false);
    watch->setEnabled(true);
}

void DishTitlePanel::requestTrade()
{
    stock.target = 10;
    FrameManager::getInstance()->FrameManagerSendMessage(StockSearch(stock));
}

void DishTitlePanel::requestLending()
{
    stock.target = 11;
    FrameManager::getInstance()->FrameManagerSendMessage(StockSearch(stock));
}

void DishTitlePanel::reLoaddpi()
{
    rate = ScreensDpi::getInstance().getRealRate();
    if (trade->width() != 0) trade->setFixedSize(int(rate * 70), int(rate * 28));
    if (height() != int(rate * 99)) setFixedHeight(int(rate * 99));
}

void DishTitlePanel::paintEvent(QPaintEvent* event)
{
    BaseStyleWidget::paintEvent(event);
    QPainter p(this);
    QFont f = font();
    const int s = int(rate * 20);
    f.setPixelSize(s);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(QStringLiteral("#DBE2E8")));
    const int codeWidth = QFontMetrics(f).horizontalAdvance(code);
    p.drawText(QRect(QPoint(10, 10), QPoint(codeWidth + 9, s + 15)), Qt::AlignVCenter, code);

    f.setPixelSize(int(rate * 18));
    f.setBold(false);
    p.setFont(f);
    const QString shownName =
        QFontMetrics(f).elidedText(name, Qt::ElideRight, width() - codeWidth - watch->width() - 40);
    const QRect nr(QPoint(codeWidth + 20, 10), QPoint(width() - watch->width() - 21, s + 15));
    p.drawText(nr, Qt::AlignLeft | Qt::AlignVCenter, shownName);
    nameElided = shownName != name;
    nameRect = nameElided ? nr : QRect();

    const int t = int(rate * 22);
    f.setPixelSize(t);
    f.setBold(true);
    p.setFont(f);
    const QColor* c = Utility::getQcolor(colour);
    if (c) p.setPen(*c);
    const int y = s + 20;
    const int lastWidth = QFontMetrics(f).horizontalAdvance(last);
    p.drawText(QRect(QPoint(10, y), QPoint(lastWidth + 9, y + t - 1)), Qt::AlignCenter, last);

    f.setPixelSize(int(rate * 14));
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(QPoint(lastWidth + 20, y + 3), QPoint(width() - 1, y + t + 2)), Qt::AlignLeft | Qt::AlignVCenter,
               change);
    f.setPixelSize(int(rate * 12));
    p.setFont(f);
    p.setPen(QColor(QStringLiteral("#919AA3")));
    p.drawText(QRect(QPoint(0, y + 3), QPoint(width() - 11, y + t + 2)), Qt::AlignRight | Qt::AlignVCenter, time);
}

void DishTitlePanel::mouseMoveEvent(QMouseEvent* event)
{
    BaseStyleWidget::mouseMoveEvent(event);
    if (nameElided && nameRect.contains(event->pos())) QToolTip::showText(event->globalPos(), name);
}
