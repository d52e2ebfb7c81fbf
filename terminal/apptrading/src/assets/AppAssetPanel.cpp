#include "AppAssetPanel.h"

#include "PropertyWidget.h"
#include "TotalAssets.h"

#include <QV/Base/Common/LogFew.h>
#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/Utils.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikChartLib/Border.h>
#include <SarvikChartLib/CutormCombox.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QAbstractItemView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

const char* const kLog = "";

} // namespace

AppAssetPanel::AppAssetPanel(QWidget* parent) : TradingBaseWidget(parent)
{
    // The order system's session outlives the trading lock: funds answered while locked (a fill
    // has them asked again) stay off screen until the unlock asks for them afresh.
    m_sessionOpen = [] {
        return LocalMemoryCache::getInstance()->getAccountLoginStatus() &&
               !OMSTradeChannel::getInstance()->getAssets().isEmpty();
    };
    const int s = ScreensDpi::getInstance().getFontsize();
    const int T = titleHeight();

    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_combo = new CutormCombox(this);
    for (int n : {429, 430, 431}) m_combo->addItem(LTranslater::getTranstext(n));
    m_edit = new QLineEdit(m_combo);
    m_edit->setObjectName(QStringLiteral("comEdit"));
    m_edit->setReadOnly(true);
    m_edit->setAlignment(Qt::AlignRight);
    m_edit->installEventFilter(this);
    m_combo->setLineEdit(m_edit);
    m_combo->setObjectName(QStringLiteral("assetsBox"));

    m_caption = new QLabel(LTranslater::getTranstext(432), this);

    m_total = new TotalAssets(this);
    m_total->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(m_total, &TotalAssets::SigChangeCol, this, &AppAssetPanel::setOneColumn);
    connect(m_total, &TotalAssets::sigT0Count, this, &AppAssetPanel::sigT0Count);
    connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), m_total,
            [this](int index) { m_total->showCurrency(m_combo->itemText(index)); });
    layout->addWidget(m_total);
    for (int n : {433, 434, 435}) {
        auto* box = new PropertyWidget(LTranslater::getTranstext(n), T, this);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(box);
        connect(box, &PropertyWidget::SigChangeCol, this, &AppAssetPanel::setOneColumn);
        m_boxes << box;
    }
    Q_UNUSED(s);
    reSetSize();
    resetData();

    connect(OMSTradeChannel::getInstance(), &OMSTradeChannel::sigRtnAssets, this, &AppAssetPanel::slotRtnAssets,
            Qt::QueuedConnection);
    connect(OMSTradeChannel::getInstance(), &OMSTradeChannel::sigAssetsUpdated, this,
            &AppAssetPanel::slotAssetsUpdated, Qt::QueuedConnection);
    // Another account's figures must not stay on screen while the new account's arrive.
    connect(OMSTradeChannel::getInstance(), &OMSTradeChannel::sigForceLogout, this, &AppAssetPanel::resetData,
            Qt::QueuedConnection);
    connect(OMSTradeChannel::getInstance(), &OMSTradeChannel::sigRtnLoginOMS, this,
            [this](int errorId, const QString&) {
                if (errorId == 0) resetData();
            },
            Qt::QueuedConnection);

    auto* bar = new QHBoxLayout(titleBar());
    bar->setContentsMargins(10, 0, 5, 0);
    bar->addWidget(m_caption, 0, Qt::AlignLeft | Qt::AlignVCenter);
    bar->addStretch();
    bar->addWidget(m_combo, 1, Qt::AlignVCenter);

    layout->addStretch();
    gridLayout()->addLayout(layout, 1, 0);
}

void AppAssetPanel::receiveStock(const StockSearch&, bool) {}

void AppAssetPanel::receiveMessage(const QVariant& message)
{
    const int type = QMetaType::type("RwhfInfoData");
    if (message.userType() != type && !message.canConvert(type)) return;
    if (static_cast<int>(message.value<RwhfInfoData>()) != 3) return;
    resetData();
    setOneColumn(false);
}

bool AppAssetPanel::marginAccount() const
{
    return SystemSingleton::getInstance()->getAccountType() == QLatin1String("1");
}

