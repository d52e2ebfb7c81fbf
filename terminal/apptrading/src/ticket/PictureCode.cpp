#include "PictureCode.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QSize>
#include <QString>

QImage decodePictureCode(const QString& base64, int maxBytes, int maxSide)
{
    // Base64 grows by 4/3; anything longer cannot decode within the limit.
    if (base64.size() > (maxBytes / 3 + 1) * 4 + 8) return QImage();
    const QByteArray bytes = QByteArray::fromBase64(base64.toLatin1());
    if (bytes.isEmpty() || bytes.size() > maxBytes) return QImage();
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const auto fits = [maxSide](const QSize& size) {
        return size.isValid() && size.width() <= maxSide && size.height() <= maxSide;
    };
    QImageReader reader(&buffer);
    if (!fits(reader.size())) return QImage();
    // A GIF's frames are drawn on its logical screen, which the reader's size (its first frame's)
    // does not tell: a 1 x 1 frame on a 20,000 x 20,000 screen is decoded at the screen's size.
    if (bytes.startsWith("GIF8") && bytes.size() >= 10) {
        const auto le16 = [&bytes](int at) {
            return int(static_cast<unsigned char>(bytes[at])) | int(static_cast<unsigned char>(bytes[at + 1])) << 8;
        };
        if (!fits(QSize(le16(6), le16(8)))) return QImage();
    }
    const QImage image = QImage::fromData(bytes);
    return fits(image.size()) ? image : QImage();
}
