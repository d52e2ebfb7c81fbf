#include "DishRelateWidget.h"

#include "DishCodes.h"
#include "MiniStockTimerWidget.h"
#include "paintReWidget.h"

#include <SarvikBLL/DishDispData.h>
#include <SarvikBLL/DishreInfo.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikBLL/datacenter/StockInformation.h>

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QVBoxLayout>

DishRelateWidget::DishRelateWidget(bool withOwnChart, QWidget* parent, IQuoteDataCenter* quotes,
                                   StockDataCenter* centre)
    : QWidget(parent)
{
    power = [](int exchange, bool option) { return SystemSingleton::getInstance()->getStockPower(exchange, option); };
    nameOf = [](const QString& code, int exchange) {
        StockDataCenter* centre = StockDataCenter::getInstance();
        boost::shared_ptr<StockInformation> s = centre ? centre->getStock(code, exchange) : nullptr;
        return s ? QString::fromStdString(s->getName()) : QString();
    };
    find = [](const QString& code, int exchange) { return StockSearchCache::getInstance()->quickGet(code, exchange); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    rows = new paintReWidget;
    rows->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(rows);
    auto makeChart = [&](int title, const char* name) {
        auto* chart = new MiniStockTimerWidget(this, LTranslater::getTranstext(title), quotes, centre);
        chart->setObjectName(QString::fromLatin1(name));
        chart->initObjectNames();
        chart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        chart->setFixedHeight(250);
        chart->setThree();
        column->addWidget(chart);
        return chart;
    };
    if (quotes) {
        if (withOwnChart) ownChart = makeChart(885, "m_mmini");
        relatedChart = makeChart(886, "m_zmini");
        relatedChart->hide();
    }
    connect(rows, &paintReWidget::sigClickstock, this, &DishRelateWidget::openRelated, Qt::DirectConnection);
}

void DishRelateWidget::setData(const StockSearch& s, const Market::QuoteDef::QuoteInstrumentInfo* record,
                               const StockRelateInfo& r)
{
    stock = s;
    info = record ? *record : Market::QuoteDef::QuoteInstrumentInfo();
    relate = r;
    rows->resetClickRect();
    refresh();
}

void DishRelateWidget::refresh()
{
    if (stock.instrumentType == DishCodes::kIndex) {
        hide();
        return;
    }
    const bool hasPower = power(stock.exchange, stock.code.contains(QLatin1Char('@')));
    int base = 0;
    if (!hasPower) {
        if (ownChart) ownChart->hide();
        if (relatedChart) relatedChart->hide();
    } else if (ownChart) {
        ownChart->show();
        base = ownChart->height();
    }
    rows->setRelate(relate, info.data()[406] == 1);
    int h = base;
    const int type = relate.relateType;
    if (type == 0) {
        if (relatedChart) relatedChart->hide();
        h = rows->heightForNone(stock.exchange) + base;
    } else if (type >= 1 && type <= 4 && relate.relateCode.isEmpty()) {
        if (relatedChart) relatedChart->hide();
        rows->setFixedHeight(0);
    } else if (type == 1) {
        if (relatedChart) relatedChart->hide();
        h = rows->heightForPair(stock.exchange) + base;
        rows->computePremium(true);
    } else if (type >= 2 && type <= 4) {
        if (hasPower && relatedChart) {
            relatedChart->show();
            h += relatedChart->height();
        }
        const QString relatedName = nameOf(relate.relateCode, relate.relateExchange);
        h += rows->heightForRelated(relatedName);
        if (relatedChart) relatedChart->setTitleText(relatedName);
        rows->computePremium(false);
    }
    if (ownChart && !ownChart->isHidden()) ownChart->setStock(stock);
    if (relatedChart && !relatedChart->isHidden()) {
        const StockSearch related = find(relate.relateCode, relate.relateExchange);
        if (related.kind != StockSearch::KindNone) relatedChart->setStock(related);
    }
    if (h > 0) {
        if (isHidden()) show();
        setFixedHeight(h);
    } else {
        hide();
    }
}

void DishRelateWidget::settleHeight(int old)
{
    int total = rows->height();
    if (ownChart && !ownChart->isHidden()) total += ownChart->height();
    if (relatedChart && !relatedChart->isHidden()) total += relatedChart->height();
    if (total > 0) {
        setFixedHeight(total);
        if (isHidden()) {
            show();
            emit sigHeightChange();
            return;
        }
    } else {
        hide();
    }
    if (total != old) emit sigHeightChange();
}

void DishRelateWidget::showExtendedQuote(const QString& label, const DishDispData& data)
{
    const int old = isHidden() ? 0 : height();
    if (rows->extendedLabel().isEmpty()) rows->setFixedHeight(rows->height() + rows->lineHeight() + 2 * paintReWidget::margin());
    rows->setExtendedLabel(label, data);
    settleHeight(old);
}

void DishRelateWidget::clearExtendedQuote()
{
    const int old = isHidden() ? 0 : height();
    if (!rows->extendedLabel().isEmpty()) {
        rows->setExtendedLabel(QString(), DishDispData());
        rows->setFixedHeight(rows->hasMarginRow() ? rows->lineHeight() + 2 * paintReWidget::margin() : 0);
    }
    settleHeight(old);
}

void DishRelateWidget::updateOwnPrice(const QString& lastPriceText)
{
    rows->updateOwnPrice(lastPriceText);
}

void DishRelateWidget::slotDishre(const DishreInfo& line)
{
    rows->setRelatedLine(line.priceText, line.changeText, line.changeRateText, line.color);
}

void DishRelateWidget::reLoaddpi()
{
    const int chartHeight = int(ScreensDpi::getInstance().getRealRate() * 250);
    for (MiniStockTimerWidget* chart : {ownChart, relatedChart})
        if (chart) chart->setFixedHeight(chartHeight);
    rows->reLoadFont();
    if (!isHidden()) {
        const double r = ScreensDpi::getInstance().getNewRate();
        rows->setFixedHeight(int(rows->height() * r));
        setFixedHeight(int(height() * r));
        emit sigHeightChange();
    }
}

void DishRelateWidget::openRelated()
{
    const StockSearch found = find(relate.relateCode, relate.relateExchange);
    if (found.kind != StockSearch::KindNone) emit sigClickstock(found);
}
