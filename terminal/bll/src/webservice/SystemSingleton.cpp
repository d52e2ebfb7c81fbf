#include <SarvikBLL/SystemSingleton.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockService.h>
#include <SarvikBLL/UserService.h>
#include <SarvikBLL/communication/LinkModelCache.h>

#include <SarvikCommon/AppUserHighPowerResponse.h>
#include <SarvikCommon/AppUserOptionPowerResponse.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveOptionStockData.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCommon/TransportCode.h>

#include <PlatformOs/DeviceIdentity.h>
#include <QV/Base/Common/Log.h>
#include <SharedGlobals/LTranslater.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSysInfo>

#include <cstdio>
#include <cstring>
#include <QV/Base/Common/WallClock.h>

namespace {

const char* const kLogger = "";

void systemError(const std::string& message)
{
    if (QV::Base::Common::Log::isErrorEnabled(kLogger))
        QV::Base::Common::Log::error(kLogger, "SystemSingleton", __func__, __LINE__, message);
}

// The keys of the "Service" group that hold hosts (checked before a download is taken).
const char* const kHostKeys[] = {"HttpHostNew", "HttpsHost", "HttpsAccount", "AccountInfoHost", "AreaHost"};

QDate firstSunday(int year, int month)
{
    QDate d(year, month, 1);
    while (d.dayOfWeek() != Qt::Sunday)
        d = d.addDays(1);
    return d;
}

} // namespace

SystemSingleton::SystemSingleton() = default;

SystemSingleton::~SystemSingleton() = default;

bool SystemSingleton::isWellFormedHost(const QString& host)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(https?://)?([A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*|\\[[0-9A-Fa-f:.]+\\])"
        "(:(?<port>[0-9]{1,5}))?(/[A-Za-z0-9._~/%-]*)?$"));
    const QRegularExpressionMatch m = pattern.match(host);
    if (!m.hasMatch())
        return false;
    const QString port = m.captured(QStringLiteral("port"));
    return port.isEmpty() || (port.toInt() > 0 && port.toInt() <= 65535);
}

bool SystemSingleton::installConfigIni(const QString& downloaded, const QString& target, QString* why)
{
    auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        systemError("config.ini not taken: " + reason.toStdString());
        return false;
    };
    QFile in(downloaded);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the download"));
    const QByteArray bytes = in.readAll();
    in.close();
    if (bytes.trimmed().isEmpty())
        return fail(QStringLiteral("empty file"));
    {
        QSettings ini(downloaded, QSettings::IniFormat);
        if (ini.status() != QSettings::NoError)
            return fail(QStringLiteral("not an ini file"));
        if (!ini.childGroups().contains(QStringLiteral("Service")))
            return fail(QStringLiteral("no Service group"));
        ini.beginGroup(QStringLiteral("Service"));
        for (const char* key : kHostKeys) {
            const QString value = ini.value(QLatin1String(key)).toString();
            if (!value.isEmpty() && !isWellFormedHost(value))
                return fail(QStringLiteral("malformed host in %1").arg(QLatin1String(key)));
        }
    }
    // The working copy is replaced in one step, so a reader never sees half a file.
    const QString temp = target + QStringLiteral(".part");
    QFile::remove(temp);
    if (!QFile::copy(downloaded, temp))
        return fail(QStringLiteral("cannot write beside the working copy"));
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temp);
        return fail(QStringLiteral("cannot replace the working copy"));
    }
    return true;
}

