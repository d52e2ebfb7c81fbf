#include <SarvikLoglinDilog/LoginWidget.h>

#include <SarvikLoglinDilog/CustomLogCombox.h>
#include <SarvikLoglinDilog/LoginController.h>

#include <SarvikBLL/ChannelThreadClose.h>
#include <SarvikCommon/HandlerGate.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikChartLib/LableButton.h>
#include <SarvikChartLib/PasswordLineEdit.h>
#include <SharedGlobals/LTranslater.h>

#include "Texts.h"
#include <SharedGlobals/ScreensDpi.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QThread>
#include <QTimer>

#include <atomic>

// Reports come on the instrument-file thread, which a closed form no longer waits for.
struct LoginWidget::ProgressGate : HandlerGate {};

namespace {
std::atomic<int> g_autoNoticeMs{LoginWidget::kAutoNoticeMs};
} // namespace

void LoginWidget::setAutoNoticeLimit(int milliseconds) { g_autoNoticeMs = milliseconds; }

LoginWidget::LoginWidget(bool languageRestart, QWidget* parent) : QWidget(parent), m_languageRestart(languageRestart)
{
    m_content = new QWidget(this);
    m_greeting = new QLabel(greetingText(718), m_content);
    m_greeting->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The colour comes from the skin: a fixed black is unreadable on the dark one.
    m_greeting->setObjectName(QStringLiteral("loginTitleLb"));
    m_greeting->setStyleSheet(QStringLiteral("font-size:%1px").arg(24));
    m_account = new CustomLogCombox(m_content);
    m_account->setObjectName(QStringLiteral("userEd"));
    m_password = new PasswordLineEdit(m_content);
    m_password->setObjectName(QStringLiteral("IdCodeEd"));
    m_password->setIconEnable(false);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(tr_(28));
    m_rememberBox = new QCheckBox(tr_(44), m_content);
    m_rememberBox->setObjectName(QStringLiteral("login"));
    m_autoBox = new QCheckBox(tr_(46), m_content);
    m_autoBox->setObjectName(QStringLiteral("login"));
    m_message = new QLabel(m_content);
    m_message->setObjectName(QStringLiteral("warnningLb"));
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A long message (the lock's) wraps inside the form instead of widening it over the picture.
    m_message->setWordWrap(true);
    {
        // The message has room for two lines whether it shows or not, so nothing below it moves
        // when it comes or goes (a click aimed at 注册 lands on 注册).
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setRetainSizeWhenHidden(true);
        m_message->setSizePolicy(policy);
    }
    m_message->hide();
    m_loginBtn = new QPushButton(tr_(701), m_content);
    m_loginBtn->setObjectName(QStringLiteral("loginButton"));
    m_loginBtn->setDefault(true);
    m_noAccount = new QLabel(questionText(45), m_content);
    m_noAccount->setObjectName(QStringLiteral("noaccount"));
    m_registerBtn = new LableButton(m_content);
    m_registerBtn->setObjectName(QStringLiteral("colorLabelBtn"));
    m_registerBtn->setText(tr_(19));
    m_forgotBtn = new LableButton(m_content);
    m_forgotBtn->setObjectName(QStringLiteral("colorLabelBtn"));
    m_forgotBtn->setText(tr_(20));

    m_closeBtn = new QPushButton(this);
    m_closeBtn->setObjectName(QStringLiteral("loginclosebtn"));
    m_closeBtn->setFixedSize(15, 15);
    m_closeBtn->setCursor(Qt::PointingHandCursor);
    // The title's × and gear are for the mouse: Enter is the Login button's and Escape closes,
    // so neither is a default nor a Tab stop.
    m_closeBtn->setAutoDefault(false);
    m_closeBtn->setFocusPolicy(Qt::NoFocus);
    m_settingBtn = new QPushButton(this);
    m_settingBtn->setAutoDefault(false);
    m_settingBtn->setFocusPolicy(Qt::NoFocus);
    m_settingBtn->setObjectName(QStringLiteral("settingbtn"));
    m_settingBtn->setFixedSize(15, 15);
    m_settingBtn->setCursor(Qt::PointingHandCursor);
    m_settingBtn->setToolTip(tr_(42));
    m_showPwdBtn = new QPushButton(this);
    m_showPwdBtn->setObjectName(QStringLiteral("showPwd"));
    m_showPwdBtn->setCheckable(true);
    m_showPwdBtn->setFixedSize(18, 10);
    m_showPwdBtn->setAutoDefault(false);
    m_showPwdBtn->setFocusPolicy(Qt::NoFocus);

    const int fontSize = ScreensDpi::getInstance().getFontsize();
    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("loginTitleLb"));
    m_nameLabel->setStyleSheet(QStringLiteral("font-size:%0px").arg(fontSize + 4));
    m_nameLabel->hide();
    m_loadingLabel = new QLabel(tr_(968), this);
    m_loadingLabel->setObjectName(QStringLiteral("loginTitleLb"));
    m_loadingLabel->setStyleSheet(QStringLiteral("font-size:%0px").arg(fontSize + 2));
    m_loadingLabel->hide();
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("downloadFile"));
    m_progress->setOrientation(Qt::Horizontal);
    m_progress->setRange(0, SystemSingleton::getInstance()->getInstrumentFiles().size());
    m_progress->setValue(0);
    m_progress->setFormat(QString());
    m_progress->hide();

    for (QWidget* w : std::initializer_list<QWidget*>{m_account, m_password, m_rememberBox, m_autoBox, m_loginBtn,
                                                       m_noAccount, m_registerBtn, m_forgotBtn})
        w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_content);
    m_mainLayout = new QGridLayout(m_content);
    m_mainLayout->setVerticalSpacing(20);
    m_mainLayout->setHorizontalSpacing(0);
    m_mainLayout->setContentsMargins(40, 40, 40, 40);
    m_mainLayout->addWidget(m_greeting, 0, 0, 1, 3);
    m_mainLayout->addWidget(m_account, 1, 0, 1, 3);
    m_mainLayout->addWidget(m_password, 2, 0, 1, 3);
    m_mainLayout->addWidget(m_rememberBox, 3, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_mainLayout->addWidget(m_autoBox, 3, 2, Qt::AlignRight | Qt::AlignVCenter);
    m_lowerLayout = new QGridLayout();
    m_lowerLayout->setVerticalSpacing(10);
    m_lowerLayout->setHorizontalSpacing(0);
    m_lowerLayout->setContentsMargins(0, 0, 0, 0);
    m_lowerLayout->addWidget(m_message, 1, 0, 1, 3);
    m_lowerLayout->addWidget(m_loginBtn, 2, 0, 1, 3);
    m_lowerLayout->addWidget(m_noAccount, 3, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_lowerLayout->addWidget(m_registerBtn, 3, 1, Qt::AlignLeft | Qt::AlignVCenter);
    m_lowerLayout->addItem(new QSpacerItem(100, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 2);
    m_lowerLayout->addWidget(m_forgotBtn, 3, 2, Qt::AlignRight | Qt::AlignVCenter);
    m_mainLayout->addLayout(m_lowerLayout, 4, 0, 1, 3);
    const int stretches[] = {3, 3, 3, 1, 5};
    for (int i = 0; i < 5; ++i) m_mainLayout->setRowStretch(i, stretches[i]);

    connect(m_closeBtn, &QPushButton::clicked, this, &LoginWidget::sendClose);
    connect(m_settingBtn, &QPushButton::clicked, this, &LoginWidget::sendSetting);
    connect(m_loginBtn, &QPushButton::clicked, this, &LoginWidget::onLogin);
    connect(m_forgotBtn, &QPushButton::clicked, this, [this] {
        m_accountDialog.setResetMode();
        // The number the password was forgotten for is usually the one just typed.
        m_accountDialog.takeAccount(m_account->text(), m_account->areaInfo(), m_account->areaCode());
        m_accountDialog.show();
    });
    connect(m_registerBtn, &QPushButton::clicked, this, [this] {
        m_accountDialog.setRegistMode();
        m_accountDialog.show();
    });
    connect(&m_accountDialog, &AccountSetBase::sigAccountReady, this, &LoginWidget::onAccountReady);
    connect(m_showPwdBtn, &QPushButton::clicked, this,
            [this](bool checked) { m_password->setEchoMode(checked ? QLineEdit::Normal : QLineEdit::Password); });

    m_controller = new LoginController();
    m_thread = new QThread(this);

    m_rememberBox->setChecked(m_controller->isRemember());
    m_autoBox->setChecked(m_controller->isAutoLogin());
    m_account->setText(m_controller->getUserName());
    m_account->setAreaCode(m_controller->getAreaCode());
    if (m_rememberBox->isChecked()) m_password->setText(m_controller->getPassword());
    if (!m_account->text().isEmpty()) m_password->setFocus();
    else m_account->setFocus();
    if (m_controller->hasSavedUsers()) m_account->setUserList(m_controller->getSavedUsers(m_account->areaCode()));

    connect(m_account, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty()) m_password->clear();
    });
    // An error is about what was typed: once the user corrects a field it no longer holds.
    for (QLineEdit* field : {static_cast<QLineEdit*>(m_account), static_cast<QLineEdit*>(m_password)})
        connect(field, &QLineEdit::textEdited, this, [this] {
            if (!m_inProgress) showMessage(QString());
        });
    connect(m_account, &CustomLogCombox::sigResetData, this, &LoginWidget::onResetData);
    connect(m_account, &CustomLogCombox::sigChangeData, this, &LoginWidget::onChangeData);
    connect(m_account, &CustomLogCombox::sigDelData, this, &LoginWidget::onDelData);
    connect(m_controller, &LoginController::sendUnanswered, this, [this] { m_unanswered = true; }, Qt::QueuedConnection);
    connect(m_controller, &LoginController::sendQuoteLost, this, [this] { m_quoteLost = true; }, Qt::QueuedConnection);
    connect(m_controller, &LoginController::sendMessage, this, &LoginWidget::onResult, Qt::QueuedConnection);
    m_autoRetry = new QTimer(this);
    m_autoRetry->setSingleShot(true);
    m_autoNotice = new QTimer(this);
    m_autoNotice->setSingleShot(true);
    connect(m_autoNotice, &QTimer::timeout, this, [this] {
        // Still no outcome (the line list, the areas or the login itself are held up).
        if (automatic()) showMessage(tr_(LoginController::kTextNoAnswerInTime));
    });
    connect(m_autoRetry, &QTimer::timeout, this, &LoginWidget::retryAutomatically);
    connect(this, &LoginWidget::sendLoadArea, m_controller, &LoginController::slotLoadArea, Qt::QueuedConnection);
    connect(this, &LoginWidget::sigLogin, m_controller, &LoginController::login, Qt::QueuedConnection);
    connect(this, &LoginWidget::downLoad, this, &LoginWidget::onProgress, Qt::QueuedConnection);
    connect(SystemSingleton::getInstance(), &SystemSingleton::sigAreaInfo, this, &LoginWidget::onAreaInfo,
            Qt::QueuedConnection);
    // Raised on the instrument-file thread; the form's own signal carries it across.
    m_progressGate = std::make_shared<ProgressGate>();
    m_progressConnection = StockDataCenter::getInstance()->sigDownloadProgress.connect(
        [this, gate = m_progressGate](int done) {
            GatePass pass(*gate);
            if (pass) emit downLoad(done);
        });

    m_controller->moveToThread(m_thread);
    m_thread->start(QThread::InheritPriority);
}

