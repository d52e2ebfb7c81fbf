#include <SarvikSignalStock/SarvikSignalStock.h>

#include "KLineWidget.h"
#include "NoBrowserNotice.h"

#include <SarvikSignalStock/DishWidget.h>

#include <SarvikSelfStock/SelfStockList.h>

#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <SarvikChartLib/DesktopBrowser.h>

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QDesktopServices>
#include <QGridLayout>
#include <QSettings>

namespace {

constexpr int OptionCategory = 0x20000;
constexpr int CommandF10 = 10;
// "No web browser could be started for the company profile (F10); its address: %1".
constexpr int kNoBrowserText = 9871;

bool isUsExchange(int exchange)
{
    return exchange >= 9 && exchange <= 13;
}

}  // namespace

NavigationStruct SarvikSignalStock::navigationModel()
{
    const bool large = ScreensDpi::getInstance().getRealRate() >= 1.5;
    NavigationStruct model;
    model.moduleId = 3;
    model.title = LTranslater::getTranstext(386);
    model.icon = large ? QStringLiteral(":/Images/self/self_21.png") : QStringLiteral(":/Images/self/self_11.png");
    model.secondIcon = large ? QStringLiteral(":/Images/self/self_22.png") : QStringLiteral(":/Images/self/self_12.png");
    model.thirdIcon = model.secondIcon;
    return model;
}

SarvikSignalStock::SarvikSignalStock(QWidget* parent, bool active) : FrameContainerBase(parent, active)
{
    m_model = navigationModel();

    // Built under the page: a tree that moves in from another parent is styled again.
    klineWidget = new KLineWidget(this);
    dishWidget = new DishWidget(false, klineWidget->getUsOptionWidget(), this);
    selfStock = new SelfStockList(this);
    selfStock->setObjectName(QStringLiteral("SelfStockWidget"));
    selfStock->setFixedWidth(int(ScreensDpi::getInstance().getRealRate() * 290));
    selfStock->setNeedTrade(true);
    connect(selfStock, &SelfStockList::sigSendStockData, this, &SarvikSignalStock::slotReceiveSelfClicked);
    connect(selfStock, &SelfStockList::sigTradeStock, this, &SarvikSignalStock::slotTradeStock);
    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(3);
    grid->addWidget(selfStock, 0, 0);
    grid->addWidget(klineWidget, 0, 1);
    grid->addWidget(dishWidget, 0, 2);
    // The three columns want more than a small screen has; the page then clips rather than
    // force the main window wider than the screen.
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    setLayout(grid);
    setMinimumSize(1, 1);
    connect(klineWidget, &KLineWidget::sendShowOrHide, this, &SarvikSignalStock::getShowOrHide);
    connect(klineWidget, &KLineWidget::sigLeftShowOrHide, this, &SarvikSignalStock::slotLeftShowOrHide);
    connect(klineWidget, &KLineWidget::sigF10, this, &SarvikSignalStock::openF10);
    connect(klineWidget, &KLineWidget::sigMouclick, this, &SarvikSignalStock::setWidgetStock);
    connect(dishWidget, &DishWidget::sigClickstock, this, &SarvikSignalStock::setWidgetStock);
    // A page built in the background asks for nothing until the shell shows it.
    dishWidget->setActivate(getActivate());
    klineWidget->setActivate(getActivate());
    loadData();
}

SarvikSignalStock::~SarvikSignalStock()
{
    // Nothing is saved here: the stock is saved as it changes.
    stock = StockSearch();
}

void SarvikSignalStock::SetActivate(bool active)
{
    FrameContainerBase::SetActivate(active);
    if (active) StockDataCenter::getInstance()->setCurrentModel(3);
    dishWidget->setActivate(active);
    klineWidget->setActivate(active);
}

void SarvikSignalStock::slotUsTradeStateChange()
{
    selfStock->usTradeStateChange(SystemSingleton::getInstance()->getUstradeState());
}

void SarvikSignalStock::toWatchList(StockSearch s)
{
    s.kind = 0;
    s.target = 0;
    selfStock->slotReceiveStockData(s);
}

void SarvikSignalStock::CustomEvent(StockSearch e)
{
    switch (e.target) {
    case 3:
        if (e.kind == StockSearch::KindInstrument) setWidgetStock(e);
        toWatchList(e);
        break;
    case 1:
        if (e.kind == StockSearch::KindInstrument && getActivate()) setWidgetStock(e);
        toWatchList(e);
        break;
    case 0:
        if (!getActivate() || e.kind != StockSearch::KindCommand) break;
        // The shell takes the function keys before any widget sees them: the chart gets the
        // ones it would handle itself. F1, F2, F6, F8, Tab, Shift+Tab, Ctrl+2 to Ctrl+9 and
        // Ctrl+Delete have no use on this page and change nothing here.
        if (e.command == CommandF10)
            openF10();
        else
            klineWidget->handleCommand(e.command);
        break;
    default:
        break;
    }
}

