#include "TradePswDialog.h"

#include "BindDialog.h"
#include "PictureCode.h"

#include <SarvikBLL/OMSManager.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikChartLib/LableButton.h>
#include <SarvikChartLib/MessageDialog.h>
#include <SarvikChartLib/ShieldSpritKeyFilter.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/OmsErrorMessage.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegExpValidator>
#include <QSettings>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

namespace {

const QString kTradeSystemId = QStringLiteral("Dqwxi8");
constexpr int kTextPictureTooLarge = 9657;
constexpr int kTextLoginNoReason = 9660;
int g_openDialogs = 0;
// Numbers every web login of every dialog, so that an answer names the request it answers.
quint64 g_webRequests = 0;

QString pswText(int n) { return LTranslater::getTranstext(n); }

void wipe(QString& secret)
{
    secret.fill(QLatin1Char(' '));
    secret.clear();
}

} // namespace

bool TradePswDialog::isOpen() { return g_openDialogs > 0; }

void TradePswDialog::writeDeviceBound(const QString& ini, bool bound)
{
    if (ini.isEmpty()) return;
    QSettings settings(ini, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("HaveTradeLogin"));
    settings.setValue(QStringLiteral("hexist"), bound);
    settings.endGroup();
    settings.sync();
}

bool TradePswDialog::readDeviceBound(const QString& ini)
{
    if (ini.isEmpty()) return false;
    QSettings settings(ini, QSettings::IniFormat);
    return settings.value(QStringLiteral("HaveTradeLogin/hexist"), false).toBool();
}

