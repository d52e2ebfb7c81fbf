#pragma once

#include <SarvikBLL/SystemSingleton.h>

#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCore/QMD5Helper.h>

#include <QDateTime>
#include <QString>
#include <QV/Base/Common/WallClock.h>

// Helpers the service classes share.
namespace WebServiceCommon {

inline SystemSingleton& sys()
{
    return *SystemSingleton::getInstance();
}

// The local clock as whole seconds since 1970.
inline qint64 now()
{
    return QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs()).toSecsSinceEpoch();
}

// Upper-case hexadecimal MD5 of the text's UTF-8 bytes.
inline QString md5(const QString& text)
{
    QString digest;
    QMD5Helper::MD5Encode(text, digest);
    return digest;
}

template <typename Data>
using Answer = ResponseJsonTemplate<ReceiveNomalHeader, Data>;

} // namespace WebServiceCommon
