#include "SettlementCounts.h"

#include <SarvikBLL/Utility.h>
#include <SarvikBLL/quotedata/QuoteDataTypes.h>
#include <SharedGlobals/LTranslater.h>

#include <QColor>
#include <QMap>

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
    QMap<QDateTime, TargetData> counts;
    for (const auto& p : points) {
        TargetData v;
        v.value = double(p.auxCount);
        v.colorType = 1;
        counts.insert(Utility::IntToQDateTime(p.date, p.time), v);
    }
    aux.setListData(counts);
    out.append(aux);
}