void SystemSingleton::loadConfig(const QString& path)
{
    // Every value starts again from its default, so a second read does not pile up.
    instrumentFiles.clear();
    orderTimeStampOut = 100;
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Service"));
    auto text = [&ini](const char* key) { return ini.value(QLatin1String(key), QString()).toString(); };
    httpHost = text("HttpHostNew");
    httpsHost = text("HttpsHost");
    httpsAccount = text("HttpsAccount");
    accountInfoHost = text("AccountInfoHost");
    userBaseUrl = text("UserBaseUrl");
    tradeBaseUrl = text("TradeBaseUrl");
    conditionBaseUrl = text("ConditionUrl");
    stockBaseUrl = text("StockBaseUrl");
    layoutBaseUrl = text("LayoutBaseUrl");
    stockHotBaseUrl = text("StockHotBaseUrl");
    userImageBaseUrl = text("UserImageBaseUrl");
    f10BaseUrl = text("F10BaseUrl");
    f10HKBaseUrl = text("F10HKBaseUrl");
    f10USBaseUrl = text("F10USBaseUrl");
    configFileDownBaseUrl = text("ConfigFileDownBaseUrl");
    omsUrl = text("OMSUrlDay");
    basicInfoFileUrl = text("BasicInfoFileUrl");
    basicInfoFileUrlIdc = text("BasicInfoFileUrlIdc");
    forgetPwdUrl = text("ForgetPasswordUrl");
    riskUrl = text("RiskUrl");
    deltaUrl = text("QQDeltaUrl");
    userCenterUrl = text("UserCenterUrl");
    openAccountUrl = text("OpenAccountUrl");
    areaHost = text("AreaHost");
    ini.endGroup();

    // A host the file gets wrong is dropped (and reported): requests then fail plainly.
    for (QString* host : {&httpHost, &httpsHost, &httpsAccount, &accountInfoHost, &areaHost}) {
        if (!host->isEmpty() && !isWellFormedHost(*host)) {
            systemError("config.ini: malformed host ignored");
            host->clear();
        }
    }

    marketPort = ini.value(QStringLiteral("TcpQuote/MarketPort"), 0).toInt();

    ini.beginGroup(QStringLiteral("Setting"));
    trader = ini.value(QStringLiteral("Trader"), QString()).toString();
    maxDay = ini.value(QStringLiteral("TimerMaxDay"), 0).toInt();
    tradingFreshTime = ini.value(QStringLiteral("TradingMsec"), 0).toInt();
    isUsaTime = ini.value(QStringLiteral("IsUSATime"), false).toBool();
    intTime = ini.value(QStringLiteral("intTime"), 0).toInt();
    if (ini.contains(QStringLiteral("timestampOut")))
        orderTimeStampOut = ini.value(QStringLiteral("timestampOut"), 0).toInt();
    ini.endGroup();

    chPhone = ini.value(QStringLiteral("Phone/CHPhone"), QString()).toString();
    hkPhone = ini.value(QStringLiteral("Phone/HKPhone"), QString()).toString();

    if (ini.contains(QStringLiteral("User/newFiles"))) {
        const QStringList parts = ini.value(QStringLiteral("User/newFiles")).toString().split(QLatin1Char('/'));
        for (int i = 0; i + 3 < parts.size(); ++i)
            instrumentFiles.append(parts[i].toInt());
    }
}

void SystemSingleton::Initialize()
{
    loadConfig(getCurrentConfig_ini());

    ua.app_version = SettingSingleton::getInstance()->getVersions();
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
    if (screen) {
        const QRect g = screen->geometry();
        ua.height = g.bottom() - g.top() + 1;
        ua.width = g.right() - g.left() + 1;
    }
    ua.platform = QString::fromLatin1(PlatformOs::platformWords().uaPlatform);
    ua.os_version = QSysInfo::productVersion();
    ua.model = QSysInfo::productType();
    ua.trader = trader;
    ua.channel = QStringLiteral("pc");
    ua.language = LTranslater::lg == 1 ? QStringLiteral("en_US") : QStringLiteral("zh_CN");

    imsi = QSysInfo::currentCpuArchitecture();
    localIP = getHostIpAddress();
    imei = getHostMacAddress();
    setEquipment();
}

// --- File names and URLs ----------------------------------------------------------------

QString SystemSingleton::getCurrentConfig_ini() const
{
    return QStringLiteral("%1%2").arg(SettingSingleton::getInstance()->getRootDir(), configIniName);
}

QString SystemSingleton::getCurrentConfig_iniUrl() const
{
    return QStringLiteral("%1%2").arg(configIniBaseUrl, configIniName);
}

void SystemSingleton::setConfigIniBaseUrl(const QString& url)
{
    configIniBaseUrl = url;
}

QString SystemSingleton::getIndexFileName() const
{
    return QStringLiteral("%1%2").arg(SettingSingleton::getInstance()->getRootDir(), indexXmlName);
}

QString SystemSingleton::getIndexDownUrl() const
{
    return QStringLiteral("%1%2").arg(configFileDownBaseUrl, indexXmlName);
}

QString SystemSingleton::getServiceFileName() const
{
    return QStringLiteral("%1%2").arg(SettingSingleton::getInstance()->getRootDir(), serviceXmlName);
}

QString SystemSingleton::getConfigFileUrl() const
{
    return QStringLiteral("%1%2").arg(configFileDownBaseUrl, serviceXmlName);
}