LoginWidget::~LoginWidget()
{
    // The file thread may outlive the form now: its reports stop here, waiting for one that runs.
    m_progressGate->close();
    m_progressConnection.disconnect();
    // A login's web request may take the service's whole time-out: the stopped controller
    // drops what is queued behind it, and closing waits only so long for the one in flight.
    // The controller goes on its own thread as that thread ends.
    m_controller->stop();
    closeChannelThread(m_thread, m_controller, m_closeWaitMs);
    m_controller = nullptr;
    m_thread = nullptr;
}

QString LoginWidget::currentAreaCode() const
{
    const QString code = m_account->areaInfo().area_country_code;
    return code.isNull() ? QStringLiteral("+86") : code;
}

bool LoginWidget::inputValid()
{
    if (m_account->text().isEmpty()) {
        showMessage(tr_(22));
        return false;
    }
    if (m_password->text().isEmpty()) {
        showMessage(tr_(28));
        return false;
    }
    return true;
}

void LoginWidget::showMessage(const QString& text, MessageKind kind)
{
    const bool success = kind == MessageKind::Success;
    if (m_message->property("success").toBool() != success) {
        m_message->setProperty("success", success);
        m_message->style()->unpolish(m_message);
        m_message->style()->polish(m_message);
    }
    if (!text.isEmpty()) {
        m_message->setText(text);
        m_message->show();
    } else {
        m_message->clear();
        m_message->hide();
    }
}

