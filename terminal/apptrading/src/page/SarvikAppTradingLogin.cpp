// The trade-account login of the trading page: the start-up checks of the funds account's
// trade password and of the device binding, and the dialog a login needs.

#include <SarvikAppTrading/SarvikAppTrading.h>

#include "AppTablePanel.h"
#include "BindDialog.h"
#include "SetTradePassword.h"
#include "StockLoanWidget.h"
#include "TradePswDialog.h"
#include "TradingInstanceMessage.h"
#include "TradingPanel.h"

#include <SarvikBLL/AccountService.h>
#include <SarvikBLL/AppTradingChannel.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/SystemSingleton.h>

#include <SarvikChartLib/MessageDialog.h>

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/OmsErrorMessage.h>
#include <SharedGlobals/ScreensDpi.h>

#include "PageLog.h"

#include <QPointer>
#include <QTimer>

namespace {

// Our own texts: the notice while the account check is still under way, and its failure.
constexpr int kTextCheckingAccount = 9130;
constexpr int kTextCheckFailed = 9131;

QString text(int n) { return LTranslater::getTranstext(n); }

} // namespace

void SarvikAppTrading::startChecks()
{
    m_deviceBound = TradePswDialog::readDeviceBound(SettingSingleton::getInstance()->getCurrentUserIni());
    startPasswordCheck();
    if (m_deviceBound) return;
    std::shared_ptr<Checks> checks = m_checks;
    auto bindCheck = m_services.bindCheck;
    runCheck([checks, bindCheck] {
        QVector<QString> answer;
        if (bindCheck) bindCheck(answer);
        checks->post([checks, answer] {
            if (checks->target) checks->target->onBindChecked(answer);
        });
    });
}

void SarvikAppTrading::startPasswordCheck()
{
    if (m_passwordCheckRunning) return;
    m_passwordCheckRunning = true;
    std::shared_ptr<Checks> checks = m_checks;
    auto passwordCheck = m_services.passwordCheck;
    runCheck([checks, passwordCheck] {
        const int state = passwordCheck ? passwordCheck() : AccountService::getUserPasswordState();
        checks->post([checks, state] {
            SarvikAppTrading* page = checks->target;
            if (!page) return;
            page->m_passwordCheckRunning = false;
            if (state == 0 || state == 1) page->onPasswordChecked(state == 1);
            else page->endPasswordWait();
        });
    });
}

void SarvikAppTrading::onPasswordChecked(bool has)
{
    // Once known to have a password, the account keeps it for the session.
    if (has || !m_hasTradePassword) {
        m_hasTradePassword = m_hasTradePassword || has;
        m_passwordState = int(m_hasTradePassword ? PasswordState::Yes : PasswordState::No);
    }
    endPasswordWait();
}

void SarvikAppTrading::onBindChecked(const QVector<QString>& answer)
{
    if (answer.size() > 1 && answer.at(1) == QLatin1String("0")) {
        pageInfo(__func__, __LINE__, "AppTradingChannel::SigIsBindR = " + answer.at(1).toStdString());
        m_deviceBound = true;
    }
    // The login dialog may have bound the device meanwhile; its "true" is never taken back.
    const QString ini = SettingSingleton::getInstance()->getCurrentUserIni();
    if (TradePswDialog::readDeviceBound(ini)) m_deviceBound = true;
    TradePswDialog::writeDeviceBound(ini, m_deviceBound);
}

void SarvikAppTrading::slotLogin()
{
    if (OmsErrorMessage::getIsempty()) emit sigLoadOms();
    if (SystemSingleton::getInstance()->getFoundsAccount().isEmpty()) {
        offerRestart();
        return;
    }
    switch (passwordState()) {
    case PasswordState::Yes:
        openTradeLogin();
        break;
    case PasswordState::No:
        openFirstPassword();
        break;
    case PasswordState::Unknown:
        waitForPasswordCheck();
        break;
    }
}

void SarvikAppTrading::waitForPasswordCheck()
{
    // Until the check has answered nobody can tell whether the account has a password: ask
    // again and wait, rather than offer a first password to an account that has one.
    m_loginWaiting = true;
    startPasswordCheck();
    if (!m_passwordWait->isActive()) m_passwordWait->start(m_services.passwordWaitMs);
    if (!m_waitNotice) {
        auto* notice = new MessageDialog(text(394), true, true, this);
        notice->setAttribute(Qt::WA_DeleteOnClose);
        notice->setObjectName(QStringLiteral("tradeCheckNotice"));
        notice->SetSizeFont(text(kTextCheckingAccount), ScreensDpi::getInstance().getFontsize());
        m_waitNotice = notice;
        notice->show();
    }
}

void SarvikAppTrading::endPasswordWait()
{
    if (!m_loginWaiting) return;
    m_loginWaiting = false;
    m_passwordWait->stop();
    if (m_waitNotice) m_waitNotice->close();
    if (passwordState() != PasswordState::Unknown) {
        slotLogin();
        return;
    }
    if (m_services.inform) m_services.inform(text(394), text(kTextCheckFailed));
}

void SarvikAppTrading::offerRestart()
{
    QPointer<SarvikAppTrading> self(this);
    QTimer::singleShot(m_services.restartDelayMs, this, [self] {
        if (!self) return;
        bool restart = false;
        if (self->m_services.askRestart) {
            restart = self->m_services.askRestart(text(618), text(617));
        } else {
            MessageDialog box(text(618), true, true, self);
            box.setAttribute(Qt::WA_DeleteOnClose, false); // on the stack
            box.SetSizeFont(text(617), ScreensDpi::getInstance().getFontsize());
            box.SetBtnText();
            QObject::connect(&box, &MessageDialog::SigReboot, &box, [&restart, &box] {
                restart = true;
                box.close();
            });
            box.exec();
        }
        if (!self || !restart) return;
        self->savePsize();
        SettingSingleton::getInstance()->setSwitchUser(true);
        if (self->m_services.exit) self->m_services.exit(100);
    });
}

