#include "SettlementCounts.h"

#include <SarvikBLL/Utility.h>
#include <SarvikBLL/quotedata/QuoteDataTypes.h>
#include <SharedGlobals/LTranslater.h>

#include <QColor>
#include <QVector>

#include <cstdint>

void appendSettlementCounts(const Market::QuoteDef::QuoteInstrumentInfo& info,
                            const std::vector<Market::QuoteDef::TimeLine>& points, int decimals,
                            QList<MapTargetData>& out)
{
    constexpr std::int32_t kSettlementFlag = 0x10000;
    if (!(info.instrumentType() & kSettlementFlag)) return;
    MapTargetData aux;
    aux.setDispplayName(LTranslater::getTranstext(139));
    aux.setTargetDataName(LTranslater::getTranstext(139));
    aux.setFomart(decimals);
    aux.setType(TargetDataPath);
    aux.setColor(QColor(Qt::white));
    aux.isMain = true;
    QVector<TargetPoint> counts;
    counts.reserve(int(points.size()));
    for (const auto& p : points) counts.append(TargetPoint{Utility::IntToQDateTime(p.date, p.time), TargetData{double(p.auxCount), 1}});
    aux.setListData(TargetSeries::fromPoints(std::move(counts)));
    out.append(aux);
}