QString AppAssetPanel::prefix(int box) const
{
    if (LTranslater::lg == 1) return QString();
    static const int numbers[] = {174, 175, 173};
    return LTranslater::getTranstext(numbers[box]);
}

void AppAssetPanel::reSetSize()
{
    const int s = ScreensDpi::getInstance().getFontsize();
    const double r = ScreensDpi::getInstance().getRealRate();
    const int T = titleHeight();
    const QString font = QStringLiteral("font-size:%1px").arg(s);
    m_edit->setStyleSheet(font);
    m_caption->setStyleSheet(QStringLiteral("font-size:%1px;color:#d8dfeb").arg(s + 2));
    m_combo->setStyleSheet(font);
    m_combo->view()->setStyleSheet(font);
    m_combo->setFixedSize(static_cast<int>(std::floor(r * 90)), T - 4);
    m_edit->setFixedHeight(m_combo->height());
    m_caption->adjustSize();
    m_total->reSetSize();
    for (PropertyWidget* box : m_boxes) box->reSetSize(T);
}

int AppAssetPanel::countHeight() const
{
    // At least what the layout needs with its margins, so that this height shows the last box whole.
    return qMax(m_total->height() + titleHeight() + 3 * m_boxes.at(0)->height(), minimumSizeHint().height());
}

void AppAssetPanel::setOneColumn(bool one)
{
    m_total->setOneColumn(one);
    for (PropertyWidget* box : m_boxes) box->setOneColumn(one);
    if (one) m_collapseWidth = width();
}

void AppAssetPanel::resetData()
{
    m_assets.clear();
    m_haveAssets = false;
    m_havePositionTotals = false;
    const rtnAssetsdata none;
    for (int i = 0; i < m_boxes.size(); ++i) m_boxes[i]->setData(prefix(i), &none, true);
    const bool margin = marginAccount();
    m_total->setMarginAccount(margin);
    QList<int> labels = {403, 417, 404, 424, 406, 411, 412};
    if (margin) labels << 413 << 414 << 416 << 415;
    labels << 418;
    TotalAssets::Rows rows;
    for (int n : labels) rows << qMakePair(LTranslater::getTranstext(n), QStringLiteral("--"));
    m_total->clearTables();
    for (int n : {429, 430, 431}) m_total->setTable(LTranslater::getTranstext(n), rows);
    m_total->showCurrency(m_combo->currentText());
}

void AppAssetPanel::refreshData()
{
    m_total->clearTables();
    m_total->setMarginAccount(marginAccount());
    for (int i = 0; i < m_boxes.size(); ++i) m_boxes[i]->setData(prefix(i), &m_assets[static_cast<StockMarket>(i)], false);
    m_total->setCurrencyData(LTranslater::getTranstext(429), &m_assets[StockMarketHKTotal]);
    m_total->setCurrencyData(LTranslater::getTranstext(430), &m_assets[StockMarketUSTotal]);
    m_total->setCurrencyData(LTranslater::getTranstext(431), &m_assets[StockMarketCNTotal]);
    m_total->showCurrency(m_combo->currentText());
}

void AppAssetPanel::slotRtnAssets(AssetsMap assets)
{
    if (m_sessionOpen && !m_sessionOpen()) return;
    m_assets = assets;
    m_haveAssets = true;
    // The map's own market values and profits are the order system's, at its prices; the
    // positions' totals at live prices stay on screen instead of flickering back to those.
    if (m_havePositionTotals) applyPositionTotals();
    refreshData();
}

void AppAssetPanel::slotAssetsUpdated()
{
    // The funds asked again after an order event come without a positions answer when nothing
    // held moved (a buy order's report): what the order reserves shows at once. The positions'
    // profit stays that of their last answer until the next one.
    if (!m_haveAssets) return;
    AssetsMap fresh = OMSTradeChannel::getInstance()->getAssets();
    if (fresh.isEmpty()) return;
    for (StockMarket key : {StockMarketHKTotal, StockMarketUSTotal, StockMarketCNTotal})
        fresh[key].positionProfit = m_assets.value(key).positionProfit;
    slotRtnAssets(fresh);
}

