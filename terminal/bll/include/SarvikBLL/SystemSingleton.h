#pragma once

#include <SarvikBLL/Export.h>
#include <SarvikBLL/IWebServices.h>

#include <SarvikCommon/AppTradingLogingData.h>
#include <SarvikCommon/LinkModel.h>
#include <SarvikCommon/ReceiveAreaInfoData.h>
#include <SarvikCommon/ReceiveConditionData_data.h>
#include <SarvikCommon/ReceiveLoginData.h>
#include <SarvikCommon/SendNormalHeader.h>
#include <SarvikCommon/UAModel.h>

#include <QDateTime>
#include <QFont>
#include <QList>
#include <QMap>
#include <QMutex>
#include <atomic>
#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class AppUserHighPowerResponse;
class AppUserOptionPowerResponse;
namespace PlatformOs {
class DeviceInfoProvider;
}

// The user's quote rights per market.
struct UserMarketPower {
    bool cnQuote = false;
    bool hkQuote = false;
    bool usQuote = false;
    bool cnOption = false;
    bool hkOption = false;
    bool usOption = false;
};

// One index entry of "BottomConfig.xml".
struct IndexItem {
    QString exchange;
    QString code;
    QString name;
    QString name_en;
    QString area;
    QString continent;
    QString batchNo;
};

// The bottom-bar index layout the login dialogs read from "BottomConfig.xml".
struct IndexInfo {
    QString showType;
    QString maxNumOnceShow;
    QMap<QString, QVector<IndexItem>> indexMap;
};

struct TradeOptionStocksBaseData {
    int rowHeight = 14;
    QMap<QString, QString> map;
    QFont font1;
    QFont font2;
    QFont font3;
    QFont font4;
    int columnWidth = 50;
};

// The process-wide login and server state: hosts and URLs of the downloaded "config.ini",
// the request headers, the client description and device identity, the logged-in user, the
// quote lines and the chosen quote server, the quote rights, the area list and the US time.
// Written at start-up and login (before readers start), read from any thread; the rights,
// the date, the option dates, the trade login and the flags have their own locks.
class SARVIKBLL_API SystemSingleton : public QObject, public IWebServices {
    Q_OBJECT
public:
    static SystemSingleton* getInstance();
    ~SystemSingleton() override;

    // Reads "config.ini" (getCurrentConfig_ini) and derives the client description and the
    // device identity. Start-up, once.
    void Initialize();
    // The configuration part of Initialize, from the given file.
    void loadConfig(const QString& path);
    // Reads a downloaded "config.ini" and makes it the working copy only when it parses and
    // every host in it is well-formed; false (working copy untouched) otherwise.
    static bool installConfigIni(const QString& downloaded, const QString& target, QString* why = nullptr);
    // True when the text is an acceptable host: "[https://|http://]name[:port][/path]".
    static bool isWellFormedHost(const QString& host);

    // Public for the account service: the last successful trade login; read and written
    // under tradeLock.
    AppTradingLogingData tradeLoginData;
    SendNormalHeader tradeHeader;
    QMutex tradeLock;

    // Configuration.
    QString getHttpHost() const { return httpHost; }
    QString getHttpsHost() const { return httpsHost; }
    QString getHttpsAccount() const { return httpsAccount; }
    // Host of the account-information service (the user code); "Service"/"AccountInfoHost",
    // else the account host.
    QString getAccountInfoHost() const { return accountInfoHost.isEmpty() ? httpsAccount : accountInfoHost; }
    // "name[:port]" of the plain call of the area list; "Service"/"AreaHost", else the
    // market-data host without its scheme.
    QString getAreaHost() const;
    QString getUserBaseUrl() const { return userBaseUrl; }
    QString getTradeBaseUrl() const { return tradeBaseUrl; }
    QString getConditionBaseUrl() const { return conditionBaseUrl; }
    QString getStockBaseUrl() const { return stockBaseUrl; }
    QString getLayoutBaseUrl() const { return layoutBaseUrl; }
    QString getStockHotBaseUrl() const { return stockHotBaseUrl; }
    QString getUserImageBaseUrl() const { return userImageBaseUrl; }
    QString getF10BaseUrl() const { return f10BaseUrl; }
    QString getF10HKBaseUrl() const { return f10HKBaseUrl; }
    QString getF10USBaseUrl() const { return f10USBaseUrl; }
    QString getConfigFileDownBaseUrl() const { return configFileDownBaseUrl; }
    QString getOMSUrl() const { return omsUrl; }
    QString getBasicInfoFileUrl() const { return basicInfoFileUrl; }
    QString getBasicInfoFileUrlIdc() const { return basicInfoFileUrlIdc; }
    QString getforgetPwdurl() const { return forgetPwdUrl; }
    QString getRiskurl() const { return riskUrl; }
    QString getDeltaurl() const { return deltaUrl; }
    // The service's user page and account-opening page ("Service"/"UserCenterUrl" and
    // "Service"/"OpenAccountUrl" of the downloaded configuration; empty when it names none).
    QString getUserCenterurl() const { return userCenterUrl; }
    QString getOpenAccounturl() const { return openAccountUrl; }
    QString getCHPhone() const { return chPhone; }
    QString getHKPhone() const { return hkPhone; }
    QString getTrader() const { return trader; }
    int getMarketPort() const { return marketPort; }
    int getMaxDay() const { return maxDay; }
    int getTradingFreshTime() const { return tradingFreshTime; }
    int getOrderTimeStampOut() const { return orderTimeStampOut; }
    int GetState() const { return state; }

