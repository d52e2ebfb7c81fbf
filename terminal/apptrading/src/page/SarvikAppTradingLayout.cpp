// The trading page's layout: the defaults, the per-user position file (load and save), the
// restore-layout command, screen-scale changes and the minimum width the page asks for.

#include <SarvikAppTrading/SarvikAppTrading.h>

#include "AppAssetPanel.h"
#include "AppStockPanel.h"
#include "AppTablePanel.h"
#include "MoreTradePanel.h"
#include "StockLoanWidget.h"
#include "TradingPanel.h"

#include <SarvikSelfStock/SelfStockList.h>

#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>

#include <SarvikChartLib/MoveShrMag.h>

#include <SharedGlobals/ScreensDpi.h>

#include "PageLog.h"

#include <QFont>
#include <QFontMetrics>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QThread>

#include <cmath>

namespace {

// Beyond any screen: a stored number past it was not written by a layout save.
constexpr int kMaxCoordinate = 16384;

const char* const kTierNames[] = {"TradingPanel", "TradingSelfStockPanel", "AppStockPanel", "AppTablePanel",
                                  "QScrollArea"};

// A stored position: a point within reach of a screen, or nothing.
bool storedPoint(const QSettings& settings, const QString& key, QPoint* out)
{
    const QVariant v = settings.value(key);
    if (v.userType() != QMetaType::QPoint) return false;
    const QPoint p = v.toPoint();
    if (std::abs(p.x()) > kMaxCoordinate || std::abs(p.y()) > kMaxCoordinate) return false;
    *out = p;
    return true;
}

// A stored size that fits the content area, or nothing.
bool storedSize(const QSettings& settings, const QString& key, const QSize& room, QSize* out)
{
    const QVariant v = settings.value(key);
    if (v.userType() != QMetaType::QSize) return false;
    const QSize s = v.toSize();
    if (s.width() < 1 || s.height() < 1 || s.width() > room.width() || s.height() > room.height()) return false;
    *out = s;
    return true;
}

bool storedRect(const QSettings& settings, const QString& pos, const QString& size, const QSize& room, QRect* out)
{
    QPoint p;
    QSize s;
    if (!storedPoint(settings, pos, &p) || !storedSize(settings, size, room, &s)) return false;
    *out = QRect(p, s);
    return true;
}

} // namespace

QRect SarvikAppTrading::readScreenRect() const
{
    QRect r = m_services.screenRect ? m_services.screenRect(this) : QRect();
    if (r.width() < 200 || r.height() < 200) r = QRect(0, 0, qMax(r.width(), 1366), qMax(r.height(), 728));
    return r;
}

QStringList SarvikAppTrading::parseTier(const QString& tier)
{
    QStringList names;
    for (const QString& part : tier.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        bool known = false;
        for (const char* name : kTierNames) known = known || part == QLatin1String(name);
        if (known && !names.contains(part)) names << part;
    }
    return names;
}

QString SarvikAppTrading::tierText() const
{
    QString tier;
    for (QWidget* w : m_raiseOrder) tier += panelName(w) + QLatin1Char('/');
    return tier;
}

void SarvikAppTrading::setSizePos(const QSize& size, const QPoint& pos, QWidget* w)
{
    w->setGeometry(pos.x(), pos.y(), size.width(), size.height());
}

void SarvikAppTrading::rsetSizePos(double f, const QSize& size, const QPoint& pos, QWidget* w)
{
    w->setGeometry(int(pos.x() * f), int(pos.y() * f), int(size.width() * f), int(size.height() * f));
}

int SarvikAppTrading::besideTicket(QRect* place, int savedTicketWidth) const
{
    // The ticket's width is its own (its captions' language and font): a panel saved beside a
    // narrower ticket would now lie under its right edge. Such a panel moves out from under it,
    // keeping its right edge; a panel the user laid over the ticket stays where he left it.
    const QRect ticket = m_tradingPanel->geometry();
    const int savedRight = ticket.left() + savedTicketWidth + m_margin;
    const int right = ticket.right() + 1 + m_margin;
    if (savedTicketWidth <= 0 || place->left() < savedRight || place->left() >= right ||
        place->top() > ticket.bottom() || place->bottom() < ticket.top() || place->right() < right)
        return 0;
    const int shift = right - place->left();
    place->setLeft(right);
    return shift;
}

