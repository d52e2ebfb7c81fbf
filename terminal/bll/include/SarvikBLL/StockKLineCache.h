#pragma once

#include <SarvikBLL/Export.h>
#include <SarvikBLL/TargetArgCache.h>

#include <SarvikCommon/ReceiveKLineData.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCommon/SendKLineData.h>

#include <KLineViewKit/ChartData.h>

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <map>

// Web K-lines kept per period, instrument and bar time, turned into chart bars and series.
// No lock: callers serialise. The series it builds ("ma(10,20,60)", "macd(12,26,9)",
// "MAVOL(10,15,20)") are placeholders that carry the bars' own prices, not averages: the
// computed indicators live in TargetCompute.
class SARVIKBLL_API StockKLineCache {
public:
    using Bars = std::map<QDateTime, ReceiveKLineData>;
    using Lines = std::map<QString, Bars>;

    void add(const SendKLineData& request, const ResponseListDataTemplate<ReceiveKLineData>& response);
    void getTime(const SendKLineData& request, QList<QDateTime>& times);
    void getCurrentMap(const SendKLineData& request, QDateTime start, int count, QMap<QDateTime, KLineData>& bars);
    void getTarget(const SendKLineData& request, TargetTypeEnum type, QDateTime& start, int count,
                   QList<MapTargetData>& series);

private:
    Lines* linesOf(const QString& ktype);
    const Bars* barsOf(const SendKLineData& request);

    Lines m_dayLines;
    Lines m_weekLines;
    Lines m_monthLines;
    Lines m_min1Lines;
    Lines m_min5Lines;
    Lines m_min15Lines;
    Lines m_min30Lines;
    Lines m_min60Lines;
};
