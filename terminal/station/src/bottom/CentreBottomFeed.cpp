#include "bottom/CentreBottomFeed.h"

#include <SarvikBLL/AccountService.h>
#include <SarvikBLL/datacenter/InstrumentFile.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ResponseBottomIndex.h>
#include <SarvikCommon/ResponseJsonTemplate.h>

#include <boost/signals2/connection.hpp>

namespace {

template <typename Signal, typename Slot>
BottomFeed::Subscription subscribe(Signal& signal, Slot slot)
{
    return std::make_shared<boost::signals2::scoped_connection>(signal.connect(std::move(slot)));
}

} // namespace

void CentreBottomFeed::indexList(IndexAnswer& out)
{
    StockDataCenter::getInstance()->getIndexList(QStringLiteral("ALL"), out);
}

bool CentreBottomFeed::instrument(const Market::Quote::InstrumentKey& key, Instrument& out)
{
    const auto stock = StockDataCenter::getInstance()->getStock(key);
    if (!stock) return false;
    const Market::QuoteDef::QuoteInstrumentInfo info = stock->getInstrumentInfo();
    out.name = QString::fromStdString(info.name());
    // The record's English name, as the English interface shows it everywhere else; the short
    // name is only the letters typed to find a stock ("SZZS"), no name to read.
    Market::QuoteDef::QuoteInstrumentInfo english = info;
    InstrumentFile::useEnglishName(english);
    out.nameEn = QString::fromStdString(english.name());
    if (out.nameEn.isEmpty()) out.nameEn = out.name;
    out.decimals = info.precision();
    out.preClose = info.preClose();
    return true;
}

void CentreBottomFeed::setBottomIndex(const std::vector<Market::Quote::InstrumentKey>& keys)
{
    StockDataCenter::getInstance()->setBottomIndex(keys);
}

bool CentreBottomFeed::isConnection()
{
    return StockDataCenter::getInstance()->isConnection();
}

void CentreBottomFeed::reConnection()
{
    StockDataCenter::getInstance()->reConnection();
}

void CentreBottomFeed::exchangeStates(QHash<int, QString>& states)
{
    AccountService::getExchangeState(states);
}

void CentreBottomFeed::serverTime(qint64& ms)
{
    AccountService::GetServerDateTime(ms);
}

BottomFeed::Subscription CentreBottomFeed::onLoginState(std::function<void(int, int, QString)> slot)
{
    return subscribe(StockDataCenter::getInstance()->sigLoadMessage, std::move(slot));
}

BottomFeed::Subscription CentreBottomFeed::onMarketRefresh(std::function<void(int)> slot)
{
    return subscribe(StockDataCenter::getInstance()->sigMarketDataRefresh, std::move(slot));
}

BottomFeed::Subscription CentreBottomFeed::onRightsChanged(std::function<void(int)> slot)
{
    return subscribe(StockDataCenter::getInstance()->sigPowerChange, std::move(slot));
}
