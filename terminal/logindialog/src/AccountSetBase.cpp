#include <SarvikLoglinDilog/AccountSetBase.h>

#include <SarvikLoglinDilog/CustomLogCombox.h>

#include <SarvikBLL/SystemSingleton.h>
#include <SarvikChartLib/LableButton.h>
#include <SarvikChartLib/PasswordLineEdit.h>
#include <SharedGlobals/LTranslater.h>

#include "Texts.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegExpValidator>
#include <QRegularExpression>
#include <QStyle>
#include <QUrl>

namespace {


QString& userWebBase()
{
    static QString base = QStringLiteral("http://localhost");
    return base;
}

// The code link sits inside the right end of the code field, as wide as its current text; the
// field's text (and its placeholder) ends before the link, whatever the language's wording.
void alignToFieldEnd(QWidget* link, QLineEdit* field)
{
    link->adjustSize();
    const QRect g = field->geometry();
    link->move(g.right() - link->width(), g.y() + (g.height() - link->height()) / 2);
    link->raise();
    QMargins margins = field->textMargins();
    margins.setRight(link->width() + 4);
    field->setTextMargins(margins);
}

} // namespace

void AccountSetBase::setUserWebBase(const QString& base)
{
    userWebBase() = base;
}

AccountSetBase::AccountSetBase()
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    setFixedSize(370, 450);
    setObjectName(QStringLiteral("loginwidget"));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(Qt::black);
    shadow->setBlurRadius(11);
    shadow->setOffset(0, 0);
    setGraphicsEffect(shadow);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("baseWidget"));
    m_content->setMouseTracking(true);
    m_closeBtn = new QPushButton(this);
    m_closeBtn->setObjectName(QStringLiteral("loginclosebtn"));
    m_closeBtn->setFixedSize(15, 15);
    m_closeBtn->setCursor(Qt::PointingHandCursor);
    // The × is for the mouse (Escape closes the form); Enter sends the form.
    m_closeBtn->setAutoDefault(false);
    m_closeBtn->setFocusPolicy(Qt::NoFocus);
    m_getCode = new LableButton(m_content);
    m_getCode->setObjectName(QStringLiteral("blueLableBtn"));
    m_getCode->setText(tr_(21));
    m_title = new QLabel(m_content);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_title->setObjectName(QStringLiteral("loginTitleLb"));
    m_title->setStyleSheet(QStringLiteral("font-size:%1px").arg(24));
    auto* digits = new QRegExpValidator(QRegExp(QStringLiteral("[0-9]+$")), this);
    m_account = new CustomLogCombox(m_content);
    m_account->setObjectName(QStringLiteral("userEd"));
    m_account->setValidator(digits);
    m_account->setPlaceholderText(tr_(22));
    m_code = new QLineEdit(m_content);
    m_code->setObjectName(QStringLiteral("IdCodeEd"));
    m_code->setValidator(digits);
    m_code->setPlaceholderText(tr_(23));
    m_code->setContextMenuPolicy(Qt::NoContextMenu);
    m_password = new PasswordLineEdit(m_content);
    m_password->setObjectName(QStringLiteral("IdCodeEd"));
    m_password->setIconEnable(false);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(tr_(24));
    m_confirm = new PasswordLineEdit(m_content);
    m_confirm->setObjectName(QStringLiteral("IdCodeEd"));
    m_confirm->setIconEnable(false);
    m_confirm->setEchoMode(QLineEdit::Password);
    m_confirm->setPlaceholderText(tr_(25));
    m_agree = new QCheckBox(tr_(26), m_content);
    m_agree->setObjectName(QStringLiteral("login"));
    m_agreeLink = new LableButton(m_content);
    m_agreeLink->setObjectName(QStringLiteral("blueLableBtn"));
    m_agreeLink->setText(LTranslater::lg == 1 ? tr_(27) : QStringLiteral("《%1》").arg(tr_(27)));
    m_message = new QLabel(m_content);
    m_message->setObjectName(QStringLiteral("warnningLb"));
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_message->hide();
    m_submit = new QPushButton(m_content);
    m_submit->setObjectName(QStringLiteral("loginButton"));
    m_submit->setDefault(true);
    m_getCode->setAutoDefault(false);
    // Tab follows the form as it is filled: the number, the code button, then the code.
    setTabOrder(m_account, m_getCode);
    setTabOrder(m_getCode, m_code);
    for (QWidget* w : std::initializer_list<QWidget*>{m_title, m_account, m_code, m_password, m_confirm, m_agree,
                                                       m_agreeLink, m_message, m_submit})
        w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    {
        // The message line keeps its room while hidden, so the form does not jump when an
        // error appears.
        QSizePolicy policy = m_message->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        m_message->setSizePolicy(policy);
    }

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(5, 5, 5, 5);
    outer->setSpacing(0);
    outer->addWidget(m_content);
    m_grid = new QGridLayout(m_content);
    m_grid->setVerticalSpacing(15);
    m_grid->setHorizontalSpacing(0);
    m_grid->setContentsMargins(30, 30, 30, 30);
    m_grid->addWidget(m_title, 0, 0, 1, 2);
    m_grid->addWidget(m_account, 1, 0, 1, 2);
    m_grid->addWidget(m_code, 2, 0, 1, 2);
    m_grid->addWidget(m_password, 3, 0, 1, 2);
    m_grid->addWidget(m_confirm, 4, 0, 1, 2);
    m_grid->addWidget(m_agree, 5, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->addWidget(m_agreeLink, 5, 1, Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->addWidget(m_message, 6, 0, 1, 2);
    m_grid->addWidget(m_submit, 7, 0, 1, 2);

    m_timer.setInterval(1000);
    connect(m_closeBtn, &QPushButton::clicked, this, &QDialog::close);
    connect(SystemSingleton::getInstance(), &SystemSingleton::sigAreaInfo, this, &AccountSetBase::onAreaInfo,
            Qt::QueuedConnection);
    connect(m_submit, &QPushButton::clicked, this, &AccountSetBase::onSubmit);
    connect(&m_timer, &QTimer::timeout, this, &AccountSetBase::tick);
    // Emitted on the request thread: queued to the GUI thread, ahead of the request's result.
    connect(&m_worker, &RegistController::sendMessage, this, &AccountSetBase::onWorkerMessage, Qt::QueuedConnection);
    connect(m_getCode, &QPushButton::clicked, this, &AccountSetBase::onGetCode);
    connect(m_agreeLink, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(userWebBase() + QStringLiteral("/torvex_fe/user"))); });
    for (QLineEdit* field : std::initializer_list<QLineEdit*>{m_account, m_code, m_password, m_confirm})
        connect(field, &QLineEdit::textEdited, this, [this] {
            if (!m_busy) showMessage(QString());
        });
    setRegistMode();
}