void LoginWidget::fitMessageRoom()
{
    // The skin sets the message's font: its room follows it.
    m_message->ensurePolished();
    m_message->setFixedHeight(2 * m_message->fontMetrics().lineSpacing());
}

void LoginWidget::startAttempt()
{
    if (m_autoRetry) m_autoRetry->stop();
    m_unanswered = false;
    m_settingBtn->hide();
    emit sigLogin(m_account->text(), m_password->text(), currentAreaCode());
}

void LoginWidget::onLogin()
{
    // One attempt at a time: a second press while one runs is ignored.
    if (m_inProgress || !inputValid()) return;
    m_inProgress = true;
    showMessage(QString());
    startAttempt();
}

void LoginWidget::onAreaInfo()
{
    const std::vector<ReceiveAreaInfoData>& areas = SystemSingleton::getInstance()->getAreaInfoList();
    m_account->setAreaList(areas);
    const QString code = m_account->areaCode();
    if (!code.isEmpty()) {
        for (const ReceiveAreaInfoData& a : areas) {
            if (a.area_country_code == code) {
                m_account->setAreaInfo(a, false);
                break;
            }
        }
    } else if (!areas.empty()) {
        m_account->setAreaInfo(areas.front(), false);
        m_account->setAreaCode(areas.front().area_country_code);
    }
    if (automatic() && !m_inProgress && inputValid()) {
        m_inProgress = true;
        showMessage(QString());
        startAttempt();
    }
}

