#pragma once

#include <SarvikBLL/quotedata/IQuoteDataCenter.h>

#include <KLineViewKit/ChartData.h>

#include <QList>

#include <vector>

// Flagged instruments (the security-type word's settlement bit) also show the time-share
// points' second quantity, on a scale of its own; other instruments add nothing.
void appendSettlementCounts(const Market::QuoteDef::QuoteInstrumentInfo& info,
                            const std::vector<Market::QuoteDef::TimeLine>& points, int decimals,
                            QList<MapTargetData>& out);
