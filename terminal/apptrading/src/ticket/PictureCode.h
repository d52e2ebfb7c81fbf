#pragma once

#include <QImage>
#include <QSize>

class QString;

// The picture code of the web service's trade login: Base64 text of an image in any format Qt
// reads. Null when the text, the decoded bytes (at most maxBytes) or the picture's sides (at
// most maxSide, read from its header before any pixel is decoded, and the decoded picture's) are
// out of bounds. A vector picture that names no size of its own (an SVG without width, height
// or view box) is drawn at unsizedSize, the size of the field that shows it, on white. Any thread.
QImage decodePictureCode(const QString& base64, int maxBytes, int maxSide, const QSize& unsizedSize = QSize(80, 32));
