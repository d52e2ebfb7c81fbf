#include <SarvikLoglinDilog/SarvikLoglinDilog.h>

#include <SarvikLoglinDilog/LoginSettingWidget.h>
#include <SarvikLoglinDilog/LoginWidget.h>

#include <SarvikBLL/SystemSingleton.h>
#include <SarvikChartLib/FramelessHelper.h>

#include <QV/Base/Common/LogMacros.h>

#include <QCoreApplication>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>

SarvikLoglinDilog::SarvikLoglinDilog(bool languageRestart, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(SystemSingleton::getInstance()->getStationTitle());
    setWindowIcon(QIcon(QStringLiteral(":/Images/App.ico")));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("loginwidget"));
    setFixedSize(780, 390);

    m_right = new QWidget(this);
    m_right->setObjectName(QStringLiteral("m_cWidget"));
    m_left = new QFrame(this);
    m_left->setStyleSheet(QStringLiteral("border-top-left-radius:5px;border-bottom-left-radius:5px;"
                                         "border-image:url(:/Images/loginBack.png);"));
    m_logo = new QLabel(m_left);
    m_logo->setScaledContents(true);
    m_logo->setStyleSheet(QStringLiteral("border-image:none;background:transparent;"));
    m_logo->setPixmap(QPixmap(QStringLiteral(":/Images/logoNew.png")));

    auto* shadow = new QGraphicsDropShadowEffect(m_right);
    shadow->setColor(Qt::black);
    shadow->setBlurRadius(11);
    shadow->setOffset(0, 0);
    setGraphicsEffect(shadow);

    m_left->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_right->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_left, 0, 0);
    grid->addWidget(m_right, 0, 1);
    grid->setSpacing(0);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setColumnStretch(0, 5);
    grid->setColumnStretch(1, 4);

    m_stack = new QStackedLayout();
    m_setting = new LoginSettingWidget(m_right);
    m_login = new LoginWidget(languageRestart, m_right);
    m_stack->addWidget(m_login);
    m_stack->addWidget(m_setting);
    m_right->setLayout(m_stack);

    auto* helper = new FramelessHelper(this);
    helper->activateOn(this);
    helper->setTitleHeight(800);
    helper->setWidgetMovable(true);
    helper->setWidgetResizable(false);
    helper->setRubberBandOnMove(false);
    helper->setRubberBandOnResize(false);

    connect(m_login, &LoginWidget::sendClose, this, &SarvikLoglinDilog::onClose);
    connect(m_login, &LoginWidget::sendMin, this, &QWidget::showMinimized);
    connect(m_login, &LoginWidget::sendSetting, this, &SarvikLoglinDilog::onSetting);
    connect(m_login, &LoginWidget::sendSucceed, this, &QDialog::accept);
    connect(m_setting, &LoginSettingWidget::sendClose, this, &SarvikLoglinDilog::onClose);
    connect(m_setting, &LoginSettingWidget::sendMin, this, &QWidget::showMinimized);
    connect(m_setting, &LoginSettingWidget::sendOkOrCancal, this, &SarvikLoglinDilog::getOkOrCancal);
    connect(m_setting, &LoginSettingWidget::sigFileCommplate, m_login, &LoginWidget::sendLoadArea);
}

SarvikLoglinDilog::~SarvikLoglinDilog() = default;

int SarvikLoglinDilog::currentPage() const
{
    return m_stack->currentIndex();
}

void SarvikLoglinDilog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The form takes the keyboard as it opens: the number or the password is typed at once.
    activateWindow();
    const int w = m_left->width() - 80;
    const int h = static_cast<int>(w / 6.45);
    m_logo->setGeometry(40, (m_left->height() - h) / 2, w, h);
}

void SarvikLoglinDilog::done(int result)
{
    if (result == QDialog::Accepted) {
        m_closeReason.clear();
    } else {
        m_closeReason = m_cause.isEmpty() ? QStringLiteral("closed by the program") : m_cause;
        // The program ends without a login: say why in the log, which is all that is left of it.
        QV_LOG_INFO("", "login dialog closed without a login (%s): the program ends",
                    m_closeReason.toStdString().c_str());
    }
    m_cause.clear();
    QDialog::done(result);
}

void SarvikLoglinDilog::keyPressEvent(QKeyEvent* event)
{
    // Escape on the line page is its Cancel: back to the form, the program goes on.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_stack->currentIndex() == 1) {
        m_setting->cancelButton()->click();
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) m_cause = QStringLiteral("Escape");
    QDialog::keyPressEvent(event);
    if (isVisible()) m_cause.clear();
}

void SarvikLoglinDilog::onClose()
{
    m_cause = QStringLiteral("close button");
    reject();
    QCoreApplication::exit(0);
}

void SarvikLoglinDilog::onSetting()
{
    m_stack->setCurrentIndex(1);
    // Enter on the line page is its OK; the focus starts on the line list.
    m_setting->okButton()->setDefault(true);
    m_setting->combo()->setFocus();
}

void SarvikLoglinDilog::getOkOrCancal()
{
    m_stack->setCurrentIndex(0);
    // Back on the form: Enter logs in again, and the focus is in the form, never on the gear.
    m_login->loginButton()->setDefault(true);
    m_login->focusForm();
}
