#include "OmsText.h"

#include <QTextCodec>

namespace OmsText {

namespace {

QTextCodec* gbk()
{
    static QTextCodec* const codec = QTextCodec::codecForName("GBK");
    return codec;
}

} // namespace

QString decode(const char* data, size_t capacity)
{
    const int n = static_cast<int>(strnlen(data, capacity));
    if (QTextCodec* c = gbk()) return c->toUnicode(data, n);
    return QString::fromLocal8Bit(data, n);
}

QByteArray encode(const QString& text, size_t maxBytes)
{
    QTextCodec* c = gbk();
    QByteArray out = c ? c->fromUnicode(text) : text.toLocal8Bit();
    if (static_cast<size_t>(out.size()) <= maxBytes) return out;
    // GBK: a byte of 0x81 or more starts a two-byte character.
    size_t keep = 0;
    while (keep < static_cast<size_t>(out.size())) {
        const size_t step = static_cast<unsigned char>(out[static_cast<int>(keep)]) >= 0x81 ? 2 : 1;
        if (keep + step > maxBytes) break;
        keep += step;
    }
    out.truncate(static_cast<int>(keep));
    return out;
}

QByteArray utf8Cut(const QString& text, size_t maxBytes)
{
    QByteArray out = text.toUtf8();
    if (static_cast<size_t>(out.size()) <= maxBytes) return out;
    size_t keep = maxBytes;
    // Back off continuation bytes so that no character is split.
    while (keep > 0 && (static_cast<unsigned char>(out[static_cast<int>(keep)]) & 0xC0) == 0x80) --keep;
    out.truncate(static_cast<int>(keep));
    return out;
}

} // namespace OmsText