void SarvikAppTrading::loadPosize()
{
    QSettings user(SettingSingleton::getInstance()->getCurrentUserIni(), QSettings::IniFormat);
    if (user.contains(QStringLiteral("Setting/sleeptime"))) {
        bool ok = false;
        const int minutes = user.value(QStringLiteral("Setting/sleeptime")).toInt(&ok);
        if (ok) SystemSingleton::getInstance()->setTradingLockTime(minutes);
    }
    const QString code = user.value(QStringLiteral("Stock/Code")).toString();
    bool exchangeOk = false;
    int exchange = user.value(QStringLiteral("Stock/Exchang"), 0).toInt(&exchangeOk);
    if (!exchangeOk) exchange = 0;
    StockSearch stock;
    if (exchange != 0 && !code.isEmpty()) stock = StockSearchCache::getInstance()->quickGet(code, exchange);
    if (stock.kind == StockSearch::KindNone) stock = StockSearchCache::getInstance()->quickGet(QStringLiteral("000001"), 5);
    if (stock.kind != StockSearch::KindNone) {
        stock.target = 1;
        m_tradingPanel->receiveStock(stock, getActivate());
    }

    m_contentHeight = countHeight(m_screenRect.height());
    m_contentWidth = countWidth(m_screenRect.width());
    const QSize room(m_contentWidth, m_contentHeight);
    const double rate = ScreensDpi::getInstance().getRealRate();

    QSettings file(SettingSingleton::getInstance()->getPositionIni(), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("SarvikPS"));
    QRect r;
    if (storedRect(file, QStringLiteral("self/pos"), QStringLiteral("self/size"), room, &r))
        setSizePos(r.size(), r.topLeft(), m_selfList);
    else
        m_selfList->setGeometry(0, 0, int(m_selfwidth * rate), m_contentHeight);
    const int x0 = m_selfList->width() + m_margin;

    QPoint p;
    if (storedPoint(file, QStringLiteral("trade/pos"), &p)) m_tradingPanel->move(p);
    else m_tradingPanel->move(x0, 0);
    // The ticket's width at the save, to tell a panel laid beside it from one laid over it.
    QSize savedTicket;
    if (!storedSize(file, QStringLiteral("trade/size"), room, &savedTicket)) savedTicket = QSize();
    m_topHeight = m_tradingPanel->height();

    if (storedRect(file, QStringLiteral("area/pos"), QStringLiteral("area/size"), room, &r))
        setSizePos(r.size(), r.topLeft(), m_assetArea);
    else
        m_assetArea->setGeometry(int(m_contentWidth - m_assetwidth * rate), 0, int(m_assetwidth * rate), m_topHeight);

    if (storedRect(file, QStringLiteral("table/pos"), QStringLiteral("table/size"), room, &r))
        setSizePos(r.size(), r.topLeft(), m_tablePanel);
    else
        m_tablePanel->setGeometry(x0, m_margin + m_topHeight, m_contentWidth - m_margin - m_selfList->width(),
                                  m_contentHeight - m_topHeight - m_margin);
    file.endGroup();

    const int x1 = x0 + m_tradingPanel->width() + m_margin;
    CountMiniWidth();

    file.beginGroup(QStringLiteral("Stock"));
    QSize inner;
    // A chart narrower than the panel's least width is the size of a panel never laid out (a
    // page left before it was shown): it would squeeze the chart into its first hundred pixels.
    if (storedRect(file, QStringLiteral("stock/pos"), QStringLiteral("stock/size"), room, &r)
        && storedSize(file, QStringLiteral("tick/size"), r.size(), &inner)
        && inner.width() >= m_stockPanel->minimumWidth()) {
        // The chart gives up what the panel gives up to the ticket; the deals beside it keep theirs.
        inner.setWidth(qMax(0, inner.width() - besideTicket(&r, savedTicket.width())));
        m_stockPanel->setSizePos(r.topLeft(), r.size(), inner);
    } else {
        m_stockPanel->setGeometry(x1, 0, m_contentWidth - x1 - m_margin - m_assetArea->width(), m_topHeight);
    }
    file.endGroup();

    m_raiseOrder.clear();
    for (const QString& name : parseTier(file.value(QStringLiteral("Tier/tier")).toString()))
        m_raiseOrder << panelOfName(name);
    if (m_raiseOrder.size() != 5)
        m_raiseOrder = {m_tradingPanel, m_selfList, m_stockPanel, m_assetArea, m_tablePanel};
    for (int i = m_raiseOrder.size() - 1; i >= 0; --i) m_raiseOrder.at(i)->raise();
    for (QWidget* w : m_raiseOrder) setWidgetTop(w, w == m_raiseOrder.first());

    QVector<TradePanelState> windows;
    const int count = file.beginReadArray(QStringLiteral("tradePanel"));
    for (int i = 0; i < count && i < 64; ++i) {
        file.setArrayIndex(i);
        bool ok = false;
        TradePanelState w;
        w.number = file.value(QStringLiteral("index")).toInt(&ok);
        if (!ok || w.number < 2 || w.number > 26) continue;
        bool repeated = false;
        for (const TradePanelState& other : windows) repeated = repeated || other.number == w.number;
        if (repeated) continue;
        QPoint at;
        if (storedPoint(file, QStringLiteral("posize"), &at)) w.pos = at;
        w.form = file.value(QStringLiteral("form")).toString() == QLatin1String("SIMPLE") ? QStringLiteral("SIMPLE")
                                                                                           : QString();
        w.top = file.value(QStringLiteral("top")).toBool();
        w.code = file.value(QStringLiteral("stock")).toString();
        w.exchange = file.value(QStringLiteral("ex")).toInt();
        w.kind = file.value(QStringLiteral("type")).toInt();
        windows << w;
    }
    file.endArray();
    if (!windows.isEmpty()) m_tradingPanel->restoreWindows(windows);
}

