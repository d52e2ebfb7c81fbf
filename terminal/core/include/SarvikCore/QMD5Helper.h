#pragma once

#include <SarvikCore/Export.h>

#include <QString>

class SARVIKCORE_API QMD5Helper {
public:
    QMD5Helper& operator=(const QMD5Helper&);
    QMD5Helper& operator=(QMD5Helper&&);

    // result becomes the upper-case hexadecimal MD5 of the text's UTF-8 bytes. Any thread.
    static void MD5Encode(const QString& text, QString& result);
};