void SarvikAppTrading::openTradeLogin()
{
    // A stopped page (its layout saved at shut-down) has no channel left to log in with.
    if (TradePswDialog::isOpen() || !m_channel) return;
    // The order system's session is kept only for an unlock of the same account; another
    // account logs in to it anew.
    const QString account = SystemSingleton::getInstance()->getFoundsAccount();
    if (!m_loggedAccount.isEmpty() && account != m_loggedAccount) SystemSingleton::getInstance()->setFristLogin(false);
    auto* dialog = new TradePswDialog(this);
    pageInfo(__func__, __LINE__, std::string("SarvikAppTrading::slotLogin = ") + (m_deviceBound ? "1" : "0"));
    dialog->setDeviceBound(m_deviceBound);
    dialog->userIni = SettingSingleton::getInstance()->getCurrentUserIni();
    if (m_services.inform) dialog->inform = m_services.inform;
    AppTradingChannel* channel = m_channel;
    connect(dialog, &TradePswDialog::sigClose, this, &SarvikAppTrading::onTradeLoginClosed);
    // The answers' texts cross to the channel's thread as copies.
    connect(dialog, &TradePswDialog::SigTradeLogin, channel, [channel, dialog](QString& a, QString& p, QString& c) {
        QString account = a, password = p, code = c;
        // The answer names the dialog's request, so a later dialog never acts on it.
        const quint64 request = dialog->webRequest();
        QMetaObject::invokeMethod(channel, [channel, account, password, code, request]() mutable {
            channel->SlotTradeLogin(account, password, code, request);
            password.fill(QChar(0));
        }, Qt::QueuedConnection);
    }, Qt::DirectConnection);
    connect(channel, &AppTradingChannel::SigLoginR, dialog, &TradePswDialog::slotLoginInfo, Qt::QueuedConnection);
    connect(dialog, &TradePswDialog::SigSms, channel, &AppTradingChannel::SlotSms, Qt::QueuedConnection);
    connect(channel, &AppTradingChannel::SigSmsR, dialog, &TradePswDialog::slotLoginInfo, Qt::QueuedConnection);
    connect(dialog, &TradePswDialog::SigBind, channel, &AppTradingChannel::SlotBind, Qt::QueuedConnection);
    connect(channel, &AppTradingChannel::SigBindR, dialog, &TradePswDialog::slotLoginInfo, Qt::QueuedConnection);
    connect(dialog, &TradePswDialog::SigPicture, channel, &AppTradingChannel::SlotPicture, Qt::QueuedConnection);
    connect(channel, &AppTradingChannel::SigPictureR, dialog, &TradePswDialog::slotLoginInfo, Qt::QueuedConnection);
    dialog->resetInput();
    dialog->show();
    // The keyboard goes to the dialog: the password is typed at once.
    dialog->activateWindow();
    dialog->raise();
}

void SarvikAppTrading::onTradeLoginClosed(bool loggedIn)
{
    if (!loggedIn) {
        m_reloginTimer->start(m_services.reloginNoticeMs);
        return;
    }
    if (m_reloginTimer->isActive()) m_reloginTimer->stop();
    // The dialog marks the order system's session as logged in only after this: set already, it
    // was kept (an unlock), and no login answer follows to fill the account in again.
    const bool sessionKept = SystemSingleton::getInstance()->getFristLogin();
    m_loggedAccount = SystemSingleton::getInstance()->getFoundsAccount();
    // A binding the dialog made is the page's too.
    if (TradePswDialog::readDeviceBound(SettingSingleton::getInstance()->getCurrentUserIni())) m_deviceBound = true;
    m_tradingPanel->onTradeLogin();
    if (sessionKept) m_tablePanel->reloadAccount();
    if (m_stockLoan && m_stockLoan->isVisible()) {
        m_stockLoan->updateLoginState();
        m_stockLoan->startLoadStock();
    }
}

void SarvikAppTrading::onTradeLoggedOut()
{
    if (LocalMemoryCache::getInstance()->getAccountLoginStatus()) return;
    // A logged-out account shows nothing: the assets, tables and messages drop it as at a
    // logout by the order system.
    TradingInstanceMessage::sendListMessage(QVariant::fromValue(RwhfInfoData(3)));
}

void SarvikAppTrading::openFirstPassword()
{
    auto* dialog = new SetTradePassword(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &SetTradePassword::sigSetPwd, this, [this, dialog](QString password) {
        dialog->close();
        emit sigSetPed(password);
    });
    dialog->show();
    // A window of its own: placed over the page, not where the window system puts new ones.
    const QPoint centre = mapToGlobal(rect().center());
    dialog->move(centre - QPoint(dialog->width() / 2, dialog->height() / 2));
    dialog->activateWindow();
    dialog->setFocus();
}

void SarvikAppTrading::onTransPwd(const QVector<QString>& r)
{
    const QString outcome = r.value(0);
    const QString code = r.value(1);
    const QString message = r.value(2);
    if (outcome == QLatin1String("0")) {
        if (code == QLatin1String("0")) {
            m_hasTradePassword = true;
            m_passwordState = int(PasswordState::Yes);
            return;
        }
        if (m_services.inform) m_services.inform(text(394), message.isEmpty() ? code : message);
        return;
    }
    if (m_services.inform) m_services.inform(text(524), BindDialog::transportFailureText(outcome));
}
