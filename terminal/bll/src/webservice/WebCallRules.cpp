#include <SarvikBLL/WebCall.h>

#include <QJsonValue>

namespace {

// Request fields that hold a password, a value derived from one, or a verification code.
bool holdsSecret(const QJsonObject& object, int depth)
{
    static const char* const kKeys[] = {"auth_code",    "user_password", "password",         "old_password",
                                        "new_password", "trans_pwd",     "phone_verify_code", "verify_code"};
    for (const char* key : kKeys) {
        const QJsonValue v = object.value(QLatin1String(key));
        if (v.isString() && !v.toString().isEmpty())
            return true;
    }
    if (depth > 3)
        return false;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.value().isObject() && holdsSecret(it.value().toObject(), depth + 1))
            return true;
    return false;
}

} // namespace

bool WebCallRules::carriesCredential(const QJsonObject& request)
{
    return holdsSecret(request, 0);
}

bool WebCallRules::isPlainHttp(const QString& host)
{
    return host.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
}

void WebCallRules::reportRefused(const QString& host, const QString& path)
{
    if (QV::Base::Common::Log::isErrorEnabled(""))
        QV::Base::Common::Log::error("", "WebCall", __func__, __LINE__,
                                    QV::Base::Common::Log::format("refused to send credentials over plain HTTP: %s%s",
                                                                  host.toUtf8().constData(), path.toUtf8().constData()));
}