void SarvikSignalStock::ReceiveSimpleMessage(const QVariant& v)
{
    int value = 0;
    if (v.userType() == qMetaTypeId<RwhfInfoData>()) {
        value = int(v.value<RwhfInfoData>());
    } else {
        bool ok = false;
        value = v.toInt(&ok);
        if (!ok) return;
    }
    if (value == 7) reSetdpi();
}

void SarvikSignalStock::setWidgetStock(const StockSearch& s)
{
    if (s == stock) return;
    saveData(s);
    if (getActivate())
        dishWidget->customStock(s);
    else
        dishWidget->setStock(s);
    StockSearch forChart = s;
    forChart.target = 1;
    klineWidget->setStock(forChart);
    toWatchList(forChart);
}

void SarvikSignalStock::slotReceiveSelfClicked(const StockSearch& s)
{
    if (s == stock) return;
    saveData(s);
    dishWidget->customStock(s);
    klineWidget->setStock(s);
}

void SarvikSignalStock::slotTradeStock(QString& code, int& exchange)
{
    StockSearch s = StockSearchCache::getInstance()->quickGet(code, exchange);
    if (s.kind == StockSearch::KindNone) s = StockSearchCache::getInstance()->getOptionStock(code);
    if (s.kind == StockSearch::KindNone) return;
    s.target = 10;
    baseSendMessage(s);
}

void SarvikSignalStock::getShowOrHide(bool hide)
{
    if (dishWidget->isHidden() != hide) dishWidget->setVisible(!hide);
}

void SarvikSignalStock::slotLeftShowOrHide(bool hide)
{
    if (selfStock->isHidden() != hide) selfStock->setVisible(!hide);
}

QUrl SarvikSignalStock::f10Address(const StockSearch& s)
{
    if (s.kind == StockSearch::KindNone || s.code.isEmpty()) return QUrl();
    const SystemSingleton* system = SystemSingleton::getInstance();
    QString base;
    QString page;
    if (s.exchange == 7) {
        base = system->getF10HKBaseUrl();
        page = QStringLiteral("keypoint");
    } else if (isUsExchange(s.exchange)) {
        base = system->getF10USBaseUrl();
        page = QStringLiteral("profiles");
    } else {
        base = system->getF10BaseUrl();
        page = QStringLiteral("keypoint");
    }
    QUrl url(base + page, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    // Code and exchange are query values, encoded whole, never part of the address itself.
    const QByteArray query = "exchange=" + QUrl::toPercentEncoding(Utility::exchangeIntToWebExchange(s.exchange))
                             + "&code=" + QUrl::toPercentEncoding(s.code);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

void SarvikSignalStock::setUrlOpener(std::function<bool(const QUrl&)> opener)
{
    urlOpener = std::move(opener);
}

void SarvikSignalStock::openF10()
{
    const QUrl url = f10Address(stock);
    if (url.isEmpty()) return;
    const bool opened = urlOpener ? urlOpener(url) : DesktopBrowser::open(url);
    if (opened) return;
    // No browser could start: say so, with the address to open by hand.
    NoBrowserNotice::show(this, QStringLiteral("f10NoBrowser"), QStringLiteral("F10"),
                          LTranslater::getTranstext(kNoBrowserText).arg(url.toString()));
}

void SarvikSignalStock::reSetdpi()
{
    dishWidget->reLoaddpi();
    klineWidget->reLoaddpi();
    selfStock->setFixedWidth(int(ScreensDpi::getInstance().getRealRate() * 290));
    selfStock->ReSetSize();
}

void SarvikSignalStock::saveData(const StockSearch& s)
{
    stock = s;
    if (s.instrumentType == OptionCategory) return;
    QSettings ini(SettingSingleton::getInstance()->getCurrentUserIni(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Stock"));
    ini.setValue(QStringLiteral("Code"), s.code);
    ini.setValue(QStringLiteral("Exchang"), s.exchange);
    ini.endGroup();
}

void SarvikSignalStock::loadData()
{
    QSettings ini(SettingSingleton::getInstance()->getCurrentUserIni(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Stock"));
    const QString code = ini.value(QStringLiteral("Code"), QString()).toString();
    const int exchange = ini.value(QStringLiteral("Exchang"), 0).toInt();
    const QVariant right = ini.value(QStringLiteral("StockRight"));
    ini.endGroup();
    klineWidget->setStockRight(right.isValid() ? right.toInt() : -1);
    StockSearchCache* cache = StockSearchCache::getInstance();
    StockSearch s;
    if (exchange != 0 && !code.isEmpty()) s = cache->quickGet(code, exchange);
    if (s.kind == StockSearch::KindNone) s = cache->quickGet(QStringLiteral("000001"), 5);
    if (s.kind == StockSearch::KindNone) return;
    s.target = 1;
    setWidgetStock(s);
}