void SarvikAppTrading::savePsize()
{
    QVector<TradePanelState> windows;
    for (int n = 2; n <= 26 && n < TradeWidget::s_tradeWidgets.size(); ++n) {
        auto* window = qobject_cast<MoreTradePanel*>(TradeWidget::s_tradeWidgets.at(n));
        if (!window) continue;
        window->saveQuantity();
        TradePanelState w;
        w.pos = window->pos();
        w.form = window->formText();
        // "top" is a window without parent that stays on top: a pinned one.
        w.top = !window->isUnpinned();
        w.kind = window->kindIndex();
        w.number = n;
        w.code = window->stock().code;
        w.exchange = window->stock().exchange;
        windows << w;
    }

    const QString path = SettingSingleton::getInstance()->getPositionIni();
    if (!path.isEmpty()) {
        QSettings file(path, QSettings::IniFormat);
        file.remove(QStringLiteral("tradePanel"));
        file.beginWriteArray(QStringLiteral("tradePanel"), windows.size());
        for (int i = 0; i < windows.size(); ++i) {
            const TradePanelState& w = windows.at(i);
            file.setArrayIndex(i);
            file.setValue(QStringLiteral("index"), w.number);
            file.setValue(QStringLiteral("posize"), w.pos);
            file.setValue(QStringLiteral("form"), w.form);
            file.setValue(QStringLiteral("top"), w.top);
            file.setValue(QStringLiteral("stock"), w.code);
            file.setValue(QStringLiteral("ex"), w.exchange);
            file.setValue(QStringLiteral("type"), w.kind);
        }
        file.endArray();
        file.setValue(QStringLiteral("Sarvikmain/main"), window()->saveGeometry());
        file.beginGroup(QStringLiteral("SarvikPS"));
        file.setValue(QStringLiteral("trade/pos"), m_tradingPanel->pos());
        file.setValue(QStringLiteral("trade/size"), m_tradingPanel->size());
        file.setValue(QStringLiteral("self/pos"), m_selfList->pos());
        file.setValue(QStringLiteral("self/size"), m_selfList->size());
        file.setValue(QStringLiteral("table/pos"), m_tablePanel->pos());
        file.setValue(QStringLiteral("table/size"), m_tablePanel->size());
        file.setValue(QStringLiteral("area/pos"), m_assetArea->pos());
        file.setValue(QStringLiteral("area/size"), m_assetArea->size());
        file.endGroup();
        file.beginGroup(QStringLiteral("Stock"));
        file.setValue(QStringLiteral("stock/pos"), m_stockPanel->pos());
        file.setValue(QStringLiteral("stock/size"), m_stockPanel->size());
        file.setValue(QStringLiteral("tick/size"), m_stockPanel->panelSize());
        file.endGroup();
        file.setValue(QStringLiteral("Tier/tier"), tierText());
        file.sync();
    }
    closeChannel();
}

void SarvikAppTrading::applyFrame()
{
    // On a low screen a panel held at its least height (the table no lower than the ticket)
    // reaches below the content sized from the screen; the content grows to hold it, or the
    // scroll bars would stop short of its lower part. (Widths stay: the quote panel is wider
    // than laid out until its first resize, and the asset area covers it.)
    for (QWidget* panel : {static_cast<QWidget*>(m_selfList), static_cast<QWidget*>(m_tablePanel)})
        m_contentHeight = qMax(m_contentHeight, panel->geometry().bottom() + 1);
    MoveShrMag::setFrameRect(QRect(0, 0, m_contentWidth, m_contentHeight));
    m_content->setFixedSize(m_contentWidth, m_contentHeight);
    // The page keeps room beside the content for a scroll bar (the content is sized from the
    // screen less that room): the view may take it, so that a low screen's vertical bar does
    // not narrow the view below the content and bring a horizontal bar for a few pixels.
    m_mainScroll->setMaximumSize(m_contentWidth + m_mainScroll->verticalScrollBar()->sizeHint().width(),
                                 m_contentHeight + m_mainScroll->horizontalScrollBar()->sizeHint().height());
}