    // File names and URLs.
    QString getCurrentConfig_ini() const;
    QString getCurrentConfig_iniUrl() const;
    // The base of getCurrentConfig_iniUrl (a deployment setting, "http://.../pc_config/").
    void setConfigIniBaseUrl(const QString& url);
    QString getIndexFileName() const;
    QString getIndexDownUrl() const;
    QString getServiceFileName() const;
    QString getConfigFileUrl() const;
    QString getUpdata_infoPath() const;
    QString getUpdata_infoUrl() const;
    QString getcurrentAdapter_xml() const;
    QString getcurrentAdapter_xmlUrl() const;
    QString getStationTitle() const { return stationTitle; }

    // Identity.
    QString getimei() const { return imei; }
    QString getimsi() const { return imsi; }
    QString getLocalIP() const { return localIP; }
    // The equipment text (null before the first setEquipment); callers copy it.
    char* getEquipment() const;
    const UAModel& getUA() const { return ua; }
    // Replaces the provider of the device facts (tests); null restores the system's.
    void setDeviceInfoProvider(std::shared_ptr<PlatformOs::DeviceInfoProvider> provider);

    // Logged-in user.
    const SendNormalHeader& getHeader() const { return header; }
    void setSendNormalHeader(const SendNormalHeader& value) { header = value; }
    const ReceiveLoginData& getUserInfo() const { return userInfo; }
    void setUserInfo(const ReceiveLoginData& value);
    QString getkey_code() const { return keyCode; }
    void setkey_code(const QString& value) { keyCode = value; }
    bool isEmptyKeyCode() const { return keyCode.isEmpty(); }
    QString getuser_code() const { return userCode; }
    void setuser_code(const QString& value) { userCode = value; }
    QString getUserImageUrl() const { return userImageUrl; }
    void setUserImageUrl(const QString& value) { userImageUrl = value; }
    QString getuser_name() const { return userInfo.funds_info.phone_number; }
    QString getFoundsAccount() const { return userInfo.funds_info.funds_account; }
    QString getAccountType() const { return userInfo.funds_info.type; }

    // Quote lines.
    const QVector<LinkModel>& getLinkList() const { return linkList; }
    void setLinkList(const QVector<LinkModel>& lines);
    QString getQuoteServer() const;
    void setQuoteServer(const QString& lineName) override;
    QString getCurrentLinkName() const;
    void setCurrentLinkName(const QString& name);

    // Other stores.
    const IndexInfo& getIndexInfo() const { return indexInfo; }
    void setIndexInfo(const IndexInfo& value) { indexInfo = value; }
    const std::vector<ReceiveAreaInfoData>& getAreaInfoList() const { return areaInfoList; }
    void loadAreaInfo();
    const QVector<int>& getInstrumentFiles() const { return instrumentFiles; }
    void setUsConditonmap(const QMap<QString, ReceiveConditionData_data>& map);
    ReceiveConditionData_data getUsCondition(const QString& key);
    QList<QString> getOptionDate(const QString& code);
    void saveOptionDate(const QString& code, const QList<QString>& dates);
    TradeOptionStocksBaseData* getTradeOptionStocksBaseData() { return &tradeOptionStocksBaseData; }
    const TradeOptionStocksBaseData& getTradeOptionStocksBaseDataConst() const { return tradeOptionStocksBaseData; }

    // Flags.
    void setUserAuto(bool v) { userAuto = v; }
    bool getUserAuto() const { return userAuto; }
    void setMessTrade(bool v) { messTrade = v; }
    bool getMessTrade() const { return messTrade; }
    void setSoundTrade(bool v) { soundTrade = v; }
    bool getSoundTrade() const { return soundTrade; }
    void setFristLogin(bool v) { fristLogin = v; }
    bool getFristLogin() const { return fristLogin; }
    void setTradingLockTime(int v) { tradingLockTime = v; }
    int getTradingLockTime() const { return tradingLockTime; }
    void setMainThreadId(void* id) { mainThreadId = id; }
    void* getMainThreadId() const { return mainThreadId; }

