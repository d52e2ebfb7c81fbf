#include <SarvikBLL/KLineSendData.h>

bool KLineSendData::operator==(const KLineSendData& other) const
{
    return code == other.code && type == other.type && stockRight == other.stockRight && exchange == other.exchange;
}

QString KLineSendData::webTypeOf(int type)
{
    static const char* const texts[] = {"mk", "dk", "wk", "1k", "5k", "15k", "30k", "60k"};
    if (type < 0 || type >= int(sizeof texts / sizeof texts[0])) return QString();
    return QString::fromLatin1(texts[type]);
}

QString KLineSendData::timeFormatOf(int type)
{
    return type > KLineWeek ? QStringLiteral("yyyy/MM/dd HH:mm") : QStringLiteral("yyyy/MM/dd");
}
