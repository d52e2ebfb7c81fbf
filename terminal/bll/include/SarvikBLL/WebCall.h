#pragma once

#include <SarvikBLL/Export.h>

#include <SarvikCommon/RequestJsonTemplate.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCommon/TransportCode.h>
#include <SarvikCore/WebBasisAPI.h>

#include <QV/Base/Common/Log.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

struct WebCallTag;

// Checks of the web calls, out of line.
struct SARVIKBLL_API WebCallRules {
    // True when the request carries a credential (a login hash or signature, a password
    // field, a verification code): such a request may go only to an "https://" host (or one
    // without a scheme, which is taken as https://).
    static bool carriesCredential(const QJsonObject& request);
    static bool isPlainHttp(const QString& host);
    // Logs the refusal of a plain host for a credentialed request.
    static void reportRefused(const QString& host, const QString& path);
};

// The call templates of the web services: a request envelope is written as indented JSON,
// posted (zlib) to host + path, and the answer read into the response envelope through the
// fast reader. The response envelope is reset first, so nothing of an earlier call survives;
// its transportCode is 0 when the exchange took place, -1 when it failed, and an unread
// header keeps response_code -99999. Blocks the calling thread; any thread.
template <>
struct WebBasisAccess<WebCallTag> {
    // The logged call (four info lines with the path; never the content).
    template <typename SendHeader, typename SendData, typename RecvHeader, typename RecvData>
    static void httpsPost(const QString& host, const QString& path, const RequestJsonTemplate<SendHeader, SendData>& request,
                          ResponseJsonTemplate<RecvHeader, RecvData>& response, bool logAnswer = false)
    {
        logInfo("WebBasisAPI::httpsPost Start:%s", path);
        response = ResponseJsonTemplate<RecvHeader, RecvData>();
        QJsonObject json;
        request.objectToJson(json);
        QByteArray body = QJsonDocument(json).toJson(QJsonDocument::Indented);
        logInfo("WebBasisAPI::httpsPost Start_httpsPostData:%s", path);
        QByteArray answer;
        if (WebCallRules::isPlainHttp(host) && WebCallRules::carriesCredential(json)) {
            WebCallRules::reportRefused(host, path);
            transportCode(response) = -1;
        } else {
            WebBasisAPI::httpsPostData(host.toUtf8().toStdString(), path.toUtf8().toStdString(), body, answer,
                                       transportCode(response), logAnswer);
        }
        logInfo("WebBasisAPI::httpsPost End_httpsPostData:%s", path);
        if (transportCode(response) == 0)
            response.readAnswer(answer);
        logInfo("WebBasisAPI::httpsPost Over:%s", path);
    }

    // The unlogged call. A request with a credential is sent as by httpsPost (https:// for a
    // host without scheme; a plain host refused); any other keeps the plain default.
    template <typename SendHeader, typename SendData, typename RecvHeader, typename RecvData>
    static void httpPost(const QString& host, const QString& path, const RequestJsonTemplate<SendHeader, SendData>& request,
                         ResponseJsonTemplate<RecvHeader, RecvData>& response, bool logAnswer = false)
    {
        response = ResponseJsonTemplate<RecvHeader, RecvData>();
        QJsonObject json;
        request.objectToJson(json);
        QByteArray body = QJsonDocument(json).toJson(QJsonDocument::Indented);
        QByteArray answer;
        const std::string h = host.toUtf8().toStdString();
        const std::string p = path.toUtf8().toStdString();
        if (WebCallRules::carriesCredential(json)) {
            if (WebCallRules::isPlainHttp(host)) {
                WebCallRules::reportRefused(host, path);
                transportCode(response) = -1;
            } else {
                WebBasisAPI::httpsPostData(h, p, body, answer, transportCode(response), logAnswer);
            }
        } else {
            WebBasisAPI::httpPostData(h, p, body, answer, transportCode(response), logAnswer);
        }
        if (transportCode(response) == 0)
            response.readAnswer(answer);
    }

    // The call without a request envelope: a plain POST without a body to "name[:port]".
    // transportCode stays 0; a failure shows as the unread header.
    template <typename RecvHeader, typename RecvData>
    static void httpPost(const QString& host, const QString& path, ResponseJsonTemplate<RecvHeader, RecvData>& response)
    {
        response = ResponseJsonTemplate<RecvHeader, RecvData>();
        QByteArray answer;
        WebBasisAPI::httpPostData(host.toUtf8().toStdString(), path.toUtf8().toStdString(), answer);
        response.readAnswer(answer);
    }

private:
    static void logInfo(const char* format, const QString& path)
    {
        if (QV::Base::Common::Log::isInfoEnabled(""))
            QV::Base::Common::Log::info("", "WebCall.h", __PRETTY_FUNCTION__, __LINE__,
                                        QV::Base::Common::Log::format(format, path.toUtf8().constData()));
    }
};

using WebCall = WebBasisAccess<WebCallTag>;