TradePswDialog::TradePswDialog(QWidget* parent)
    : BaseDialog(parent), m_accountEdit(new QLineEdit(this)), m_passwordEdit(new QLineEdit(this)),
      m_typeEdit(new QLineEdit(this)), m_okButton(new QPushButton(pswText(12), this)),
      m_forgetButton(new LableButton(this)), m_codeEdit(new QLineEdit(this)), m_pictureLabel(new QLabel),
      m_showButton(new QPushButton)
{
    ++g_openDialogs;
    userIni = SettingSingleton::getInstance()->getCurrentUserIni();
    inform = [this](const QString& title, const QString& text) {
        showInfo(title, text, ScreensDpi::getInstance().getFontsize(), true, true, this);
    };
    runBind = [](BindDialog* dialog) { dialog->exec(); };
    omsLogin = [](const QString& account, const QString& password) {
        return OMSTradeChannel::getInstance()->reqLogin(account, password);
    };
    askReset = [this](const QString& title, const QString& text) {
        MessageDialog dialog(title, true, false, this);
        dialog.setAttribute(Qt::WA_DeleteOnClose, false); // on the stack
        dialog.SetBtnText(pswText(606), pswText(7));
        dialog.SetSizeFont(text, ScreensDpi::getInstance().getFontsize());
        return dialog.exec() == 1;
    };

    const double rate = ScreensDpi::getInstance().getRealRate();
    const int F = ScreensDpi::getInstance().getFontsize() + 2;
    const QString style = QStringLiteral("font-size:%1px").arg(F);
    SetTitleFontSize(QStringLiteral("font-size:%0px;color:#d8dfeb").arg(F));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setTitle(pswText(567), Qt::AlignLeft | Qt::AlignVCenter);

    m_accountEdit->setText(SystemSingleton::getInstance()->getFoundsAccount());
    m_accountEdit->setReadOnly(true);
    m_accountEdit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("^[0-9]{0,8}$")), m_accountEdit));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_typeEdit->setEnabled(false);
    m_typeEdit->setText(SystemSingleton::getInstance()->getAccountType() == QLatin1String("1") ? pswText(613)
                                                                                              : pswText(614));
    const int texts[4] = {598, 599, 960, 540};
    for (int i = 0; i < 4; ++i) m_labels[i] = new QLabel(pswText(texts[i]) + QLatin1Char(' '), this);
    for (QLineEdit* e : {m_accountEdit, m_passwordEdit, m_typeEdit, m_codeEdit}) {
        e->setObjectName(QStringLiteral("numEdit"));
        e->setFixedSize(int(rate * 226), int(rate * 33));
        e->setStyleSheet(style);
    }
    for (QLineEdit* e : {m_accountEdit, m_passwordEdit, m_codeEdit}) {
        e->installEventFilter(new ShieldSpritKeyFilter(e));
        e->installEventFilter(this);
    }
    m_accountEdit->setContextMenuPolicy(Qt::NoContextMenu);
    m_passwordEdit->setContextMenuPolicy(Qt::NoContextMenu);
    m_passwordEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_codeEdit->setAttribute(Qt::WA_InputMethodEnabled, false);

    m_pictureLabel->setFixedSize(int(rate * 40), m_codeEdit->height() - 4);
    m_pictureLabel->setCursor(Qt::PointingHandCursor);
    m_pictureLabel->setScaledContents(true);
    auto* pictureRow = new QHBoxLayout(m_codeEdit);
    pictureRow->setContentsMargins(1, 1, 1, 1);
    pictureRow->addStretch();
    pictureRow->addWidget(m_pictureLabel);

    m_okButton->setObjectName(QStringLiteral("okBtn"));
    m_okButton->setFixedSize(m_accountEdit->size());
    m_okButton->setStyleSheet(style);
    // The dialog's default (its keys run the login themselves, see keyPressEvent).
    m_okButton->setDefault(true);
    m_showButton->setAutoDefault(false);
    m_showButton->setFocusPolicy(Qt::NoFocus);
    connect(m_okButton, &QPushButton::clicked, this, &TradePswDialog::onLoginClicked);
    // Tab follows the rows as Return does: the password, the picture's code when it shows, OK,
    // then the link (the widgets' making order would put the code last, behind the link).
    setTabOrder(m_passwordEdit, m_codeEdit);
    setTabOrder(m_codeEdit, m_okButton);
    setTabOrder(m_okButton, m_forgetButton);

    m_showButton->setFixedSize(17, 8);
    m_showButton->setCheckable(true);
    m_showButton->setCursor(Qt::PointingHandCursor);
    m_showButton->setObjectName(QStringLiteral("showPwd"));
    auto* showRow = new QHBoxLayout(m_passwordEdit);
    showRow->setContentsMargins(0, 0, 5, 0);
    showRow->addStretch();
    showRow->addWidget(m_showButton);
    connect(m_showButton, &QPushButton::pressed, this, [this] { m_passwordEdit->setEchoMode(QLineEdit::Normal); });
    connect(m_showButton, &QPushButton::released, this, [this] { m_passwordEdit->setEchoMode(QLineEdit::Password); });

    m_forgetButton->setText(pswText(20) + QStringLiteral("?"));
    m_forgetButton->setObjectName(QStringLiteral("forgetLabelBtn"));
    m_forgetButton->setStyleSheet(style);
    m_forgetButton->adjustSize();
    connect(m_forgetButton, &QPushButton::clicked, this, &TradePswDialog::openForgetPassword);

    connect(OMSTradeChannel::getInstance(), &OMSTradeChannel::sigRtnLoginOMS, this, &TradePswDialog::onOmsLogin,
            Qt::QueuedConnection);
    giveUpOmsLogin = [] { OMSTradeChannel::getInstance()->abandonLogin(); };
    m_omsTimer = new QTimer(this);
    m_omsTimer->setSingleShot(true);
    connect(m_omsTimer, &QTimer::timeout, this, &TradePswDialog::omsLoginLate);
    m_webTimer = new QTimer(this);
    m_webTimer->setSingleShot(true);
    connect(m_webTimer, &QTimer::timeout, this, &TradePswDialog::webLoginLate);
    layoutRows(false);
    m_labels[3]->hide();
    m_codeEdit->hide();
    // isStartOms answers true while no order-system API exists yet.
    if (OMSManager::getInstance()->isStartOms() && !OMSManager::getInstance()->startOMS()) {
        // Told once the dialog runs, through whatever box its owner chose.
        QTimer::singleShot(0, this, [this] { tell(pswText(605), pswText(604)); });
    }
}

BindDialog* TradePswDialog::bindDialog() const
{
    return m_bindDialog;
}

TradePswDialog::~TradePswDialog()
{
    leaveOmsLogin();
    wipe(m_pendingPassword);
    m_passwordEdit->clear();
    if (m_bindDialog) delete m_bindDialog.data();
    --g_openDialogs;
}

void TradePswDialog::layoutRows(bool withCode)
{
    const double rate = ScreensDpi::getInstance().getRealRate();
    const int editX = int(rate * 106), y0 = int(rate * 65), h = m_accountEdit->height();
    const int y1 = y0 + h + 14, y2 = y1 + h + 14;
    const int w = int(rate * 367);
    const int height = withCode ? int(h + rate * 277 + 14) : int(rate * 277);
    setFixedSize(w, height);
    const int ys[3] = {y0, y1, y2};
    QLineEdit* edits[3] = {m_accountEdit, m_typeEdit, m_passwordEdit};
    QLabel* labels[3] = {m_labels[0], m_labels[2], m_labels[1]};
    for (int i = 0; i < 3; ++i) {
        edits[i]->move(editX, ys[i]);
        labels[i]->move(int(rate * 10), int(ys[i] + rate * 7));
    }
    int linkY = int(y2 + h + rate * 4);
    if (withCode) {
        const int yc = y0 + 3 * (h + 14);
        m_labels[3]->move(int(rate * 32), int(yc + rate * 7));
        m_codeEdit->move(editX, yc);
        linkY = int(yc + h + rate * 4);
    }
    m_forgetButton->move(int(width() - m_forgetButton->width() - rate * 34), linkY);
    m_okButton->move(editX, int(height - m_okButton->height() - rate * 22));
}

