#include <SarvikLoglinDilog/LoginController.h>

#include <SarvikLoglinDilog/ServerLineFiles.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/UserService.h>
#include <SarvikBLL/communication/CommunicationManager.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikCore/QDirOrQFileHelper.h>
#include <SarvikCore/WebBasisAPI.h>
#include <SharedGlobals/LTranslater.h>

#include <QV/Base/Common/LogMacros.h>

#include <QSettings>
#include <QTimer>

namespace {

std::atomic<long long> g_acceptLimitMs{60000};

} // namespace

QString LoginController::unansweredText(int transportError)
{
    // libcurl: 28 no answer in time, 60 the server's certificate failed its check.
    if (transportError == 28) return LTranslater::getTranstext(kTextNoAnswerInTime);
    if (transportError == 60) return LTranslater::getTranstext(kTextIdentityUnverified);
    return LTranslater::getTranstext(kTextNoNetwork);
}

void LoginController::setAcceptLimit(std::chrono::milliseconds limit)
{
    g_acceptLimitMs = limit.count();
}

std::chrono::milliseconds LoginController::acceptLimit()
{
    return std::chrono::milliseconds(g_acceptLimitMs.load());
}

LoginController::LoginController()
{
    SettingSingleton* settings = SettingSingleton::getInstance();
    QSettings app(settings->getAppIni(), QSettings::IniFormat);
    if (app.contains(QStringLiteral("User/UserName"))) m_userName = app.value(QStringLiteral("User/UserName")).toString();
    settings->loadLoginData();
    QVector<LoginUserData> rows;
    if (LoginUserdll* table = LocalMemoryCache::getInstance()->getUser()) table->selectdataBase(rows);
    // The saved password and boxes belong to the number the form shows: an application file
    // that lost the number (cut short, damaged) shows no password and logs nobody in.
    // That is normally the first row (the last login); look for it, as two logins may share a
    // stamp or the clock may have been set back since.
    for (const LoginUserData& row : rows) {
        if (m_userName.isEmpty() || row.number != m_userName) continue;
        m_remember = row.isRemenber != 0;
        m_autoLogin = row.isauto != 0;
        m_password = row.password;
        m_areaCode = row.areacode;
        break;
    }
    for (const LoginUserData& row : rows) m_users[row.areacode].append(row);

    StockDataCenter* centre = StockDataCenter::getInstance();
    m_stateConnection = centre->sigLoadMessage.connect([this, gate = m_gate](int status, int state, QString text) {
        std::shared_lock<std::shared_mutex> pass(gate->mutex);
        if (gate->open) onStationState(status, state, std::move(text));
    });
    // The centre announces an acceptance only once its table is filled; the link's own state
    // tells an acceptance that came first, so it is not lost.
    m_authConnection = CommunicationManager::getInstance().sigStationState.connect([this, gate = m_gate](int state) {
        std::shared_lock<std::shared_mutex> pass(gate->mutex);
        if (gate->open) onQuoteAuthenticated(state);
    });
}

LoginController::~LoginController()
{
    m_stateConnection.disconnect();
    m_authConnection.disconnect();
    {
        std::unique_lock<std::shared_mutex> close(m_gate->mutex);
        m_gate->open = false;
    }
    if (m_files.joinable()) m_files.join();
}

void LoginController::stop()
{
    m_stopped.store(true);
    std::unique_lock<std::shared_mutex> close(m_gate->mutex);
    m_gate->open = false;
}

QVector<LoginUserData> LoginController::getSavedUsers(const QString& areaCode) const
{
    return m_users.value(areaCode);
}

void LoginController::saveLogin(const QString& account, const QString& password, const QString& areaCode,
                                bool autoLogin, bool remember)
{
    QSettings app(SettingSingleton::getInstance()->getAppIni(), QSettings::IniFormat);
    app.setValue(QStringLiteral("User/UserName"), account);
    LoginUserData row;
    row.number = account;
    // Nothing to remember: no password is kept at all.
    row.password = (remember || autoLogin) ? password : QString();
    row.areacode = areaCode;
    row.isauto = autoLogin ? 1 : 0;
    row.isRemenber = remember ? 1 : 0;
    SystemSingleton::getInstance()->setUserAuto(autoLogin);
    if (LoginUserdll* table = LocalMemoryCache::getInstance()->getUser()) table->saveData(row);
}

void LoginController::deleteUser(const QString& areaCode, const QString& account)
{
    auto it = m_users.find(areaCode);
    if (it != m_users.end()) {
        for (int i = 0; i < it->size(); ++i) {
            if (it->at(i).number == account) {
                it->remove(i);
                break;
            }
        }
    }
    if (LoginUserdll* table = LocalMemoryCache::getInstance()->getUser()) table->deleteData(account);
}

void LoginController::slotLoadArea()
{
    if (stopped()) return;
    SystemSingleton::getInstance()->loadAreaInfo();
}