bool LoginWidget::automatic() const
{
    return m_languageRestart || (m_autoBox->isChecked() && !m_autoLoginHeld);
}

void LoginWidget::retryAutomatically()
{
    // The failure's text stays until this try has its own outcome.
    if ((!automatic() && !m_resumeAfterQuoteLoss) || m_inProgress || m_account->text().isEmpty() ||
        m_password->text().isEmpty())
        return;
    m_inProgress = true;
    startAttempt();
}

void LoginWidget::onAccountReady(const QString& phone, const QString& areaCode, const QString& text)
{
    // The new or renewed account is the one to log in with now.
    for (const ReceiveAreaInfoData& a : SystemSingleton::getInstance()->getAreaInfoList()) {
        if (a.area_country_code == areaCode) {
            m_account->setAreaInfo(a, false);
            m_account->setAreaCode(areaCode);
            break;
        }
    }
    m_account->setText(phone);
    m_password->clear();
    m_password->setFocus();
    showMessage(text, MessageKind::Success);
}

void LoginWidget::onResetData(const QString& areaCode)
{
    // What the user typed stays unless a saved account of the new area takes its place.
    const QVector<LoginUserData> users =
        m_controller->hasSavedUsers() ? m_controller->getSavedUsers(areaCode) : QVector<LoginUserData>();
    m_account->setUserList(users);
    if (!users.isEmpty()) {
        m_autoBox->setChecked(false);
        m_rememberBox->setChecked(false);
        const LoginUserData& first = users.first();
        m_account->setText(first.number);
        m_password->setText(first.password);
        m_autoBox->setChecked(first.isauto == 1);
        m_rememberBox->setChecked(first.isRemenber == 1);
    }
}