void TradePswDialog::resetInput()
{
    layoutRows(false);
    m_labels[3]->hide();
    m_pictureLabel->clear();
    m_codeEdit->hide();
    m_codeEdit->clear();
    m_userName = SystemSingleton::getInstance()->getuser_name();
    m_passwordEdit->setFocus();
    m_passwordEdit->clear();
}

void TradePswDialog::onLoginClicked()
{
    if (!m_deviceBound) {
        auto* bind = new BindDialog(nullptr);
        m_bindDialog = bind;
        bind->m_account = m_accountEdit->text();
        bind->m_userName = m_userName;
        bind->m_tradeSystemId = kTradeSystemId;
        bind->inform = inform;
        connect(bind, &BindDialog::SigSms, this, &TradePswDialog::SigSms);
        connect(bind, &BindDialog::SigBind, this, &TradePswDialog::SigBind);
        bind->move(geometry().right() + 20, geometry().top());
        runBind(bind);
        if (m_bindDialog) delete m_bindDialog.data();
        // The login goes on with the next OK; the user is told why nothing else happened.
        if (m_deviceBound) {
            // "Press OK to log in": back to this window with the keyboard in the password.
            tell(pswText(394), pswText(kTextDeviceBound));
            m_passwordEdit->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    if (!m_okButton->isEnabled()) return;
    if (m_accountEdit->text().isEmpty()) {
        m_accountEdit->setFocus();
        QToolTip::showText(m_accountEdit->mapToGlobal(m_accountEdit->rect().bottomRight()), pswText(609));
        return;
    }
    if (m_passwordEdit->text().isEmpty()) {
        m_passwordEdit->setFocus();
        QToolTip::showText(m_passwordEdit->mapToGlobal(m_passwordEdit->rect().topRight()), pswText(610));
        return;
    }
    m_okButton->setEnabled(false);
    QString account = m_accountEdit->text().trimmed();
    wipe(m_pendingPassword);
    m_pendingPassword = m_passwordEdit->text();
    QString password = m_pendingPassword;
    QString code = m_codeEdit->text();
    // Sent: the edit keeps nothing of it.
    m_passwordEdit->clear();
    m_webRequest = ++g_webRequests;
    // From the press: the request may wait behind others on the channel's thread.
    m_webTimer->start(m_webLimitMs);
    emit SigTradeLogin(account, password, code);
    wipe(password);
}

void TradePswDialog::forgetPassword() { wipe(m_pendingPassword); }

bool TradePswDialog::ownWebAnswer(const QVector<QString>& answer) const
{
    // Answers of closed dialogs reach every dialog the channel serves; without a request in
    // hand none is this dialog's. A numbered answer must carry this request's number.
    if (m_webRequest == 0) return false;
    return answer.size() < 5 || answer.at(4) == QString::number(m_webRequest);
}

void TradePswDialog::omsLoginLate()
{
    if (!m_omsPending) return;
    // Still followed: a late success completes the login while the dialog is open.
    m_okButton->setEnabled(true);
    tell(pswText(394), pswText(kTextOmsLoginLate));
}

void TradePswDialog::tell(const QString& title, const QString& text)
{
    inform(title, text);
    // The box had the keyboard: it comes back to this dialog, where the user goes on.
    if (isVisible()) {
        activateWindow();
        raise();
    }
}

void TradePswDialog::webLoginLate()
{
    if (m_webRequest == 0) return;
    // Its answer, should it still come, is no longer this dialog's: OK starts a new login.
    m_webRequest = 0;
    forgetPassword();
    m_okButton->setEnabled(true);
    tell(pswText(394), pswText(kTextNoAnswerInTime));
}

void TradePswDialog::leaveOmsLogin()
{
    if (!m_omsPending) return;
    m_omsPending = false;
    m_omsTimer->stop();
    if (giveUpOmsLogin) giveUpOmsLogin();
}

void TradePswDialog::slotLoginInfo(QVector<QString> answer)
{
    if (answer.size() < 4) return;
    const QString& request = answer.at(3);
    if (request == QLatin1String("tradeLogin")) {
        if (!ownWebAnswer(answer)) return;
        m_webRequest = 0;
        m_webTimer->stop();
        if (answer.at(0) != QLatin1String("0")) {
            forgetPassword();
            m_okButton->setEnabled(true);
            tell(pswText(593), BindDialog::transportFailureText(answer.at(0)));
            return;
        }
        const QString code = answer.at(1);
        if (code == QLatin1String("10104")) {
            forgetPassword();
            m_okButton->setEnabled(true);
            if (askReset(pswText(227), pswText(591) + pswText(607))) openForgetPassword();
            return;
        }
        if (code == QLatin1String("10061")) {
            forgetPassword();
            m_okButton->setEnabled(true);
            emit SigPicture(m_accountEdit->text(), kTradeSystemId);
            return;
        }
        if (code != QLatin1String("0")) {
            forgetPassword();
            m_okButton->setEnabled(true);
            tell(pswText(394), BindDialog::webRefusalText(answer.at(2), code));
            return;
        }
        if (SystemSingleton::getInstance()->getFristLogin()) {
            forgetPassword();
            emit sigClose(true);
            SystemSingleton::getInstance()->setFristLogin(true);
            close();
            return;
        }
        if (m_pendingPassword.isEmpty()) {
            // Never an order-system login without the password the user typed for it.
            m_okButton->setEnabled(true);
            return;
        }
        const int r = omsLogin(m_accountEdit->text(), m_pendingPassword);
        forgetPassword();
        if (r != 0) {
            tell(pswText(394), pswText(608) + QStringLiteral("(") + QString::number(r) + QStringLiteral(")"));
            m_okButton->setEnabled(true);
            return;
        }
        m_omsPending = true;
        m_omsTimer->start(m_omsLimitMs);
        emit sigClose(false);
        return;
    }
    if (request == QLatin1String("getSmsVerifyCode")) {
        if (m_bindDialog) m_bindDialog->onSmsResult(answer);
        return;
    }
    if (request == QLatin1String("bindTradeUserDevice")) {
        if (answer.at(0) == QLatin1String("0") && answer.at(1) == QLatin1String("0")) {
            m_deviceBound = true;
            writeDeviceBound(userIni);
        }
        if (m_bindDialog) m_bindDialog->onBindResult(answer);
        return;
    }
    if (request == QLatin1String("getTradeVerifyCode")) {
        if (answer.at(0) != QLatin1String("0") || answer.at(1) != QLatin1String("0") || answer.at(2).isEmpty()) return;
        const QPixmap picture = decodePicture(answer.at(2), m_pictureLabel->size());
        if (picture.isNull()) {
            tell(pswText(394), pswText(kTextPictureTooLarge));
            return;
        }
        layoutRows(true);
        m_labels[3]->show();
        m_pictureLabel->show();
        m_codeEdit->show();
        m_pictureLabel->setPixmap(picture.scaled(m_pictureLabel->size()));
    }
}

QPixmap TradePswDialog::decodePicture(const QString& base64, const QSize& fieldSize)
{
    return QPixmap::fromImage(decodePictureCode(base64, kMaxPictureBytes, kMaxPictureSide, fieldSize));
}

void TradePswDialog::onOmsLogin(int code, const QString& message)
{
    // Only the answer to this dialog's own order-system login.
    if (!m_omsPending) return;
    m_omsPending = false;
    m_omsTimer->stop();
    if (code != 0) {
        m_okButton->setEnabled(true);
        // The configured text of the code, else the order system's own, else the code itself:
        // a refusal never shows an empty notice.
        QString text = OmsErrorMessage::errorMsg(QString::number(code)).trimmed();
        if (text.isEmpty()) text = message.trimmed();
        if (text.isEmpty()) text = pswText(kTextLoginNoReason).arg(code);
        tell(pswText(394), text);
        return;
    }
    emit sigClose(true);
    SystemSingleton::getInstance()->setFristLogin(true);
    close();
}

void TradePswDialog::openForgetPassword()
{
    QDesktopServices::openUrl(QUrl(SystemSingleton::getInstance()->getforgetPwdurl()));
    close();
}

void TradePswDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        BaseDialog::keyPressEvent(event);
        return;
    }
    returnFrom(focusWidget());
}

void TradePswDialog::returnFrom(QObject* edit)
{
    if (edit == m_accountEdit) {
        m_passwordEdit->setFocus();
    } else if (edit == m_passwordEdit) {
        if (!m_codeEdit->isHidden()) m_codeEdit->setFocus();
        else onLoginClicked();
    } else if (edit == m_codeEdit) {
        onLoginClicked();
    }
}

bool TradePswDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_passwordEdit && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        m_passwordEdit->setFocus();
        m_passwordEdit->selectAll();
        return true;
    }
    // Return and Enter reach the dialog's own handler from every edit.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // A held Return is one login.
            if (!key->isAutoRepeat()) returnFrom(watched);
            return true;
        }
    }
    return BaseDialog::eventFilter(watched, event);
}

void TradePswDialog::closeEvent(QCloseEvent* event)
{
    leaveOmsLogin();
    wipe(m_pendingPassword);
    m_passwordEdit->clear();
    BaseDialog::closeEvent(event);
}
