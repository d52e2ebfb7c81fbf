#include <SarvikBLL/quotedata/QuoteDataTypes.h>

#include <SarvikBLL/DishDispData.h>
#include <SarvikBLL/DishreInfo.h>
#include <SarvikBLL/ExtQuote.h>
#include <SarvikBLL/KLineSendData.h>
#include <SarvikBLL/ShowData.h>
#include <SarvikBLL/TimerKLineSendData.h>
#include <SarvikBLL/StockRelateInfo.h>

#include <QList>
#include <QPair>
#include <QString>

void registerQuoteDataTypes()
{
    qRegisterMetaType<KLineSendData>("KLineSendData");
    qRegisterMetaType<TimerKLineSendData>("TimerKLineSendData");
    qRegisterMetaType<ExtQuote>("ExtQuote");
    qRegisterMetaType<StockRelateInfo>("StockRelateInfo");
    qRegisterMetaType<DishreInfo>("DishreInfo");
    qRegisterMetaType<DishDispData>("DishDispData");
    qRegisterMetaType<DEAL_TYPE>("DEAL_TYPE");
    qRegisterMetaType<QVector<ShowData>>("QVector<ShowData>");
    qRegisterMetaType<QList<QPair<QString, QString>>>("QList<QPair<QString,QString>>");
}
