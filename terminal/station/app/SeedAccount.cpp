// Prepares a user folder of the terminal for a start against a given configuration server,
// through the terminal's own settings and saved-login code:
//   SarvikStationSeed --config-base URL [--ca FILE] [--account NAME --area CODE] [--postpone-offer]
// The account's password is read from the standard input (never from the command line) and
// saved, protected, as a remembered account with automatic login. --postpone-offer asks the
// version service for the current offer and records it as postponed today.
#include "app/ConfigFiles.h"
#include "app/StationStartup.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/LoginUserdll.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/UserService.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveVersionData.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCommon/TransportCode.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QSettings>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <QV/Base/Common/WallClock.h>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QString base, ca, account, area;
    bool postpone = false;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--config-base") && hasValue) base = args[++i];
        else if (a == QLatin1String("--ca") && hasValue) ca = QDir(args[++i]).absolutePath();
        else if (a == QLatin1String("--account") && hasValue) account = args[++i];
        else if (a == QLatin1String("--area") && hasValue) area = args[++i];
        else if (a == QLatin1String("--postpone-offer")) postpone = true;
        else {
            std::fprintf(stderr, "usage: SarvikStationSeed --config-base URL [--ca FILE] [--account NAME --area CODE] "
                                 "[--postpone-offer] (password on standard input)\n");
            return 2;
        }
    }
    SettingSingleton* settings = SettingSingleton::getInstance();
    settings->Initialize();
    {
        QSettings ini(settings->getAppIni(), QSettings::IniFormat);
        if (!base.isEmpty()) ini.setValue(QStringLiteral("Config/ConfigIniBaseUrl"), base);
        if (!ca.isEmpty()) ini.setValue(QStringLiteral("Config/ExtraCaFile"), ca);
        if (!account.isEmpty()) ini.setValue(QStringLiteral("User/UserName"), account);
    }
    {
        // The installation keeps its own copy, which outlives a damaged application file.
        QSettings installed(StationStartup::installationSettings(), QSettings::IniFormat);
        if (!base.isEmpty()) installed.setValue(QStringLiteral("Config/ConfigIniBaseUrl"), base);
        if (!ca.isEmpty()) installed.setValue(QStringLiteral("Config/ExtraCaFile"), ca);
    }
    StationStartup::applyDeploymentSettings();

    if (!account.isEmpty()) {
        QTextStream in(stdin);
        const QString password = in.readLine();
        if (password.isEmpty()) {
            std::fprintf(stderr, "SarvikStationSeed: no password on the standard input\n");
            return 1;
        }
        settings->loadLoginData();
        LoginUserdll* table = LocalMemoryCache::getInstance()->getUser();
        if (!table) return 1;
        LoginUserData row;
        row.number = account;
        row.password = password;
        row.areacode = area;
        row.isauto = 1;
        row.isRemenber = 1;
        table->saveData(row);
    }

    if (postpone) {
        SystemSingleton* system = SystemSingleton::getInstance();
        ConfigFiles::refresh(system->getCurrentConfig_iniUrl(), system->getCurrentConfig_ini(),
                             ConfigFiles::backupFolder(), ConfigFiles::webDownload,
                             ConfigFiles::installConfigIni);
        system->Initialize();
        ResponseJsonTemplate<ReceiveNomalHeader, ReceiveVersionData> response;
        UserService::getVersion(response);
        if (transportCode(response) != 0 || response.header.response_code != 0) {
            std::fprintf(stderr, "SarvikStationSeed: the version service did not answer\n");
            return 1;
        }
        QSettings ini(settings->getAppIni(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Update/version"), response.data.verion_name);
        ini.setValue(QStringLiteral("Update/dtime"), QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs()).date().toString(QStringLiteral("yyyy-MM-dd")));
    }
    return 0;
}
