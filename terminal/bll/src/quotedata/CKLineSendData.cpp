#include <SarvikBLL/CKLineSendData.h>

#include <SarvikBLL/KLineSendData.h>

#include <cstring>

namespace {
const QString kFlatTimeFormat = QStringLiteral("yyyy/MM/dd HH:mm");

// Copies at most size − 1 bytes and always ends the field with a zero byte.
void copyFlatText(char* field, std::size_t size, const QByteArray& text)
{
    const std::size_t n = std::min<std::size_t>(std::size_t(text.size()), size - 1);
    std::memset(field, 0, size);
    std::memcpy(field, text.constData(), n);
}

QString readFlatText(const char* field, std::size_t size)
{
    return QString::fromUtf8(field, int(strnlen(field, size)));
}
} // namespace

CKLineSendData CKLineSendData::fromRequest(const KLineSendData& request, bool stockChanged)
{
    CKLineSendData flat;
    copyFlatText(flat.code, sizeof flat.code, request.code.toUtf8());
    copyFlatText(flat.webType, sizeof flat.webType, request.webType.toUtf8());
    copyFlatText(flat.startTime, sizeof flat.startTime, request.startTime.toString(kFlatTimeFormat).toUtf8());
    flat.exchange = request.exchange;
    flat.type = request.type;
    flat.stockRight = request.stockRight;
    flat.count = request.count;
    flat.latest = request.latest ? 1 : 0;
    flat.stockChanged = stockChanged ? 1 : 0;
    return flat;
}

KLineSendData CKLineSendData::toRequest() const
{
    KLineSendData request;
    request.code = readFlatText(code, sizeof code);
    request.webType = readFlatText(webType, sizeof webType);
    request.startTime = QDateTime::fromString(readFlatText(startTime, sizeof startTime), kFlatTimeFormat);
    request.exchange = exchange;
    request.type = type;
    request.stockRight = stockRight;
    request.count = count;
    request.latest = latest != 0;
    return request;
}