void LoginController::login(const QString& account, const QString& password, const QString& areaCode)
{
    if (stopped()) return;
    m_userName = account;
    unsigned attempt = 0;
    {
        std::lock_guard<std::mutex> lock(m_attemptMutex);
        attempt = ++m_attempt;
        m_pending = true;
        m_authenticated = false;
        m_loaded = false;
    }
    if (SettingSingleton::getInstance()->getVersions().contains(QStringLiteral("Beta"))) {
        const QPair<int, QString> valid = UserService::getVaildUser(account, password, areaCode, 1);
        if (stopped()) return;
        if (valid.first != 0 && WebBasisAPI::lastPostError() != 0) {
            finish(attempt, false, unansweredText(WebBasisAPI::lastPostError()), Failure::Unanswered);
            return;
        }
        if (valid.first != 0) {
            // A refusal the interface has a text for reads in the interface's language; the
            // server's own text only for one it does not know.
            const QString own = LTranslater::errorMsg(valid.first);
            finish(attempt, false, own.isEmpty() ? valid.second : own);
            return;
        }
    }
    const int code = UserService::Login(account, password, areaCode, 1);
    // The form closed while the web answered: the attempt goes no further.
    if (stopped()) return;
    if (code != 0) {
        // Read on this thread, right after its post: why no answer was read.
        const int why = WebBasisAPI::lastPostError();
        if (why != 0) {
            finish(attempt, false, unansweredText(why), Failure::Unanswered);
            return;
        }
        const QString known = LTranslater::errorMsg(code);
        finish(attempt, false, known.isEmpty() ? LTranslater::getTranstext(kTextNoReason).arg(code) : known);
        return;
    }
    startFiles();
    downloadPicture();
    if (stopped()) return;

    SystemSingleton* sys = SystemSingleton::getInstance();
    sys->setQuoteServer(sys->getCurrentLinkName());
    const QString address = sys->getQuoteServer();
    if (address.isEmpty()) {
        finish(attempt, false, LTranslater::getTranstext(40));
        return;
    }
    // The wait for the acceptance has a limit: a silent or unreachable server ends the attempt.
    // Once the server has accepted, what is left is loading the instrument files, whose
    // downloads have limits of their own: a slow load is not a failed quote connection.
    const auto limit = acceptLimit();
    QTimer::singleShot(static_cast<int>(limit.count()), this, [this, attempt] {
        {
            std::lock_guard<std::mutex> lock(m_attemptMutex);
            if (m_authenticated) return;
        }
        finish(attempt, false, SystemSingleton::getInstance()->getCurrentLinkName() + LTranslater::getTranstext(41),
               Failure::QuoteLost);
    });
    StockDataCenter* centre = StockDataCenter::getInstance();
    centre->login(address.toStdString(), account.toStdString());
    SettingSingleton::getInstance()->InitializeCurrentUserData();
    centre->loginSucess();
}

void LoginController::startFiles()
{
    // Never two downloads at once: the previous attempt's finishes first.
    if (m_files.joinable()) m_files.join();
    m_files = std::thread([] {
        try {
            StockDataCenter::getInstance()->downFile(true);
        } catch (const std::exception& e) {
            QV_LOG_ERROR("", "LoginController instrument files: %s", e.what());
        }
    });
}

void LoginController::downloadPicture()
{
    SystemSingleton* sys = SystemSingleton::getInstance();
    const QString photo = sys->getUserInfo().user_info.photo_url;
    if (photo.isEmpty()) return;
    // The server's text names only the file inside the user's picture folder.
    const QString name = ServerLineFiles::plainFileName(photo);
    if (name.isEmpty()) {
        QV_LOG_WARN("", "LoginController: picture name refused");
        return;
    }
    const QString folder = SettingSingleton::getInstance()->getRootDir() +
                           SettingSingleton::userFolderName(sys->getuser_name()) + QStringLiteral("/Images/");
    QDirOrQFileHelper::isDirExist(folder);
    const QString local = folder + name;
    sys->setUserImageUrl(local);
    bool ok = false;
    WebBasisAPI::downFile(sys->getUserImageBaseUrl() + photo, local, ok, QStringLiteral("application/json;charset=UTF-8"));
}

void LoginController::onQuoteAuthenticated(int state)
{
    unsigned attempt = 0;
    {
        std::lock_guard<std::mutex> lock(m_attemptMutex);
        if (!m_pending) return;
        m_authenticated = state == 0;
        if (!(m_authenticated && m_loaded)) return;
        attempt = m_attempt;
    }
    finish(attempt, true, QString());
}

void LoginController::onStationState(int status, int /*state*/, QString text)
{
    unsigned attempt = 0;
    {
        std::lock_guard<std::mutex> lock(m_attemptMutex);
        if (!m_pending) return;
        attempt = m_attempt;
        if (status == 0) {
            // With a text: the acceptance of a filled centre; without: the files are loaded.
            if (text.isEmpty()) {
                m_loaded = true;
                if (!m_authenticated) return;
            }
        }
    }
    if (status == 0) {
        finish(attempt, true, QString());
    } else if (status == -1) {
        finish(attempt, false, SystemSingleton::getInstance()->getCurrentLinkName() + LTranslater::getTranstext(41),
               Failure::QuoteLost);
    } else if (status == -2) {
        finish(attempt, false, text);
    }
}

void LoginController::finish(unsigned attempt, bool ok, const QString& text, Failure failure)
{
    {
        std::lock_guard<std::mutex> lock(m_attemptMutex);
        if (attempt != m_attempt || !m_pending) return;
        m_pending = false;
    }
    if (failure == Failure::Unanswered) emit sendUnanswered();
    if (failure == Failure::QuoteLost) emit sendQuoteLost();
    emit sendMessage(ok, text);
}
