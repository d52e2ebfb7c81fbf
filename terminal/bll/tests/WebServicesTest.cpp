#include "WebServicesFixture.h"

#include <SarvikBLL/AccountService.h>
#include <SarvikBLL/StockHotService.h>
#include <SarvikBLL/StockService.h>
#include <SarvikBLL/UserService.h>
#include <SarvikBLL/WebCall.h>
#include <SarvikBLL/communication/StockRelateInfo.h>

#include <SarvikCommon/AppCancelOrderRequestData.h>
#include <SarvikCommon/AppEntrustRequestData.h>
#include <SarvikCommon/AppEntrustResponseData.h>
#include <SarvikCommon/AppUserHighPowerResponse.h>
#include <SarvikCommon/OptionMarket.h>
#include <SarvikCommon/ReceiveAreaInfoData.h>
#include <SarvikCommon/ReceiveKLineData.h>
#include <SarvikCommon/ReceiveNewsData.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveResponseEmptData.h>
#include <SarvikCommon/ReceiveStockBasicInfo.h>
#include <SarvikCommon/ReceiveStockInfoData.h>
#include <SarvikCommon/ReceiveSoptionDate.h>
#include <SarvikCommon/ReceiveStockSort.h>
#include <SarvikCommon/ReceiveVersionData.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCommon/SendKLineData.h>
#include <SarvikCommon/SendModifyPasswdData.h>
#include <SarvikCommon/SendRegistData.h>
#include <SarvikCommon/SendStockBasicInfo.h>
#include <SarvikCore/QMD5Helper.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/OmsErrorMessage.h>

#include <SarvikBLL/IWebServices.h>
#include <SarvikBLL/SarvikBLL.h>
#include <SarvikCore/WebBasisSettings.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>

#include <QV/Base/Common/Log.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <sstream>
#include <functional>
#include <curl/curl.h>
#include <QV/Testing/TestCertificates.h>

#include <cmath>
#include <QV/Base/Common/WallClock.h>

using QV::Testing::WebServices;

struct WebServicesTestTag;

// The transport's door for the tests: transfers go again after a test gave them up.
template <>
struct WebBasisAccess<WebServicesTestTag> {
    static void resumeTransfers() { WebBasisAPI::resumeTransfers(); }
};