AccountSetBase::~AccountSetBase()
{
    if (m_request.joinable()) m_request.join();
}

void AccountSetBase::setRegistMode()
{
    m_mode = 1;
    setFixedSize(370, 450);
    resetFields();
    m_title->setText(greetingText(17));
    setWindowTitle(tr_(18));
    m_submit->setText(tr_(19));
    m_agree->show();
    m_agreeLink->show();
    m_agree->setChecked(true);
    // The fields moved with the new size.
    if (isVisible()) placeCodeButton();
}

void AccountSetBase::setResetMode()
{
    m_mode = 2;
    setFixedSize(370, 400);
    resetFields();
    m_title->setText(tr_(20));
    setWindowTitle(tr_(20));
    m_submit->setText(tr_(231));
    m_agree->hide();
    m_agreeLink->hide();
    // The fields moved with the new size.
    if (isVisible()) placeCodeButton();
}

void AccountSetBase::resetFields()
{
    m_account->clear();
    m_code->clear();
    m_password->clear();
    m_confirm->clear();
    m_agree->setChecked(false);
    showMessage(QString());
    m_getCode->setText(tr_(21));
    m_getCode->setEnabled(true);
    m_codeRequested = false;
    m_submitting = false;
    m_countdown = 60;
    m_timer.stop();
    if (!m_areas.empty()) {
        m_account->setAreaInfo(m_areas.front(), false);
        m_account->setAreaCode(m_areas.front().area_country_code);
    }
    // A form opened again starts at its first field, not where the last one was left.
    m_account->setFocus(Qt::OtherFocusReason);
}

void AccountSetBase::takeAccount(const QString& phone, const ReceiveAreaInfoData& area, const QString& areaCode)
{
    if (!area.area_country_code.isEmpty()) m_account->setAreaInfo(area, false);
    if (!areaCode.isEmpty()) m_account->setAreaCode(areaCode);
    m_account->setText(phone);
    // Typing goes on where the form wants input next.
    if (!phone.isEmpty()) m_code->setFocus(Qt::OtherFocusReason);
}

void AccountSetBase::showMessage(const QString& text, bool success)
{
    if (m_message->property("success").toBool() != success) {
        m_message->setProperty("success", success);
        m_message->style()->unpolish(m_message);
        m_message->style()->polish(m_message);
    }
    const bool wasVisible = !m_message->isHidden();
    if (!text.isEmpty()) {
        m_message->setText(text);
        if (!wasVisible) m_message->show();
    } else {
        m_message->clear();
        if (wasVisible) m_message->hide();
    }
    if (wasVisible != !m_message->isHidden()) placeCodeButton();
}

void AccountSetBase::placeCodeButton()
{
    QCoreApplication::processEvents();
    alignToFieldEnd(m_getCode, m_code);
}

void AccountSetBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    activateWindow();
    placeCodeButton();
    m_closeBtn->move(width() - m_closeBtn->width() - 10, 10);
    m_closeBtn->raise();
}