QString SystemSingleton::getUpdata_infoPath() const
{
    return QStringLiteral("%1/%2").arg(SettingSingleton::getInstance()->getUpdateDir(), updateInfoName);
}

QString SystemSingleton::getUpdata_infoUrl() const
{
    return QStringLiteral("%1%2").arg(configFileDownBaseUrl, updateInfoName);
}

QString SystemSingleton::getcurrentAdapter_xml() const
{
    return QStringLiteral("%1%2").arg(SettingSingleton::getInstance()->getRootDir(), adapterXmlName);
}

QString SystemSingleton::getcurrentAdapter_xmlUrl() const
{
    return QStringLiteral("%1%2").arg(configFileDownBaseUrl, adapterXmlName);
}

QString SystemSingleton::getAreaHost() const
{
    if (!areaHost.isEmpty())
        return areaHost;
    // The plain call takes "name[:port]" without a scheme.
    QString h = httpHost;
    h.remove(QRegularExpression(QStringLiteral("^https?://")));
    return h.section(QLatin1Char('/'), 0, 0);
}

// --- Identity ---------------------------------------------------------------------------

void SystemSingleton::setDeviceInfoProvider(std::shared_ptr<PlatformOs::DeviceInfoProvider> provider)
{
    deviceInfo = std::move(provider);
}

PlatformOs::DeviceInfoProvider& SystemSingleton::devices()
{
    if (!deviceInfo)
        deviceInfo = std::make_shared<PlatformOs::SysfsDeviceInfo>();
    return *deviceInfo;
}

char* SystemSingleton::getEquipment() const
{
    return equipment.get();
}

QString SystemSingleton::getHostMacAddress()
{
    const QString mac = QString::fromStdString(devices().physicalMacAddress());
    return mac.isEmpty() ? getMacAddressQt() : mac;
}

QString SystemSingleton::getMacAddressQt()
{
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const auto flags = i.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning)
            && !flags.testFlag(QNetworkInterface::IsLoopBack))
            return i.hardwareAddress();
    }
    return QString();
}

QString SystemSingleton::getHostIpAddress()
{
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a != QHostAddress(QHostAddress::LocalHost) && a.toIPv4Address() != 0)
            return a.toString();
    }
    return QHostAddress(QHostAddress::LocalHost).toString();
}

QString SystemSingleton::getLocalMachineName()
{
    return QHostInfo::localHostName();
}

QString SystemSingleton::get_cpuId()
{
    return QString::fromStdString(devices().cpuId());
}

void SystemSingleton::setEquipment()
{
    const PlatformOs::PlatformWords& words = PlatformOs::platformWords();
    QString text;
    auto add = [&text](int tag, const QString& value) { text += QStringLiteral("%1:%2;").arg(tag).arg(value); };
    add(1, QStringLiteral("2"));
    add(2, QString::fromLatin1(words.equipmentKind));
    add(3, ua.app_version);
    if (!userInfo.funds_info.funds_account.isEmpty())
        add(4, userInfo.funds_info.funds_account);
    add(5, localIP);
    add(8, QString::fromLatin1(words.equipmentOs) + ua.os_version);
    add(12, imei);
    if (!userInfo.user_info.mobile_phone_number.isEmpty())
        add(13, userInfo.user_info.mobile_phone_number);
    add(14, QString::fromStdString(devices().diskSerial()));
    add(15, get_cpuId());
    add(16, getLocalMachineName());
    const QByteArray utf8 = text.toUtf8();
    std::unique_ptr<char[]> copy(new char[static_cast<std::size_t>(utf8.size()) + 1]);
    std::memcpy(copy.get(), utf8.constData(), static_cast<std::size_t>(utf8.size()) + 1);
    equipment = std::move(copy);
}

void SystemSingleton::setUserInfo(const ReceiveLoginData& value)
{
    userInfo = value;
    setEquipment();
}

// --- Quote lines and areas --------------------------------------------------------------

void SystemSingleton::setLinkList(const QVector<LinkModel>& lines)
{
    {
        QMutexLocker lock(&linkMutex);
        linkList = lines;
    }
    if (LinkModelCache* cache = LocalMemoryCache::getInstance()->getLinkCache())
        cache->start(lines);
}

QString SystemSingleton::getQuoteServer() const
{
    QMutexLocker lock(&linkMutex);
    return quoteServer_;
}