void AppAssetPanel::slotPosAssets(double hk, double us, double cn, double conversion, double todaypp, double posip,
                                  double hkt, double ust, double cnt)
{
    // The positions' totals come with every price tick, all day: a few lines a minute are kept.
    QV_LOG_INFO_FEW(kLog, 2,
                "slotPosAssets hk = %f, us = %f, cn = %f, conversion = %f, todaypp = %f, posip = %f, hkt = %f, ust = "
                "%f, cnt = %f",
                hk, us, cn, conversion, todaypp, posip, hkt, ust, cnt);
    m_positionTotals = {hk, us, cn, conversion, todaypp, posip, hkt, ust, cnt};
    m_havePositionTotals = true;
    // Before the first assets map there are no rates and no account figures to add to.
    if (!m_haveAssets) return;
    applyPositionTotals();
    refreshData();
}

void AppAssetPanel::applyPositionTotals()
{
    const auto& [hk, us, cn, conversion, todaypp, posip, hkt, ust, cnt] = m_positionTotals;
    const double r1 = m_assets[StockMarketUSD].currencyExchangeRate;
    const double r2 = m_assets[StockMarketCNY].currencyExchangeRate;
    rtnAssetsdata& H = m_assets[StockMarketHKTotal];
    rtnAssetsdata& U = m_assets[StockMarketUSTotal];
    rtnAssetsdata& C = m_assets[StockMarketCNTotal];
    // A rate that is still 0 gives no amount; the panel shows "--" for a value that is not finite.
    const auto per = [](double v, double rate) {
        return QV::Base::Common::Utils::equals(rate, 0.0) ? std::nan("") : v / rate;
    };
    const auto assign = [&](double rtnAssetsdata::*field, double v) {
        H.*field = v;
        U.*field = per(v, r1);
        C.*field = per(v, r2);
    };
    assign(&rtnAssetsdata::holdingValue, hk + us + cn);
    const double tp = todaypp + H.netProfit - H.accountIndicator;
    const double ta = H.accountValue + tp + H.accountIndicator;
    const double bp = std::min(H.grossFund + conversion, H.purchaseFund);
    const double d = H.debt;
    assign(&rtnAssetsdata::totalValue, tp);
    assign(&rtnAssetsdata::totalAssets, ta);
    assign(&rtnAssetsdata::positionProfit, posip);
    assign(&rtnAssetsdata::marginPower, bp);
    if (QV::Base::Common::Utils::equals(conversion, 0.0)) {
        const double ratio = QV::Base::Common::Utils::equals(d, 0.0) ? 0 : 99999;
        H.riskRatio = U.riskRatio = C.riskRatio = ratio;
    } else {
        H.riskRatio = d / conversion;
        U.riskRatio = per(d / conversion, r1);
        C.riskRatio = per(d / conversion, r2);
    }
    m_assets[StockMarketHKD].holdingValue = hk;
    m_assets[StockMarketUSD].holdingValue = per(us, r1);
    m_assets[StockMarketCNY].holdingValue = per(cn, r2);
    const double today[] = {hkt, ust, cnt};
    for (int i = 0; i < 3; ++i) {
        rtnAssetsdata& M = m_assets[static_cast<StockMarket>(i)];
        M.netAssets = M.netProfit + today[i] + M.accountValue;
    }
}

bool AppAssetPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The list opens (or closes) when the click is complete: opened on the press, it would get
    // the release through the popup's grab, outside its list, and close at once.
    if (watched == m_edit && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            if (event->type() == QEvent::MouseButtonPress) {
                m_editPressed = m_edit->rect().contains(e->pos());
                return m_editPressed;
            }
            // A release without its press here (the press closed the open list) does nothing.
            const bool clicked = m_editPressed && m_edit->rect().contains(e->pos());
            m_editPressed = false;
            if (clicked) {
                if (m_combo->GetShowHide()) m_combo->hidePopup();
                else m_combo->showPopup();
                return true;
            }
        }
    }
    return TradingBaseWidget::eventFilter(watched, event);
}

void AppAssetPanel::resizeEvent(QResizeEvent* event)
{
    TradingBaseWidget::resizeEvent(event);
    m_caption->setVisible(m_caption->width() + 10 < width() - m_combo->width() - 5);
    if (m_collapseWidth != -1 && m_collapseWidth < width()) setOneColumn(false);
}
