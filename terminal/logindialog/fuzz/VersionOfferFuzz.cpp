// The version check's answer as it becomes an update offer: the body, the installer's name
// and the digest check.
#include <SarvikLoglinDilog/ServerLineFiles.h>
#include <SarvikLoglinDilog/UpdateWidget.h>

#include <SarvikCommon/ReceiveVersionData.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    ReceiveVersionData offer;
    offer.jsonToObject(doc.object());
    ServerLineFiles::plainFileName(QUrl(offer.download_url).path());
    UpdateWidget::digestMatches(QStringLiteral("/dev/null"), offer.apk_md5);
    return 0;
}