void AccountSetBase::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragOrigin = event->pos();
        m_dragging = true;
    }
    QDialog::mousePressEvent(event);
}

void AccountSetBase::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) move(event->globalPos() - m_dragOrigin);
    QDialog::mouseMoveEvent(event);
}

void AccountSetBase::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

void AccountSetBase::onAreaInfo()
{
    m_areas = SystemSingleton::getInstance()->getAreaInfoList();
    m_account->setAreaList(m_areas);
    const QString code = m_account->areaCode();
    if (!code.isEmpty()) {
        for (const ReceiveAreaInfoData& a : m_areas) {
            if (a.area_country_code == code) {
                m_account->setAreaInfo(a, false);
                break;
            }
        }
    } else if (!m_areas.empty()) {
        m_account->setAreaInfo(m_areas.front(), false);
        m_account->setAreaCode(m_areas.front().area_country_code);
    }
}

bool AccountSetBase::checkInput()
{
    static const QRegularExpression length(QStringLiteral("^.{6,14}$"));
    int failure = 0;
    if (m_account->text().isEmpty()) failure = 22;
    else if (m_code->text().isEmpty()) failure = 23;
    else if (m_password->text().isEmpty()) failure = 28;
    else if (!length.match(m_password->text()).hasMatch()) failure = 24;
    else if (m_confirm->text().isEmpty()) failure = 29;
    else if (m_confirm->text() != m_password->text()) failure = 30;
    else if (m_mode == 1 && !m_agree->isChecked()) failure = 31;
    showMessage(failure ? tr_(failure) : QString());
    return failure == 0;
}

QString AccountSetBase::currentAreaCode() const
{
    const QString code = m_account->areaInfo().area_country_code;
    return code.isEmpty() ? QStringLiteral("+86") : code;
}

void AccountSetBase::run(std::function<bool()> request, std::function<void(bool)> done)
{
    if (m_request.joinable()) m_request.join();
    m_busy = true;
    m_getCode->setEnabled(false);
    m_submit->setEnabled(false);
    m_request = std::thread([this, request = std::move(request), done = std::move(done)] {
        const bool ok = request();
        // The dialog outlives the request (its destructor joins), so this object is alive.
        QMetaObject::invokeMethod(
            this,
            [this, ok, done] {
                m_busy = false;
                m_submit->setEnabled(true);
                m_getCode->setEnabled(!m_codeRequested);
                done(ok);
            },
            Qt::QueuedConnection);
    });
}

void AccountSetBase::onGetCode()
{
    if (m_busy) return;
    if (m_account->text().isEmpty()) {
        showMessage(tr_(22));
        return;
    }
    const QString phone = m_account->text();
    const QString areaCode = currentAreaCode();
    const QString areaId = m_account->areaInfo().area_id;
    const int type = m_mode == 1 ? 1 : 2;
    run([this, phone, type, areaCode, areaId] { return m_worker.requestVerifyCode(phone, type, areaCode, areaId); },
        [this](bool ok) {
            if (!ok) return;
            m_getCode->setEnabled(false);
            m_codeRequested = true;
            m_countdown = 60;
            m_timer.start();
        });
}

void AccountSetBase::tick()
{
    const int v = m_countdown--;
    m_getCode->setText(QString::number(v) + tr_(32));
    alignToFieldEnd(m_getCode, m_code);
    if (m_countdown < 0) stopCountdown();
}

void AccountSetBase::stopCountdown()
{
    m_getCode->setText(tr_(21));
    alignToFieldEnd(m_getCode, m_code);
    m_getCode->setEnabled(!m_busy);
    m_codeRequested = false;
    m_countdown = 60;
    m_timer.stop();
}

void AccountSetBase::onSubmit()
{
    if (m_submitting || m_busy) return;
    if (!checkInput()) return;
    m_submitting = true;
    const QString phone = m_account->text();
    const QString password = m_password->text();
    const QString code = m_code->text();
    const QString areaCode = currentAreaCode();
    const int mode = m_mode;
    run(
        [this, phone, password, code, areaCode, mode] {
            return mode == 1 ? m_worker.regist(phone, password, code, areaCode, 1)
                             : m_worker.resetPassword(phone, password, code, areaCode, 2);
        },
        [this, phone, areaCode, mode](bool ok) {
            // A failed submission unlocks the dialog for another try, countdown or not.
            m_submitting = false;
            if (!ok) return;
            // The success text would vanish with the dialog: the login form shows it.
            emit sigAccountReady(phone, areaCode, tr_(mode == 1 ? 48 : 49));
            accept();
        });
}

void AccountSetBase::onWorkerMessage(bool ok, const QString& text)
{
    if (m_codeRequested) {
        stopCountdown();
        m_submitting = false;
    }
    showMessage(text, ok);
}
