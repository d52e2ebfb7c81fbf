#include "app/StartupRules.h"

#include <SharedGlobals/LTranslater.h>

#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

StartupRules::RestartWord StartupRules::restartWord(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (argument.compare(QLatin1String("switchrwhfuser"), Qt::CaseInsensitive) == 0) return RestartWord::SwitchUser;
        if (argument.compare(QLatin1String("language"), Qt::CaseInsensitive) == 0) return RestartWord::Language;
    }
    return RestartWord::None;
}

QString StartupRules::restartArgument(int exitCode)
{
    if (exitCode == 100) return QStringLiteral("switchrwhfuser");
    if (exitCode == 101) return QStringLiteral("language");
    return QString();
}

QVector<int> StartupRules::versionParts(const QString& text)
{
    QString plain = text;
    plain.remove(QStringLiteral("Beta"), Qt::CaseSensitive);
    QVector<int> parts;
    const QStringList pieces = plain.split(QLatin1Char('.'));
    for (const QString& piece : pieces) {
        int value = 0;
        const QString trimmed = piece.trimmed();
        for (const QChar c : trimmed) {
            if (!c.isDigit() || c.unicode() > 127) break;
            // Parts beyond any real version are capped instead of overflowing.
            value = std::min(value * 10 + (c.unicode() - '0'), 99999999);
        }
        parts.append(value);
    }
    return parts;
}

int StartupRules::compareVersions(const QVector<int>& a, const QVector<int>& b)
{
    const int n = std::max(a.size(), b.size());
    for (int i = 0; i < n; ++i) {
        const int x = i < a.size() ? a[i] : 0;
        const int y = i < b.size() ? b[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

QVector<int> StartupRules::internalVersionParts(int internalVersion)
{
    const int v = std::max(internalVersion, 0);
    return {v / 10000, (v / 100) % 100, v % 100};
}

bool StartupRules::versionComparison(const QString& localVersion, int internalVersion, int kind)
{
    const int order = compareVersions(versionParts(localVersion), internalVersionParts(internalVersion));
    if (kind == 1) return order < 0;
    if (kind == 2) return order <= 0;
    return order == 0;
}

bool StartupRules::showOffer(const Offer& offer, const QString& localVersion, const Postponed& postponed,
                             const QDate& today)
{
    if (offer.forceUpdateVersion == 2)
        return versionComparison(localVersion, offer.internalVersion, offer.forceUpdateSymbol);
    if (compareVersions(versionParts(localVersion), versionParts(offer.versionName)) >= 0) return false;
    if (postponed.version != offer.versionName) return true;
    const QDate when = QDate::fromString(postponed.date, QStringLiteral("yyyy-MM-dd"));
    if (!when.isValid()) return true;
    return std::llabs(when.daysTo(today)) > offer.upgradeCycle;
}

QString StartupRules::reachFailureText(int transport, int code)
{
    // libcurl: 28 no answer in time, 60 the server's certificate failed its check; 7 refused,
    // 52, 55 and 56 nothing came back or the connection was cut: the network carried the
    // call, and it is the server that cannot be reached.
    if (transport == 28) return LTranslater::getTranstext(9740);
    if (transport == 60) return LTranslater::getTranstext(9741);
    if (transport == 7 || transport == 52 || transport == 55 || transport == 56) return LTranslater::getTranstext(9747);
    if (transport != 0 || code == -99999) return LTranslater::getTranstext(525);
    return LTranslater::getTranstext(9744).arg(code);
}