QString SystemSingleton::getCurrentLinkName() const
{
    QMutexLocker lock(&linkMutex);
    return currentLinkName_;
}

void SystemSingleton::setCurrentLinkName(const QString& name)
{
    QMutexLocker lock(&linkMutex);
    currentLinkName_ = name;
}

void SystemSingleton::setQuoteServer(const QString& lineName)
{
    QString name = lineName;
    if (!lineName.isEmpty()) {
        AppUserHighPowerResponse rights;
        const bool read = UserService::getUserHighPower(header, rights);
        const int port = checkUserPower(
            rights, SettingSingleton::getInstance()->getVersions().contains(QStringLiteral("Beta")), read);
        QMutexLocker lock(&linkMutex);
        for (LinkModel& line : linkList) {
            if (line.getLinekName() != lineName)
                continue;
            const QString address = line.getLineIP();
            if (address.isEmpty()) {
                QSettings ini(QDir::currentPath() + QStringLiteral("/config.ini"), QSettings::IniFormat);
                quoteServer_ = ini.value(QStringLiteral("TcpQuote/QuoteServer"), QString()).toString();
            } else {
                quoteServer_ = QStringLiteral("tcp://%1:%2").arg(address).arg(port);
            }
            break;
        }
    } else {
        name = LTranslater::getTranstext(156);
    }
    setCurrentLinkName(name);
    QSettings app(SettingSingleton::getInstance()->getAppIni(), QSettings::IniFormat);
    app.setValue(QStringLiteral("User/LinkName"), name);
}

void SystemSingleton::loadAreaInfo()
{
    std::vector<ReceiveAreaInfoData> fresh;
    StockService::getAreaInfo(fresh);
    // A second load replaces the list; a load that brought nothing keeps the last one.
    if (!fresh.empty())
        areaInfoList = std::move(fresh);
    emit sigAreaInfo();
}

// --- Stores -----------------------------------------------------------------------------

void SystemSingleton::setUsConditonmap(const QMap<QString, ReceiveConditionData_data>& map)
{
    QMutexLocker lock(&usConditionMutex);
    usConditionMap = map;
}

ReceiveConditionData_data SystemSingleton::getUsCondition(const QString& key)
{
    QMutexLocker lock(&usConditionMutex);
    return usConditionMap[key];
}

QList<QString> SystemSingleton::getOptionDate(const QString& code)
{
    QMutexLocker lock(&optionDateMutex);
    return optionDates.value(code);
}

void SystemSingleton::saveOptionDate(const QString& code, const QList<QString>& dates)
{
    QMutexLocker lock(&optionDateMutex);
    optionDates[code] = dates;
}

// --- Time -------------------------------------------------------------------------------

void SystemSingleton::calcUsDateTime()
{
    if (isUsaTime) {
        usDateTime = intTime;
        return;
    }
    int startShift = 0;
    int endShift = 0;
    if (LTranslater::tz == 0) {
        const int hour = currentDateTime.toString(QStringLiteral("hh")).toInt();
        startShift = hour < 13 ? -1 : 0;
        endShift = hour < 12 ? -1 : 0;
    }
    const int year = currentDateTime.date().year();
    const QDate dstStart = firstSunday(year, 3).addDays(7);
    const QDate dstEnd = firstSunday(year, 11);
    const QDate date = currentDateTime.date();
    usDateTime = (dstStart <= date.addDays(startShift) && date.addDays(endShift) < dstEnd) ? 12 : 13;
}

void SystemSingleton::setCurrentDateTime(QDateTime& t)
{
    {
        QWriteLocker lock(&dateLock);
        dateInt = t.toString(QStringLiteral("yyyyMMdd")).toInt();
    }
    currentDateTime = t;
    calcUsDateTime();
    currentDateTimeUs = QStringLiteral("%1(%2)").arg(
        currentDateTime.addSecs(-3600LL * usDateTime).toString(QStringLiteral("MM/dd hh:mm")), LTranslater::getTranstext(67));
}

void SystemSingleton::setDateint(int v)
{
    QWriteLocker lock(&dateLock);
    dateInt = v;
}

int SystemSingleton::getDateint() const
{
    QReadLocker lock(&dateLock);
    return dateInt;
}

qint64 SystemSingleton::getsystem_time() const
{
    return QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs()).toSecsSinceEpoch();
}

