#pragma once

// Texts of the order system's fixed records: "local 8-bit" (GBK) on the wire, UTF-8 inside the
// terminal. Every record field goes through these, so one codec serves every record. A field
// filled to its last byte has no terminating zero; reads stop at the field's end.

#include <QByteArray>
#include <QString>

#include <cstring>
#include <string>

namespace OmsText {

QString decode(const char* data, size_t capacity);
// GBK bytes of `text`, cut to at most `maxBytes` without splitting a character.
QByteArray encode(const QString& text, size_t maxBytes);
// UTF-8 cut to at most `maxBytes` without splitting a character.
QByteArray utf8Cut(const QString& text, size_t maxBytes);

template <size_t N>
QString read(const char (&field)[N])
{
    return decode(field, N);
}

// Zero-fills the field and copies the text in, leaving room for the terminator.
template <size_t N>
void write(char (&field)[N], const QString& text)
{
    const QByteArray bytes = encode(text, N - 1);
    std::memset(field, 0, N);
    std::memcpy(field, bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Raw bytes (already in the wire's encoding), cut to the field.
template <size_t N>
void copy(char (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    if (text) std::memcpy(field, text, strnlen(text, N - 1));
}

template <size_t N>
std::string bytes(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

} // namespace OmsText
