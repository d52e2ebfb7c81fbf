#pragma once

#include <SarvikLoglinDilog/Export.h>

#include <SarvikBLL/LoginUserdll.h>

#include <QMap>
#include <QObject>
#include <QString>
#include <QVector>

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>

// The worker behind the login form: the saved users of this computer, and one login attempt
// at a time (web login, instrument files, picture, quote-server login). An attempt succeeds
// only when the quote server accepted this attempt's key code and the instrument files are
// loaded; it fails at the first refusal, or when the acceptance does not come within the
// time limit. Its outcome is told once with sendMessage; later link events are not.
//
// Threads: constructed, read and saved on the GUI thread (getters, getSavedUsers, saveLogin,
// deleteUser); login and slotLoadArea run on the controller's own thread; onStationState
// runs on whatever thread raises the market data centre's state signal.
class SARVIKLOGLINDILOG_API LoginController : public QObject {
    Q_OBJECT
public:
    LoginController();
    ~LoginController() override;

    QString getUserName() const { return m_userName; }
    QString getPassword() const { return m_password; }
    QString getAreaCode() const { return m_areaCode; }
    bool isRemember() const { return m_remember; }
    bool isAutoLogin() const { return m_autoLogin; }
    QVector<LoginUserData> getSavedUsers(const QString& areaCode) const;
    bool hasSavedUsers() const { return !m_users.isEmpty(); }

    // The password is kept only when it is to be remembered or used for the automatic login.
    void saveLogin(const QString& account, const QString& password, const QString& areaCode, bool autoLogin,
                   bool remember);
    void deleteUser(const QString& areaCode, const QString& account);

    // How long an attempt waits for the quote server's acceptance (default 60 s).
    static void setAcceptLimit(std::chrono::milliseconds limit);
    static std::chrono::milliseconds acceptLimit();

    // What a web login that got no answer says, from WebBasisAPI::lastPostError.
    static QString unansweredText(int transportError);
    static constexpr int kTextNoAnswerInTime = 9740;
    static constexpr int kTextIdentityUnverified = 9741;
    static constexpr int kTextNoNetwork = 525;
    static constexpr int kTextNoReason = 9660;

    // The state signal of the market data centre: (level, state, text).
    void onStationState(int status, int state, QString text);

    // Any thread. The closing form stops the controller: calls still queued for it return at
    // once, an attempt whose web request is in flight goes no further once it returns, and no
    // link event reaches it any more.
    void stop();
    bool stopped() const { return m_stopped.load(); }

public slots:
    void login(const QString& account, const QString& password, const QString& areaCode);
    void slotLoadArea();

signals:
    void sendMessage(bool succeeded, QString text);
    // Just before the failure's sendMessage when the web login got no answer (down, frozen,
    // unverified): the form may try again by itself, unlike after a refusal.
    void sendUnanswered();
    // Before sendMessage of a failure: the web login was accepted and the quote server then
    // failed or stayed silent (the server cut off or restarting); the form resumes by itself.
    void sendQuoteLost();

private:
    void onQuoteAuthenticated(int state);
    enum class Failure { Other, Unanswered, QuoteLost };
    void finish(unsigned attempt, bool ok, const QString& text, Failure failure = Failure::Other);
    void startFiles();
    void downloadPicture();

    QString m_userName;
    QString m_password;
    QString m_areaCode;
    bool m_remember = false;
    bool m_autoLogin = false;
    QMap<QString, QVector<LoginUserData>> m_users;

    std::atomic<bool> m_stopped{false};
    // The attempt in progress: its number, whether it still waits, and what has arrived.
    std::mutex m_attemptMutex;
    unsigned m_attempt = 0;
    bool m_pending = false;
    bool m_authenticated = false;
    bool m_loaded = false;

    // The instrument-file download of the latest attempt; joined before the next one starts
    // and before the controller goes.
    std::thread m_files;
    // Slots of the centre's signals pass this gate; the destructor closes it and so waits for
    // a slot running on a link thread.
    struct Gate {
        std::shared_mutex mutex;
        bool open = true;
    };
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
    boost::signals2::scoped_connection m_stateConnection;
    boost::signals2::scoped_connection m_authConnection;
};