namespace {

// Waits for a state, with a limit.
template <typename F>
bool waitUntil(F done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

const QString kDemo = QStringLiteral("13800138000");
const QString kDemoPassword = QStringLiteral("Demo1234");
QString kAccount = QStringLiteral("80012345");

QString md5Of(const QString& text)
{
    QString out;
    QMD5Helper::MD5Encode(text, out);
    return out;
}

std::size_t count(const WebServices& s, const std::string& path)
{
    return s.received(path).size();
}

} // namespace

class WebServicesTest : public WebServicesFixture {
protected:
    void expectFailure(WebServices::Fault fault, int transport, int code, const char* message);
    int loginDemo() { return UserService::Login(kDemo, kDemoPassword, QStringLiteral("+86"), 1); }
    QVector<QString> tradeLogin(const QString& password)
    {
        QVector<QString> result(4);
        QString account = kAccount, pw = password, code;
        AccountService::login(account, pw, code, result);
        return result;
    }
};

// --- the call template over every way a call can fail ----------------------------------------

// One envelope for a good call and then a failing one: nothing of the first survives, and
// the service above it reports the failure as such.
void WebServicesTest::expectFailure(WebServices::Fault fault, int transport, int code, const char* message)
{
    SCOPED_TRACE(static_cast<int>(fault));
    SendStockBasicInfo request;
    request.code = QStringLiteral("00100");
    request.exchange = QStringLiteral("HKEX");
    ResponseJsonTemplate<ReceiveNomalHeader, ReceiveStockBasicInfo> response;
    bool firstOk = false;
    onFreshThread([&] {
        WebCall::httpPost(sys().getHttpHost(), QStringLiteral("/TorvexStock/stock/getStockBasicInfo"),
                          RequestJsonTemplate<SendNormalHeader, SendStockBasicInfo>(sys().getHeader(), request), response);
        firstOk = response.header.response_code == 0 && response.data.last_px > 0.0;
        server.setFault("/TorvexStock/stock/getStockBasicInfo", fault);
        WebCall::httpPost(sys().getHttpHost(), QStringLiteral("/TorvexStock/stock/getStockBasicInfo"),
                          RequestJsonTemplate<SendNormalHeader, SendStockBasicInfo>(sys().getHeader(), request), response);
    });
    EXPECT_TRUE(firstOk);
    EXPECT_EQ(transportCode(response), transport);
    EXPECT_EQ(response.header.response_code, code);
    EXPECT_EQ(response.header.error_message.toStdString(), message);
    EXPECT_EQ(response.data.last_px, 0.0);
    ServiceStockInfo info;
    onFreshThread([&] { info = StockService::getStockBasicInfo("00100", "HKEX"); });
    server.clearFaults();
    EXPECT_FALSE(info.valid);
}

TEST_F(WebServicesTest, EveryFailureLeavesTheCallerWithAFailureAndTheRightText)
{
    ASSERT_EQ(loginDemo(), 0);
    struct Case {
        WebServices::Fault fault;
        int transport;
        int code;
        const char* message;
    } cases[] = {
        {WebServices::Fault::ErrorCode, 0, 9999, "server error 9999"},
        {WebServices::Fault::HttpError, -1, -99999, ""},
        {WebServices::Fault::Drop, -1, -99999, ""},
        {WebServices::Fault::CutJson, 0, -99999, ""},
        {WebServices::Fault::Unparsable, 0, -99999, ""},
    };
    for (const Case& c : cases)
        expectFailure(c.fault, c.transport, c.code, c.message);
}

TEST_F(WebServicesTest, AStalledAnswerEndsAtTheTimeLimit)
{
    ASSERT_EQ(loginDemo(), 0);
    const WebBasisSettings::Limits before = WebBasisSettings::limits();
    WebBasisSettings::Limits quick = before;
    // Short, but long enough for the good call before the stall on a loaded machine (a
    // sanitized build's TLS work took over a second there).
    quick.postTotalTimeoutMs = 3000;
    WebBasisSettings::setLimits(quick);
    expectFailure(WebServices::Fault::Stall, -1, -99999, "");
    // The bodiless plain call of the area list has the same limit.
    server.setFault("/TorvexStock/stock/findAreaInfo", WebServices::Fault::Stall);
    std::vector<ReceiveAreaInfoData> areas;
    onFreshThread([&] { StockService::getAreaInfo(areas); });
    EXPECT_TRUE(areas.empty());
    WebBasisSettings::setLimits(before);
}

TEST_F(WebServicesTest, CredentialsNeverGoToAPlainHost)
{
    std::string config = server.configIni();
    const std::string https = "HttpHostNew=" + server.httpsHost();
    config.replace(config.find(https), https.size(), "HttpHostNew=http://" + server.httpsHost().substr(8));
    loadConfig(config);
    EXPECT_EQ(loginDemo(), -99999);
    EXPECT_EQ(count(server, "/TorvexStock/auth/userlogin"), 0u);
    EXPECT_TRUE(sys().getHeader().auth_code.isEmpty());
    // A verification code is a secret as well.
    ReceiveNomalHeader result;
    UserService::reqCheckVerifyCode(result, kDemo, QStringLiteral("123456"), 1);
    EXPECT_EQ(result.response_code, -99999);
    EXPECT_EQ(count(server, "/TorvexStock/user/checkverificationcode"), 0u);

}

// --- user service ---------------------------------------------------------------------------

TEST_F(WebServicesTest, LoginWithRightAndWrongPasswords)
{
    EXPECT_EQ(UserService::GetTerminal(1), 0);
    EXPECT_EQ(sys().getkey_code(), QStringLiteral("test-key"));

    EXPECT_EQ(UserService::Login(kDemo, QStringLiteral("wrong"), QStringLiteral("+86"), 1), WebServices::WrongLogin);
    EXPECT_TRUE(sys().getHeader().auth_code.isEmpty());
    EXPECT_TRUE(sys().getuser_name().isEmpty());
    // Nobody was looked up for a name that did not log in.
    EXPECT_EQ(count(server, "/torvexaccount/account/getIDInfo"), 0u);
    EXPECT_EQ(UserService::Login(kDemo, kDemoPassword, QStringLiteral("+852"), 1), WebServices::WrongLogin);

    const QPair<int, QString> valid = UserService::getVaildUser(kDemo, QStringLiteral("wrong"), QStringLiteral("+86"), 1);
    EXPECT_EQ(valid.first, WebServices::WrongLogin);
    EXPECT_EQ(valid.second, QStringLiteral("账号或密码错误"));

    ASSERT_EQ(loginDemo(), 0);
    EXPECT_EQ(sys().getuser_name(), kDemo);
    EXPECT_EQ(sys().getFoundsAccount(), kAccount);
    EXPECT_EQ(sys().getAccountType(), QStringLiteral("0")); // the demo account is a cash account
    EXPECT_EQ(sys().getuser_code(), QStringLiteral("U0000010001"));
    EXPECT_EQ(sys().getHeader().user_name, kDemo);
    EXPECT_EQ(sys().getHeader().key_code, QStringLiteral("test-key"));
    EXPECT_TRUE(sys().getHeader().user_password.isEmpty());
    const std::string equipment = sys().getEquipment();
    EXPECT_NE(equipment.find(";4:80012345;"), std::string::npos) << equipment;
    EXPECT_NE(equipment.find(";13:13800138000;"), std::string::npos) << equipment;
    // The password itself never went out.
    for (const auto& r : server.received())
        EXPECT_EQ(r.body.find("Demo1234"), std::string::npos) << r.target;

    AppUserHighPowerResponse rights;
    EXPECT_TRUE(UserService::getUserHighPower(sys().getHeader(), rights));
    EXPECT_TRUE(rights.hk_kcik);
    EXPECT_TRUE(rights.us_option);
    UserService::LoginOut();
    // The session is gone: the stored header no longer opens anything.
    EXPECT_FALSE(UserService::getUserHighPower(sys().getHeader(), rights));
    EXPECT_FALSE(rights.hk_kcik);
}

// The program's end waits for the logout a few seconds at most, also with the server frozen.
TEST_F(WebServicesTest, TheEndsLogoutIsBoundedWhateverTheServer)
{
    ASSERT_EQ(loginDemo(), 0);
    const std::string logout = "/TorvexStock/user/userlogout";
    server.setFault(logout, WebServices::Fault::Stall);
    const long usual = WebBasisSettings::limits().postTotalTimeoutMs;
    // The program's own services, whatever another test installed.
    IWebServices* const installed = IWebServices::instance();
    IWebServices::install(&sys());
    QElapsedTimer clock;
    clock.start();
    // The end's own limit: enough for the request to leave on a loaded machine, well under a
    // call's usual one.
    SarvikBLL::logOutWithin(SarvikBLL::kEndLogoutLimitMs);
    const qint64 took = clock.elapsed();
    IWebServices::install(installed);
    server.clearFaults();
    EXPECT_EQ(count(server, logout), 1u) << "the logout was sent";
    EXPECT_LT(took, usual / 2) << "the end waited the usual limit of a call";
    EXPECT_EQ(WebBasisSettings::limits().postTotalTimeoutMs, usual) << "later calls keep their limits";
    EXPECT_LE(SarvikBLL::kEndLogoutLimitMs, 3000);
}

// The program's end with the server holding its answers: the logout goes out within its own
// limit, then a call still waiting (a page's refresh on a thread of its pool) is given up at
// once rather than waited out, and the business library's end sends no second logout.
TEST_F(WebServicesTest, TheEndOfTheSessionLogsOutThenGivesUpTheCallsStillWaiting)
{
    ASSERT_EQ(loginDemo(), 0);
    const std::string logout = "/TorvexStock/user/userlogout";
    const std::string version = "/TorvexStock/user/getclientlastversioninfo";
    server.setFault(logout, WebServices::Fault::Stall);
    server.setFault(version, WebServices::Fault::Stall);
    IWebServices* const installed = IWebServices::instance();
    IWebServices::install(&sys());

    std::atomic<bool> refreshed{false};
    ResponseJsonTemplate<ReceiveNomalHeader, ReceiveVersionData> answer;
    std::thread refresh([&] {
        UserService::getVersion(answer);
        refreshed = true;
    });
    const bool asked = waitUntil([&] { return count(server, version) == 1; }, 20000);
    QElapsedTimer clock;
    clock.start();
    SarvikBLL::endWebSession();
    const qint64 ended = clock.elapsed();
    const bool givenUp = waitUntil([&] { return refreshed.load(); }, 1000);
    const qint64 refreshTook = clock.elapsed();
    if (!givenUp) server.stop(); // the refresh then ends with the connection
    refresh.join();
    SarvikBLL::logOutWithin(SarvikBLL::kEndLogoutLimitMs);
    IWebServices::install(installed);
    server.clearFaults();
    WebBasisAccess<WebServicesTestTag>::resumeTransfers();

    ASSERT_TRUE(asked) << "the refresh never reached the server";
    EXPECT_EQ(count(server, logout), 1u) << "one logout, sent before the giving up";
    EXPECT_LT(ended, SarvikBLL::kEndLogoutLimitMs + 1000);
    EXPECT_TRUE(givenUp) << "the waiting refresh was not given up (" << refreshTook << " ms)";
    EXPECT_EQ(transportCode(answer), -1) << "a call given up reads as failed";
}

// As a broker's login: a few wrong passwords in a row lock the number for a while with a code
// of its own, the right password included; after the while, a right password logs in.
TEST_F(WebServicesTest, WrongPasswordsInARowLockTheLoginForAWhile)
{
    auto clock = std::make_shared<QV::Testing::ServerClock>();
    clock->set(1765000000000LL, false);
    server.setClock(clock);
    const QString wrong = QStringLiteral("wrong");
    for (int i = 1; i < WebServices::kLoginLockAfterFailures; ++i)
        ASSERT_EQ(UserService::Login(kDemo, wrong, QStringLiteral("+86"), 1), WebServices::WrongLogin) << i;
    EXPECT_EQ(UserService::Login(kDemo, wrong, QStringLiteral("+86"), 1), WebServices::LoginLocked);
    EXPECT_EQ(UserService::Login(kDemo, kDemoPassword, QStringLiteral("+86"), 1), WebServices::LoginLocked);
    // Another number is not touched by it.
    EXPECT_EQ(UserService::Login(QStringLiteral("13900139000"), QStringLiteral("Plain999"), QStringLiteral("+86"), 1), 0);
    clock->advance(WebServices::kLoginLockMs - 1);
    EXPECT_EQ(UserService::Login(kDemo, kDemoPassword, QStringLiteral("+86"), 1), WebServices::LoginLocked);
    clock->advance(1);
    EXPECT_EQ(loginDemo(), 0);
    // The count starts again after a good login: one wrong password is only wrong.
    EXPECT_EQ(UserService::Login(kDemo, wrong, QStringLiteral("+86"), 1), WebServices::WrongLogin);
    EXPECT_EQ(loginDemo(), 0);
}

// The program's end logs out only a user who logged in: ended at its agreement or login form,
// it sends nothing, also before any service address is known.
TEST_F(WebServicesTest, LogoutWithoutALoginSendsNothing)
{
    const std::string logout = "/TorvexStock/user/userlogout";
    UserService::LoginOut();
    EXPECT_EQ(count(server, logout), 0u);
    loadConfig(std::string());
    ASSERT_TRUE(sys().getHttpHost().isEmpty());
    UserService::LoginOut();
    EXPECT_EQ(count(server, logout), 0u);
    loadConfig(server.configIni());
    ASSERT_EQ(loginDemo(), 0);
    UserService::LoginOut();
    EXPECT_EQ(count(server, logout), 1u);
}

TEST_F(WebServicesTest, RegisterAndResetThroughTheCodeFlow)
{
    const QString phone = QStringLiteral("13700137000");
    ReceiveNomalHeader result;
    // No code is texted for what cannot follow: a registration of a known number, a reset
    // of an unknown one.
    UserService::requstVerifyCode(result, kDemo, 1, QStringLiteral("+86"), QStringLiteral("1"), 1);
    EXPECT_EQ(result.response_code, WebServices::UserExists);
    EXPECT_TRUE(server.lastSmsCode(kDemo.toStdString()).empty());
    UserService::requstVerifyCode(result, phone, 2, QStringLiteral("+86"), QStringLiteral("1"), 1);
    EXPECT_EQ(result.response_code, WebServices::UnknownNumber);
    EXPECT_TRUE(server.lastSmsCode(phone.toStdString()).empty());
    UserService::requstVerifyCode(result, phone, 1, QStringLiteral("+86"), QStringLiteral("1"), 1);
    ASSERT_EQ(result.response_code, 0);
    const QString code = QString::fromStdString(server.lastSmsCode(phone.toStdString()));
    ASSERT_EQ(code.size(), 6);

    // The refusal of a wrong code reaches the caller in the service's words, in the language
    // the request's user agent names.
    const LTranslater::Language language = LTranslater::lg;
    for (const auto& [lg, text] : {std::make_pair(LTranslater::English, QStringLiteral("Wrong verification code.")),
                                   std::make_pair(LTranslater::Chinese, QStringLiteral("验证码错误"))}) {
        SCOPED_TRACE(static_cast<int>(lg));
        LTranslater::lg = lg;
        sys().Initialize();
        loadConfig(server.configIni());
        result = ReceiveNomalHeader();
        UserService::reqCheckVerifyCode(result, phone, QStringLiteral("000000") == code ? "111111" : "000000", 1);
        EXPECT_EQ(result.response_code, WebServices::WrongVerifyCode);
        EXPECT_EQ(result.error_message, text);
    }
    LTranslater::lg = language;
    sys().Initialize();
    loadConfig(server.configIni());

    SendRegistData reg;
    reg.mobile_phone_number = phone;
    reg.phone_verify_code = code;
    reg.user_password = md5Of(QStringLiteral("NewPass1"));
    reg.area_country_code = QStringLiteral("+86");
    reg.install_type = QStringLiteral("pc");
    reg.user_type = 1;
    result = ReceiveNomalHeader();
    UserService::requstRegist(result, &reg, 1);
    ASSERT_EQ(result.response_code, 0) << server.lastRejection();
    EXPECT_EQ(UserService::Login(phone, QStringLiteral("NewPass1"), QStringLiteral("+86"), 1), 0);

    SendModifyPasswdData reset;
    reset.mobile_phone_number = phone;
    reset.user_password = md5Of(QStringLiteral("Changed2"));
    reset.area_country_code = QStringLiteral("+86");
    reset.user_type = 1;
    UserService::requstResetPasswd(result, &reset, QStringLiteral("+86"), 1);
    EXPECT_EQ(result.response_code, WebServices::NotVerified);

    UserService::requstVerifyCode(result, phone, 2, QStringLiteral("+86"), QStringLiteral("1"), 1);
    UserService::reqCheckVerifyCode(result, phone, QString::fromStdString(server.lastSmsCode(phone.toStdString())), 1);
    ASSERT_EQ(result.response_code, 0);
    UserService::requstResetPasswd(result, &reset, QStringLiteral("+86"), 1);
    ASSERT_EQ(result.response_code, 0);
    EXPECT_EQ(UserService::Login(phone, QStringLiteral("NewPass1"), QStringLiteral("+86"), 1), WebServices::WrongLogin);
    EXPECT_EQ(UserService::Login(phone, QStringLiteral("Changed2"), QStringLiteral("+86"), 1), 0);
}

// --- account service ------------------------------------------------------------------------

TEST_F(WebServicesTest, TradeLoginOrdersCancelAndPasswordChange)
{
    ASSERT_EQ(loginDemo(), 0);
    QVector<QString> result = tradeLogin(QStringLiteral("999999"));
    EXPECT_EQ(result[0], QStringLiteral("0"));
    EXPECT_EQ(result[1], QString::number(WebServices::WrongTradePassword));
    EXPECT_FALSE(result[2].isEmpty());
    EXPECT_TRUE(sys().tradeLoginData.account.isEmpty());

    result = tradeLogin(QStringLiteral("135790"));
    ASSERT_EQ(result[1], QStringLiteral("0")) << server.lastRejection();
    EXPECT_EQ(sys().tradeLoginData.type, QStringLiteral("0")); // the answer's: the demo is a cash account
    EXPECT_EQ(sys().tradeLoginData.account, kAccount);

    AppEntrustRequestData orders;
    ResponseJsonTemplate<ReceiveNomalHeader, AppEntrustResponseData> ordersAnswer;
    AccountService::GetEntrustData(orders, ordersAnswer);
    ASSERT_EQ(ordersAnswer.header.response_code, 0) << server.lastRejection();
    EXPECT_EQ(ordersAnswer.data.details.size(), 4);
    EXPECT_EQ(orders.login.account, kAccount);
    EXPECT_EQ(orders.login.password, sys().tradeLoginData.password);

    AppCancelOrderRequestData cancel;
    ResponseJsonTemplate<ReceiveNomalHeader, ReceiveResponseEmptData> cancelAnswer;
    AccountService::SetCancelOrder(cancel, cancelAnswer);
    EXPECT_EQ(cancelAnswer.header.response_code, 0) << server.lastRejection();

    // The password change needs the SMS code of the signed request.
    QVector<QString> sms(4);
    AccountService::getSmsVerifyCodeByFundsAccount(kDemo, QStringLiteral("+86"), sms);
    ASSERT_EQ(sms[1], QStringLiteral("0")) << server.lastRejection();
    QString account = kAccount, oldPw = QStringLiteral("135790"), newPw = QStringLiteral("246802");
    QString wrongCode = QStringLiteral("x");
    ResponseJsonTemplate<ReceiveNomalHeader, ReceiveResponseEmptData> change;
    AccountService::AlterAccountPassword(account, oldPw, newPw, wrongCode, change);
    EXPECT_EQ(change.header.response_code, WebServices::WrongVerifyCode);
    QString code = QString::fromStdString(server.lastSmsCode(kDemo.toStdString()));
    AccountService::AlterAccountPassword(account, oldPw, newPw, code, change);
    ASSERT_EQ(change.header.response_code, 0) << server.lastRejection();
    EXPECT_EQ(tradeLogin(QStringLiteral("135790"))[1], QString::number(WebServices::WrongTradePassword));
    EXPECT_EQ(tradeLogin(QStringLiteral("246802"))[1], QStringLiteral("0"));

    // No password, clear or hashed as the user typed it, is in any body.
    for (const auto& r : server.received()) {
        EXPECT_EQ(r.body.find("135790"), std::string::npos) << r.target;
        EXPECT_EQ(r.body.find("246802"), std::string::npos) << r.target;
    }
}

TEST_F(WebServicesTest, TradeLoginFailureKeepsThePreviousTradeLogin)
{
    ASSERT_EQ(loginDemo(), 0);
    ASSERT_EQ(tradeLogin(QStringLiteral("135790"))[1], QStringLiteral("0"));
    const QString password = sys().tradeLoginData.password;
    server.setFault("/auth/loginauthorization", WebServices::Fault::Drop);
    const QVector<QString> result = tradeLogin(QStringLiteral("135790"));
    // The transfer's code (nothing received, or a receive error, as the drop falls).
    EXPECT_NE(result[0], QStringLiteral("0")) << "the call failed: no refusal was read";
    EXPECT_EQ(result[1], QStringLiteral("-99999"));
    EXPECT_EQ(sys().tradeLoginData.password, password);
    EXPECT_EQ(sys().tradeLoginData.type, QStringLiteral("0"));
}

// A trade login whose call did not take place says why (the transfer's code), never the
// unread header's code as a refusal: no answer in time, an unverified server identity.
TEST_F(WebServicesTest, ATradeLoginThatDidNotTakePlaceSaysWhy)
{
    ASSERT_EQ(loginDemo(), 0);
    const WebBasisSettings::Limits before = WebBasisSettings::limits();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int transport;
    } cases[] = {
        {"stalled", [&] {
             WebBasisSettings::Limits quick = before;
             quick.postTotalTimeoutMs = 3000;
             WebBasisSettings::setLimits(quick);
             server.setFault("/auth/loginauthorization", WebServices::Fault::Stall);
         }, CURLE_OPERATION_TIMEDOUT},
        // A restarted server with a new authority: the one the terminal trusts signed nothing of it.
        {"another authority", [] { WebBasisSettings::setExtraCaFile(QV::Testing::testCertificates().otherCaFile); },
         CURLE_PEER_FAILED_VERIFICATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        QVector<QString> result;
        onFreshThread([&] { result = tradeLogin(QStringLiteral("135790")); });
        WebBasisSettings::setLimits(before);
        WebBasisSettings::setExtraCaFile(server.caFile());
        server.clearFaults();
        EXPECT_EQ(result[0], QString::number(c.transport));
        EXPECT_EQ(result[1], QStringLiteral("-99999"));
    }
}

TEST_F(WebServicesTest, FirstTradePasswordAndItsState)
{
    ASSERT_EQ(UserService::Login(QStringLiteral("85291234567"), QStringLiteral("Hk123456"), QStringLiteral("+852"), 1), 0);
    EXPECT_FALSE(AccountService::getUserPassword()); // status "5": none set yet
    // The order system is told every trade password set, so that it checks the same one.
    std::mutex toldMutex;
    std::vector<std::pair<std::string, std::string>> told;
    server.setTradePasswordSink([&](const std::string& account, const std::string& password) {
        std::lock_guard<std::mutex> lock(toldMutex);
        told.emplace_back(account, password);
    });
    QVector<QString> result(3);
    AccountService::setTransPwd(QStringLiteral("112233"), result);
    ASSERT_EQ(result[1], QStringLiteral("0")) << server.lastRejection();
    EXPECT_TRUE(AccountService::getUserPassword());
    WebServices::User hk;
    ASSERT_TRUE(server.user("85291234567", hk));
    EXPECT_EQ(hk.tradePassword, "112233");
    // The password change carries the user's own area code (+852 here).
    QVector<QString> login(3);
    QString account = QStringLiteral("80098765"), oldPw = QStringLiteral("112233"), newPw = QStringLiteral("445566"), none;
    AccountService::login(account, oldPw, none, login);
    ASSERT_EQ(login[1], QStringLiteral("0")) << server.lastRejection();
    AccountService::getSmsVerifyCodeByFundsAccount(QStringLiteral("85291234567"), QStringLiteral("+852"), login);
    QString code = QString::fromStdString(server.lastSmsCode("85291234567"));
    ResponseJsonTemplate<ReceiveNomalHeader, ReceiveResponseEmptData> change;
    AccountService::AlterAccountPassword(account, oldPw, newPw, code, change);
    EXPECT_EQ(change.header.response_code, 0) << server.lastRejection();
    {
        std::lock_guard<std::mutex> lock(toldMutex);
        const std::vector<std::pair<std::string, std::string>> expected{{"80098765", "112233"}, {"80098765", "445566"}};
        EXPECT_EQ(told, expected);
    }
    server.setTradePasswordSink(nullptr);
    server.setFault("/torvexaccount/account/getFundsAccountV3", WebServices::Fault::ErrorCode);
    EXPECT_FALSE(AccountService::getUserPassword()); // a failed request is no "password set"
}

TEST_F(WebServicesTest, BindingStateAndTables)
{
    // The market states follow the server clock's phases: a trading mainland, a closed New York.
    auto clock = std::make_shared<QV::Testing::ServerClock>();
    clock->forcePhase(QV::Testing::ServerClock::Market::Mainland, QV::Testing::ServerClock::Phase::Continuous);
    clock->forcePhase(QV::Testing::ServerClock::Market::US, QV::Testing::ServerClock::Phase::Closed);
    server.setClock(clock);
    ASSERT_EQ(loginDemo(), 0);
    QVector<QString> result(3);
    AccountService::GetIsBind(result);
    EXPECT_EQ(result[1], QString::number(WebServices::DeviceNotBound));
    AccountService::getSmsVerifyCodeByFundsAccount(kDemo, QStringLiteral("+86"), result);
    AccountService::GetBindInfo(kAccount, QStringLiteral("Vozud1"), kDemo,
                                QString::fromStdString(server.lastSmsCode(kDemo.toStdString())), result);
    ASSERT_EQ(result[1], QStringLiteral("0")) << server.lastRejection();
    AccountService::GetIsBind(result);
    EXPECT_EQ(result[1], QStringLiteral("0"));
    qint64 serverTime = 0;
    AccountService::GetServerDateTime(serverTime);
    // Answers carry the server's clock in milliseconds.
    EXPECT_NEAR(static_cast<double>(serverTime), static_cast<double>(QV::Base::Common::WallClock::nowMs()), 120000.0);

    QHash<int, QString> states;
    AccountService::getExchangeState(states);
    EXPECT_EQ(states.size(), 3);
    EXPECT_EQ(sys().getUstradeState(), 5);
    server.setFault("/TorvexStock/stock/getStockTimeStatus", WebServices::Fault::CutJson);
    AccountService::getExchangeState(states);
    EXPECT_TRUE(states.isEmpty());
    EXPECT_EQ(sys().getUstradeState(), 5);

    AccountService::getOmsErrorMessage();
    EXPECT_EQ(OmsErrorMessage::errorMsg(QStringLiteral("OMS_1001")), QString::fromUtf8("资金不足"));
    AccountService::getUsConditionInfo();
    EXPECT_EQ(sys().getUsCondition(QStringLiteral("C2")).description, QStringLiteral("Stop-limit order"));
    EXPECT_DOUBLE_EQ(sys().getUsCondition(QStringLiteral("C2")).condition_trigger_ratio, 0.1);

    // A picture code, once asked for, is what the trade login must carry.
    QVector<QString> pic(3);
    AccountService::GetTradePinPic(kAccount, QStringLiteral("Vozud1"), pic);
    EXPECT_EQ(pic[1], QStringLiteral("0"));
    EXPECT_FALSE(pic[2].isEmpty());
    EXPECT_EQ(tradeLogin(QStringLiteral("135790"))[1], QString::number(WebServices::WrongVerifyCode));
    QVector<QString> ok(3);
    QString account = kAccount, pw = QStringLiteral("135790");
    QString code = QString::fromStdString(server.lastPictureCode(kAccount.toStdString()));
    AccountService::login(account, pw, code, ok);
    EXPECT_EQ(ok[1], QStringLiteral("0")) << server.lastRejection();
}

// --- stock and hot-topic services ---------------------------------------------------------

TEST_F(WebServicesTest, StockDataAgreesWithTheInstrumentList)
{
    ASSERT_EQ(loginDemo(), 0);
    const ServiceStockInfo tencent = StockService::getStockBasicInfo("00100", "HKEX");
    ASSERT_TRUE(tencent.valid);
    EXPECT_NEAR(tencent.lastPrice, (10.0 + 100 * 0.37) * 1.012, 0.001);
    EXPECT_EQ(tencent.tickType, 2);
    EXPECT_TRUE(tencent.isMargin);
    EXPECT_FALSE(StockService::getStockBasicInfo("99999", "HKEX").valid);

    StockRelateInfo relate;
    StockService::getStockStatus("00001", "HKEX", &relate);
    EXPECT_EQ(relate.relateType, 1);
    EXPECT_EQ(relate.relateCode, QStringLiteral("600000"));
    EXPECT_DOUBLE_EQ(relate.exchangeRate, 0.9123);

    ResponseJsonTemplate<ReceiveNomalHeader, ResponseListDataTemplate<ReceiveStockSort>> sorted;
    StockService::GetStockSort({"HKEX", "", "rise", "desc", "10", "50"}, sorted);
    ASSERT_EQ(sorted.header.response_code, 0);
    ASSERT_EQ(sorted.data.size(), 50);
    EXPECT_EQ(sorted.data.first().order, 11);
    EXPECT_EQ(sorted.data.first().exchange, QStringLiteral("HKEX"));

    SendKLineData k;
    k.code = QStringLiteral("AAPL");
    k.exchange = QStringLiteral("NASDAQ");
    k.ktype = QStringLiteral("dk");
    ResponseListDataTemplate<ReceiveKLineData> bars;
    StockService::getStockKLine(k, bars);
    ASSERT_EQ(bars.size(), 200);
    EXPECT_TRUE(bars.first().dateTime.isValid());
    for (int i = 1; i < bars.size(); ++i)
        ASSERT_LT(bars[i - 1].dateTime, bars[i].dateTime);

    QList<OptionMarket> calls, puts;
    StockService::getOptionData(QStringLiteral("AAPL"), QString(), calls, puts);
    EXPECT_EQ(calls.size(), 500);
    EXPECT_EQ(puts.size(), 500);
    EXPECT_FALSE(sys().getOptionDate(QStringLiteral("AAPL")).isEmpty());

    double rate = 1.0;
    EXPECT_TRUE(StockService::getExrate(rate));
    EXPECT_DOUBLE_EQ(rate, 0.9123);
    server.setFault("/TorvexStock/stock/getROE", WebServices::Fault::Unparsable);
    rate = 7.0;
    EXPECT_FALSE(StockService::getExrate(rate));
    EXPECT_DOUBLE_EQ(rate, 7.0);
}

TEST_F(WebServicesTest, AreaListIsReplacedByEachLoad)
{
    QSignalSpy spy(&sys(), &SystemSingleton::sigAreaInfo);
    sys().loadAreaInfo();
    ASSERT_EQ(sys().getAreaInfoList().size(), 7u);
    EXPECT_EQ(sys().getAreaInfoList().front().area_country_code, QStringLiteral("+86"));
    sys().loadAreaInfo();
    EXPECT_EQ(sys().getAreaInfoList().size(), 7u);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(server.received("/TorvexStock/stock/findAreaInfo").front().rawBody, "");
}

TEST_F(WebServicesTest, HotTopicListsAreReplacedOnlyBySuccess)
{
    ASSERT_EQ(loginDemo(), 0);
    ResponseListDataTemplate<ReceiveNewsData> news;
    news.append(ReceiveNewsData());
    StockHotService::GetNews("00100", "HKEX", "50", news, 5, 0);
    ASSERT_EQ(news.size(), 5);
    EXPECT_FALSE(news.first().title.isEmpty());
    const auto sent = server.received("/TorvexStock/hot/getHotSubject").back().body;
    EXPECT_NE(sent.find("\"channel\": \"50\""), std::string::npos) << sent;
    EXPECT_NE(sent.find("\"amount\": 5"), std::string::npos) << sent;

    server.setFault("/TorvexStock/hot/getHotSubject", WebServices::Fault::ErrorCode);
    StockHotService::GetNews("00100", "HKEX", "50", news, 3, 0);
    EXPECT_EQ(news.size(), 5);
    server.clearFaults();
    StockHotService::GetNews("00100", "HKEX", "50", news, 0, 0);
    EXPECT_TRUE(news.isEmpty());

    ResponseListDataTemplate<ReceiveStockInfoData> hot;
    StockHotService::GetStockInfo(1, QStringLiteral("20240701"), hot);
    EXPECT_FALSE(hot.isEmpty());
}

// --- known answers, from the OpenSSL command line -----------------------------------------

TEST(WebServiceVectors, LoginHashAndProtectedFieldsMatchIndependentVectors)
{
    std::ifstream in(QV_TEST_DATA_DIR "/webservices/vectors.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const QStringList f = QString::fromStdString(line).split(QLatin1Char('|'));
        if (f[0] == QLatin1String("login")) {
            EXPECT_EQ(md5Of(f[2]), f[4]);
            EXPECT_EQ(UserService::loginHash(f[1], f[2], f[3].toLongLong()), f[5]);
        } else if (f[0] == QLatin1String("aes")) {
            EXPECT_EQ(AccountService::protectPassword(f[2], f[1].toUtf8()), f[3]) << line;
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
    // A 16-byte password gains a whole block; the longest allowed fits, one more byte does not.
    EXPECT_EQ(AccountService::protectPassword(QString(16, 'a'), "8001234580012345").size(), 44);
    EXPECT_EQ(AccountService::protectPassword(QString(), "8001234580012345").size(), 24);
    EXPECT_FALSE(AccountService::protectPassword(QString(239, 'a'), "8001234580012345").isEmpty());
    EXPECT_TRUE(AccountService::protectPassword(QString(240, 'a'), "8001234580012345").isEmpty());
}

TEST_F(WebServicesTest, TheDownloadedConfigLeadsToTheseServices)
{
    loadConfig("");
    const std::string folder = ::testing::TempDir();
    const QString download = QString::fromStdString(folder + "config-download-" + std::to_string(::getpid()) + ".ini");
    const QString working = QString::fromStdString(folder + "config-working-" + std::to_string(::getpid()) + ".ini");
    bool ok = false;
    WebBasisAPI::downFiledat(QString::fromStdString(server.httpsHost() + "/pc_config/config.ini"), download, ok, QString());
    ASSERT_TRUE(ok);
    ASSERT_TRUE(SystemSingleton::installConfigIni(download, working));
    sys().loadConfig(working);
    QFile::remove(download);
    QFile::remove(working);
    EXPECT_EQ(sys().getHttpsAccount().toStdString(), server.httpsHost());
    EXPECT_EQ(sys().getAreaHost().toStdString(), server.plainHost());
    EXPECT_EQ(loginDemo(), 0);
}

TEST(WebServiceOptionExpiry, TheFirstExpiryAWeekAwayIsCountedInDays)
{
    ReceiveSoptionDate dates;
    dates.maturity_dates = {QStringLiteral("2024/05/30"), QStringLiteral("2024/06/03"), QStringLiteral("2024/06/04"),
                            QStringLiteral("2024/06/21")};
    // 3 June is six days after 28 May (though 75 apart as yyyyMMdd numbers); 4 June is seven.
    EXPECT_EQ(dates.firstMaturityAfter(QDate(2024, 5, 28), 6), QStringLiteral("2024/06/04"));
    EXPECT_TRUE(dates.firstMaturityAfter(QDate(2024, 6, 20), 6).isEmpty());
}

// The server time comes with the answer to the binding check: a computer not bound yet gets the
// time and a note in the log, and only a request without an answer is logged as an error.
TEST_F(WebServicesTest, ServerTimeOfAnUnboundComputerIsNoError)
{
    const std::string file = ::testing::TempDir() + "servertime-log-" + std::to_string(::getpid()) + ".log";
    std::remove(file.c_str());
    ::setenv("QV_TEST_LOG_FILE", file.c_str(), 1);
    QV::Base::Common::Log::uninit(); // whatever an earlier test configured
    QV::Base::Common::Log::init(QV_TEST_DATA_DIR "/webservices/log-config.xml");
    ASSERT_EQ(loginDemo(), 0);
    QVector<QString> bound(3);
    AccountService::GetIsBind(bound);
    ASSERT_EQ(bound[1], QString::number(WebServices::DeviceNotBound));
    qint64 serverTime = 0;
    AccountService::GetServerDateTime(serverTime);
    EXPECT_NEAR(static_cast<double>(serverTime), static_cast<double>(QV::Base::Common::WallClock::nowMs()), 120000.0);
    server.setFault("/exchange/checkDevice", WebServices::Fault::Drop);
    qint64 untouched = 7;
    AccountService::GetServerDateTime(untouched);
    EXPECT_EQ(untouched, 7);
    QV::Base::Common::Log::uninit();

    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.find("GetServerTime: ") != std::string::npos) lines.push_back(line);
    const std::string notBound = "GetServerTime: response_code=" + std::to_string(WebServices::DeviceNotBound);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("INFO ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(notBound), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].rfind("ERROR ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("GetServerTime: response_code=-99999"), std::string::npos) << lines[1];
    std::remove(file.c_str());
}

TEST_F(WebServicesTest, LogsNameThePathAndNeverTheContent)
{
    const std::string file = ::testing::TempDir() + "webservices-log-" + std::to_string(::getpid()) + ".log";
    std::remove(file.c_str());
    ::setenv("QV_TEST_LOG_FILE", file.c_str(), 1);
    QV::Base::Common::commonLibInit(QV_TEST_DATA_DIR "/webservices/log-config.xml");
    ASSERT_EQ(loginDemo(), 0);
    QVector<QString> result(3);
    QString account = kAccount, password = QStringLiteral("135790"), code;
    AccountService::login(account, password, code, result);
    ASSERT_EQ(result[1], QStringLiteral("0"));
    server.setFault("/exchange/getDepute", WebServices::Fault::Drop);
    AppEntrustRequestData orders;
    ResponseJsonTemplate<ReceiveNomalHeader, AppEntrustResponseData> answer;
    AccountService::GetEntrustData(orders, answer);

    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string log = ss.str();
    // The logged call marks its four steps with the path, also when the transport fails.
    for (const char* path : {"/auth/loginauthorization", "/exchange/getDepute"})
        for (const char* step : {"Start:", "Start_httpsPostData:", "End_httpsPostData:", "Over:"}) {
            const std::string line = std::string("WebBasisAPI::httpsPost ") + step + path;
            EXPECT_NE(log.find(line), std::string::npos) << line;
        }
    for (const QString& secret : {password, sys().tradeLoginData.password, sys().tradeHeader.auth_code,
                                  sys().tradeHeader.user_password, sys().getHeader().auth_code}) {
        ASSERT_FALSE(secret.isEmpty());
        EXPECT_EQ(log.find(secret.toStdString()), std::string::npos) << "a secret is in the log";
    }
    std::remove(file.c_str());
}
