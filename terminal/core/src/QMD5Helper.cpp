#include <SarvikCore/QMD5Helper.h>

#include <QCryptographicHash>

QMD5Helper& QMD5Helper::operator=(const QMD5Helper&)
{
    return *this;
}

QMD5Helper& QMD5Helper::operator=(QMD5Helper&&)
{
    return *this;
}

void QMD5Helper::MD5Encode(const QString& text, QString& result)
{
    result = QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex()).toUpper();
}