void SarvikAppTrading::reStore()
{
    pageFatal(__func__, __LINE__, "SarvikAppTrading::reStore");
    m_contentHeight = countHeight(m_screenRect.height());
    m_contentWidth = countWidth(m_screenRect.width());
    m_screenRect = readScreenRect();
    const double rate = ScreensDpi::getInstance().getRealRate();
    m_selfList->setGeometry(0, 0, int(m_selfwidth * rate), m_contentHeight);
    const int x0 = m_selfList->width() + m_margin;
    m_tradingPanel->resetFont();
    m_topHeight = m_tradingPanel->height();
    m_tradingPanel->move(x0, 0);
    m_assetArea->setGeometry(int(m_contentWidth - m_assetwidth * rate), 0, int(m_assetwidth * rate), m_topHeight);
    m_tablePanel->setGeometry(x0, m_margin + m_topHeight, m_contentWidth - m_margin - m_selfList->width(),
                              m_contentHeight - m_margin - m_topHeight);
    const int ticket = m_tradingPanel->width();
    m_stockPanel->setGeometry(x0 + ticket + m_margin, 0,
                              m_contentWidth - m_margin - x0 - ticket - m_margin - m_assetArea->width(), m_topHeight);
    applyFrame();
}

void SarvikAppTrading::resetSize()
{
    m_screenRect = readScreenRect();
    if (m_screenRect.width() < 1500) {
        m_assetwidth = 250;
        m_selfwidth = 230;
    } else {
        m_assetwidth = 300;
        m_selfwidth = 280;
    }
    // The pages scale what they keep by new over old.
    const double f = ScreensDpi::getInstance().getScaleRatio();
    m_contentWidth = countWidth(m_screenRect.width());
    m_contentHeight = countHeight(m_screenRect.height());

    const QPoint ticketAt = m_tradingPanel->pos();
    m_tradingPanel->reloadDpi();
    m_topHeight = m_tradingPanel->height();
    m_tradingPanel->move(int(ticketAt.x() * f), int(ticketAt.y() * f));

    m_assetPanel->resize(int(m_assetPanel->width() * f), int(m_assetPanel->height() * f));
    for (QWidget* w : {static_cast<QWidget*>(m_selfList), static_cast<QWidget*>(m_stockPanel),
                       static_cast<QWidget*>(m_tablePanel), static_cast<QWidget*>(m_assetArea)})
        rsetSizePos(f, w->size(), w->pos(), w);

    m_selfList->ReSetSize();
    m_assetPanel->reSetSize();
    m_tablePanel->reSetSize();
    m_stockPanel->reSetSize();
    if (m_stockLoan) m_stockLoan->reSetSize();

    m_contentWidth = qMax(m_contentWidth, m_assetArea->width() + m_selfList->width() + m_tradingPanel->width()
                                              + m_stockPanel->width() + 3 * m_margin);
    m_contentHeight = qMax(m_contentHeight, m_tablePanel->height() + m_topHeight + m_margin);
    setMaxMinsize();
    applyFrame();
}

void SarvikAppTrading::CountMiniWidth()
{
    QFont font;
    font.setPixelSize(11);
    const int w = QFontMetrics(font).horizontalAdvance(QStringLiteral("77:77"));
    for (int i = 200; i < 500; ++i) {
        if ((i - 120) / 359.0 * 30 >= w) {
            m_miniWidth = i;
            break;
        }
    }
    m_miniWidth = int(m_miniWidth - ScreensDpi::getInstance().getRealRate() * 100);
    SendMiniWidth(m_tradingPanel->width() + 2 * m_margin + m_miniWidth);
    const bool narrow = m_contentWidth - 3 * m_margin - m_selfList->width() - m_tradingPanel->width()
                            - m_assetArea->width()
                        >= m_miniWidth + 170;
    m_stockPanel->setMiniWidth(QSize(m_miniWidth, m_topHeight), narrow);
}

void SarvikAppTrading::SendMiniWidth(int n)
{
    ScreensDpi::getInstance().setMinwidth(n);
    SendSimpleMessage(QVariant::fromValue(RwhfInfoData(2)));
}

void SarvikAppTrading::setMaxMinsize()
{
    const double rate = ScreensDpi::getInstance().getNewRate();
    m_selfList->setMinimumSize(int(rate * m_selfwidth) / 2 + 50, m_topHeight);
    m_assetArea->setMinimumSize(int(rate * m_assetwidth) / 2 + 50, m_topHeight);
    m_tablePanel->setMinimumSize(2 * m_tradingPanel->width(), m_topHeight);
    m_stockPanel->setMinimumHeight(m_topHeight);
}