    // Time.
    void setCurrentDateTime(QDateTime& t);
    void calcUsDateTime();
    int UsDateTime() const { return usDateTime; }
    QString& getCurrentDateTimeUs() { return currentDateTimeUs; }
    void setUspreTime(const QString& v) { usPreTime = v; }
    QString getUspreTime() const { return usPreTime; }
    void setDateint(int v);
    int getDateint() const;
    qint64 getsystem_time() const;
    void setTradeStateMap(QMap<int, int>& states);
    // Written by the bottom bar's fetches on pool threads, read anywhere: a copy under the lock.
    QMap<int, int> getTradeStateMap() const;
    int getUstradeState() const { return usTradeState.load(); }
    QMap<int, QString> getTradeTimeType() const;

    // Quote rights.
    int checkUserPower(AppUserHighPowerResponse& answer);
    // The same for a given build kind (a beta build takes the quote rights from its white list
    // only). answerRead false: the request failed, so the answer is all false.
    int checkUserPower(AppUserHighPowerResponse& answer, bool betaBuild, bool answerRead = true);
    void checkUserOptionPower(AppUserOptionPowerResponse& answer);
    bool dealExchangePower(bool dalu, bool all, bool kcik, bool daLu) const;
    bool getStockPower(int exchange, bool option) const;
    bool getStockOptionPower(int exchange) const;
    UserMarketPower& getMarketPower() { return marketPower; }

    // IWebServices, for the foundation.
    QString userName() override;
    int userId() override;
    QString areaCountryCode() override;
    int stockTickClass(const QString& code, const QString& webExchange) override;
    int getCurrentUserOptionStockList(const SendOptionStockData& request, OptionStockListAnswer& answer) override;
    bool addOrDeleteOptionStock(const QString& code, const QString& webExchange, int flag) override;
    void editOptionStockOrder(RequestEditOptionStockOrderList& order) override;
    void loginOut() override;
    QString currentLinkName() override { return getCurrentLinkName(); }
    QString quoteServer() override { return getQuoteServer(); }

signals:
    void sigAreaInfo();

private:
    SystemSingleton();
    SystemSingleton(const SystemSingleton&);
    friend struct LoadTimeSingletons;

    QString getHostMacAddress();
    QString getMacAddressQt();
    QString getHostIpAddress();
    QString getLocalMachineName();
    QString get_cpuId();
    void setEquipment();
    PlatformOs::DeviceInfoProvider& devices();

    QString userBaseUrl, tradeBaseUrl, conditionBaseUrl, stockBaseUrl, layoutBaseUrl, stockHotBaseUrl;
    QString userImageBaseUrl, f10BaseUrl, f10HKBaseUrl, f10USBaseUrl, configFileDownBaseUrl, trader;
    QString imei, imsi, keyCode, userCode, userImageUrl, quoteServer_, currentLinkName_;
    QString omsUrl, basicInfoFileUrl, basicInfoFileUrlIdc, userCenterUrl, openAccountUrl;
    const QString configIniName = QStringLiteral("config.ini");
    const QString adapterXmlName = QStringLiteral("adapters.xml");
    const QString indexXmlName = QStringLiteral("BottomConfig.xml");
    const QString serviceXmlName = QStringLiteral("station.xml");
    const QString updateInfoName = QStringLiteral("update.txt");
    const QString stationTitle = QStringLiteral("Halvard Finance");
    QString localIP, httpHost, httpsHost, httpsAccount, accountInfoHost, areaHost, chPhone, hkPhone;
    QString forgetPwdUrl, riskUrl, deltaUrl, configIniBaseUrl;
    std::unique_ptr<char[]> equipment;
    bool userAuto = false;
    bool messTrade = true;
    bool soundTrade = true;
    bool fristLogin = false;
    int tradingLockTime = 30;
    int marketPort = 0;
    int state = 1;
    int tradingFreshTime = 0;
    int maxDay = 0;
    int dateInt = 0;
    int intTime = 0;
    int orderTimeStampOut = 100;
    bool isUsaTime = false;
    mutable QReadWriteLock dateLock;
    QVector<int> instrumentFiles;
    SendNormalHeader header;
    ReceiveLoginData userInfo;
    UAModel ua;
    QMap<QString, ReceiveConditionData_data> usConditionMap;
    QMutex usConditionMutex;
    QMutex optionDateMutex;
    QMap<QString, QList<QString>> optionDates;
    QVector<LinkModel> linkList;
    mutable QMutex linkMutex;
    IndexInfo indexInfo;
    std::vector<ReceiveAreaInfoData> areaInfoList;
    TradeOptionStocksBaseData tradeOptionStocksBaseData;
    mutable QReadWriteLock rightsLock;
    UserMarketPower marketPower;
    QMap<int, bool> quoteRights;
    QMap<int, bool> optionRights;
    mutable QMutex tradeStateMutex;
    QMap<int, int> tradeStateMap;
    QDateTime currentDateTime;
    QString currentDateTimeUs;
    QString usPreTime;
    int usDateTime = 0;
    std::atomic<int> usTradeState{0};
    void* mainThreadId = nullptr;
    std::shared_ptr<PlatformOs::DeviceInfoProvider> deviceInfo;
};
