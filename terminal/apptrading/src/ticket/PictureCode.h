#pragma once

#include <QImage>

class QString;

// The picture code of the web service's trade login: Base64 text of an image in any format Qt
// reads. Null when the text, the decoded bytes (at most maxBytes) or the picture's sides (at
// most maxSide, read from its header before any pixel is decoded, and the decoded picture's) are
// out of bounds. Any thread.
QImage decodePictureCode(const QString& base64, int maxBytes, int maxSide);