void SystemSingleton::setTradeStateMap(QMap<int, int>& states)
{
    QMutexLocker lock(&tradeStateMutex);
    tradeStateMap = states;
    usTradeState = tradeStateMap.value(2);
}

QMap<int, int> SystemSingleton::getTradeStateMap() const
{
    QMutexLocker lock(&tradeStateMutex);
    return tradeStateMap;
}

QMap<int, QString> SystemSingleton::getTradeTimeType() const
{
    QMap<int, QString> types;
    types.insert(-1, LTranslater::getTranstext(148));
    for (int i = 1; i <= 7; ++i)
        types.insert(i, LTranslater::getTranstext(148 + i));
    return types;
}

// --- Quote rights -----------------------------------------------------------------------

bool SystemSingleton::dealExchangePower(bool dalu, bool all, bool kcik, bool daLu) const
{
    return kcik && (all || (dalu && daLu));
}

int SystemSingleton::checkUserPower(AppUserHighPowerResponse& answer)
{
    return checkUserPower(answer, SettingSingleton::getInstance()->getVersions().contains(QStringLiteral("Beta")));
}

int SystemSingleton::checkUserPower(AppUserHighPowerResponse& answer, bool beta, bool answerRead)
{
    QWriteLocker lock(&rightsLock);
    if (beta) {
        if (answer.in_whitelist) {
            marketPower.cnQuote = true;
            marketPower.hkQuote = answer.hk_kcik;
            marketPower.usQuote = answer.us_kcik;
        }
        // Every beta user gets the US option rights, but only on an answer that was read: a
        // failed request must not grant anything.
        if (answerRead)
            optionRights[9] = optionRights[11] = optionRights[10] = true;
    } else {
        marketPower.cnQuote = true;
        marketPower.hkQuote = dealExchangePower(answer.hk_dalu, answer.hk_all, answer.hk_kcik, answer.da_lu);
        marketPower.usQuote = dealExchangePower(answer.us_dalu, answer.us_all, answer.us_kcik, answer.da_lu);
        marketPower.usOption = answer.us_option;
        optionRights[9] = optionRights[11] = optionRights[10] = marketPower.usOption;
    }
    quoteRights[5] = quoteRights[6] = marketPower.cnQuote;
    quoteRights[7] = marketPower.hkQuote;
    quoteRights[9] = quoteRights[11] = quoteRights[10] = marketPower.usQuote;
    return marketPort;
}

void SystemSingleton::checkUserOptionPower(AppUserOptionPowerResponse& answer)
{
    QWriteLocker lock(&rightsLock);
    marketPower.cnOption = answer.is_buylv2 != 0;
    marketPower.hkOption = answer.is_buylv2_hk != 0;
    marketPower.usOption = answer.is_buylv2_us != 0;
    optionRights[5] = optionRights[6] = marketPower.cnOption;
    optionRights[7] = marketPower.hkOption;
    optionRights[9] = optionRights[11] = optionRights[10] = marketPower.usOption;
}

bool SystemSingleton::getStockPower(int exchange, bool option) const
{
    QReadLocker lock(&rightsLock);
    return (option ? optionRights : quoteRights).value(exchange, false);
}

bool SystemSingleton::getStockOptionPower(int exchange) const
{
    QReadLocker lock(&rightsLock);
    return optionRights.value(exchange, false);
}

// --- IWebServices -----------------------------------------------------------------------

QString SystemSingleton::userName()
{
    return getuser_name();
}

int SystemSingleton::userId()
{
    return userInfo.user_info.user_id;
}

QString SystemSingleton::areaCountryCode()
{
    return userInfo.user_info.area_country_code;
}

int SystemSingleton::stockTickClass(const QString& code, const QString& webExchange)
{
    return StockService::getStockBasicInfo(code, webExchange).tickType;
}

int SystemSingleton::getCurrentUserOptionStockList(const SendOptionStockData& request, OptionStockListAnswer& answer)
{
    StockService::getCurrentUserOptionStockList(request, answer);
    return transportCode(answer);
}

bool SystemSingleton::addOrDeleteOptionStock(const QString& code, const QString& webExchange, int flag)
{
    return StockService::addOrDeleteOptionStock(code, webExchange, flag);
}

void SystemSingleton::editOptionStockOrder(RequestEditOptionStockOrderList& order)
{
    StockService::editOptionStockOrder(order);
}

void SystemSingleton::loginOut()
{
    UserService::LoginOut();
}
