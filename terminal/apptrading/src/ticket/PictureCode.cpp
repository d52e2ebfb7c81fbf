#include "PictureCode.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>
#include <QSize>
#include <QString>
#include <QSvgRenderer>
#include <QXmlStreamReader>

namespace {

// An SVG without a size of its own is drawn in its own units, one to one, over the field: its
// user space starts at the field's corner as a browser would place it.
QImage drawUnsized(const QByteArray& bytes, const QSize& size)
{
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid()) return QImage();
    renderer.setViewBox(QRectF(QPointF(0, 0), QSizeF(size)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Its text is black unless it says otherwise; the code edit behind the picture is dark.
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image;
}

// Whether the SVG's root names no size: without width, height and view box Qt's reader takes
// the drawing's bounds, which text alone does not have (0 x 0).
bool namesNoSize(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QXmlStreamAttributes a = xml.attributes();
        return xml.name() == QLatin1String("svg") && !a.hasAttribute(QLatin1String("width")) &&
               !a.hasAttribute(QLatin1String("height")) && !a.hasAttribute(QLatin1String("viewBox"));
    }
    return false;
}

} // namespace

QImage decodePictureCode(const QString& base64, int maxBytes, int maxSide, const QSize& unsizedSize)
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
    const QSize declared = reader.size();
    if (reader.format().startsWith("svg") && (declared.isEmpty() || namesNoSize(bytes)))
        return fits(unsizedSize) && !unsizedSize.isEmpty() ? drawUnsized(bytes, unsizedSize) : QImage();
    if (!fits(declared)) return QImage();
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