void LoginWidget::onChangeData(const LoginUserData& user)
{
    m_account->setText(user.number);
    m_password->setText(user.password);
    m_rememberBox->setChecked(user.isRemenber == 1);
    m_autoBox->setChecked(user.isauto != 0);
    if (user.isauto != 0 && !m_inProgress && inputValid()) {
        m_inProgress = true;
        showMessage(QString());
        startAttempt();
    }
}

void LoginWidget::onDelData(const QString& areaCode, const QString& account)
{
    if (account == m_account->text()) {
        m_account->clear();
        m_password->clear();
        m_autoBox->setChecked(false);
        m_rememberBox->setChecked(false);
    }
    m_controller->deleteUser(areaCode, account);
}

void LoginWidget::onResult(bool ok, const QString& text)
{
    m_autoNotice->stop();
    m_settingBtn->show();
    if (ok) {
        showMessage(QString());
        m_controller->saveLogin(m_account->text(), m_password->text(), m_account->areaInfo().area_country_code.isNull()
                                                                          ? currentAreaCode()
                                                                          : m_account->areaInfo().area_country_code,
                                m_autoBox->isChecked(), m_rememberBox->isChecked());
        emit sendSucceed();
        return;
    }
    m_inProgress = false;
    setLoadingView(false);
    showMessage(text);
    // Only a login the server never answered is tried again, and only the automatic one.
    const bool unanswered = m_unanswered;
    m_unanswered = false;
    // A login the web accepted and the quote server then lost (cut off, restarting) resumes by
    // itself, as the start-up's outage window does, whoever started it.
    m_resumeAfterQuoteLoss = m_quoteLost;
    m_quoteLost = false;
    if ((unanswered && automatic()) || m_resumeAfterQuoteLoss) m_autoRetry->start(m_autoRetryMs);
}

void LoginWidget::onProgress(int done)
{
    m_progress->setValue(done);
    if (m_controller->isAutoLogin() || m_inProgress) setLoadingView(true);
}

void LoginWidget::setLoadingView(bool on)
{
    if (on == m_loadingView) return;
    m_loadingView = on;
    if (on) {
        m_content->hide();
        m_showPwdBtn->hide();
        m_nameLabel->setText(m_account->text());
        m_nameLabel->adjustSize();
        m_loadingLabel->adjustSize();
        const int w = width(), h = height();
        const int h1 = m_loadingLabel->height(), h2 = m_nameLabel->height();
        const int m = (h - h1) / 2;
        m_nameLabel->move((w - m_nameLabel->width()) / 2, m - h2 - 10);
        m_loadingLabel->move((w - m_loadingLabel->width()) / 2, m);
        m_progress->setGeometry(40, m + h1 + 10, w - 80, 6);
        m_nameLabel->show();
        m_loadingLabel->show();
        m_progress->show();
    } else {
        m_content->show();
        m_showPwdBtn->show();
        m_nameLabel->hide();
        m_loadingLabel->hide();
        m_progress->hide();
    }
}

void LoginWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_closeBtn->move(width() - m_closeBtn->width() - 10, 10);
    m_settingBtn->move(m_closeBtn->x() - m_settingBtn->width() - 10, 10);
}

void LoginWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fitMessageRoom();
    // A form that logs in by itself says so when the server keeps it waiting.
    if (!m_autoNoticeArmed && automatic() && !m_account->text().isEmpty() && !m_password->text().isEmpty()) {
        m_autoNoticeArmed = true;
        m_autoNotice->start(g_autoNoticeMs.load());
    }
    const QRect g = m_password->geometry();
    const QPoint topLeft = m_password->parentWidget()->mapTo(this, g.topLeft());
    m_showPwdBtn->move(topLeft.x() + g.width() - m_showPwdBtn->width(), topLeft.y() + (g.height() - m_showPwdBtn->height()) / 2);
    m_showPwdBtn->raise();
}

void LoginWidget::focusForm()
{
    if (m_account->text().isEmpty()) m_account->setFocus(Qt::OtherFocusReason);
    else m_password->setFocus(Qt::OtherFocusReason);
}
