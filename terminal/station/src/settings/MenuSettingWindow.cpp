#include "MenuSettingWindow.h"

#include "LayoutSetting.h"
#include "LoginSetting.h"
#include "SafetySetting.h"
#include "ShellNotice.h"
#include "TradeSetting.h"
#include "WebPageOpener.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/LoginUserdll.h>
#include <SarvikBLL/MessageBll.h>
#include <SarvikBLL/ReadLocalDataBase.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SharedGlobals/LTranslater.h>

#include <QV/Base/Common/Log.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSettings>
#include <QStackedWidget>
#include <QUrl>

namespace {

constexpr int kChoiceTexts[] = {716, 197, 198, 199, 200, 201};
constexpr int kChoiceWidth = 170;
constexpr int kChoiceHeight = 30;

void settingsWindowLog(const char* function, int line, const std::string& message)
{
    if (QV::Base::Common::Log::isInfoEnabled("")) QV::Base::Common::Log::info("", "MenuSettingWindow", function, line, message);
}

void settingsWindowWarn(const char* function, int line, const std::string& message)
{
    if (QV::Base::Common::Log::isWarnEnabled("")) QV::Base::Common::Log::warn("", "MenuSettingWindow", function, line, message);
}

constexpr int kNoLogShipperText = 9542;
constexpr int kLogShipperFailedText = 9543;
constexpr int kLogShipperStartedText = 9544;

} // namespace

QString MenuSettingWindow::userPageUrl()
{
    // The service's own page first, from the configuration the terminal downloaded.
    const QString configured = SystemSingleton::getInstance()->getUserCenterurl();
    if (!configured.isEmpty()) return configured;
    const QSettings appIni(SettingSingleton::getInstance()->getAppIni(), QSettings::IniFormat);
    QString host = appIni.value(QStringLiteral("Setting/WebPageHost"), QStringLiteral("https://www.torvex.com")).toString();
    while (host.endsWith(QLatin1Char('/'))) host.chop(1);
    return host + QStringLiteral("/torvex_fe/user");
}

MenuSettingWindow::MenuSettingWindow(int page) : BaseDialog(nullptr), m_initialPage(page < GeneralPage || page > LockPage ? GeneralPage : page)
{
    setWindowFlags(windowFlags() | Qt::WindowFlags(0xD));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(700, 600);

    SettingSingleton* settings = SettingSingleton::getInstance();
    const QString version = settings->getIsRelease()
                                ? QStringLiteral("(%1)").arg(settings->getVersions())
                                : QStringLiteral("(%1_%2)").arg(settings->getVersions(), settings->getSubVersions());
    setTitle(LTranslater::getTranstext(196) + version, Qt::AlignLeft | Qt::AlignVCenter);
    // The title row spans the whole bar, so the left-aligned title starts at its left end.
    for (int i = 0; i < m_mainLayout->count(); ++i) {
        QLayout* row = m_mainLayout->itemAt(i)->layout();
        if (row && row->indexOf(m_titleLabel) >= 0) m_mainLayout->setAlignment(row, Qt::AlignVCenter);
    }

    for (int i = 0; i < 6; ++i) {
        auto* choice = new QRadioButton(LTranslater::getTranstext(kChoiceTexts[i]), this);
        choice->setObjectName(QStringLiteral("tradeRd"));
        choice->setFixedSize(kChoiceWidth, kChoiceHeight);
        m_choices.append(choice);
    }
    m_horizontalLine = new QFrame(this);
    m_horizontalLine->setFrameShape(QFrame::HLine);
    m_horizontalLine->setFrameShadow(QFrame::Plain);
    m_verticalLine = new QFrame(this);
    m_verticalLine->setFrameShape(QFrame::VLine);
    m_verticalLine->setFrameShadow(QFrame::Plain);

    m_general = new LoginSetting(this);
    m_trade = new TradeSetting(this);
    m_layout = new LayoutSetting(this);
    m_lock = new SafetySetting(this);
    connect(m_layout, &LayoutSetting::sigRestore, this, [this] {
        emit sigRestore();
        accept();
    });
    connect(m_lock, &SafetySetting::SigCloseSettingWindow, this, &QDialog::accept);

    m_tradeArea = new QScrollArea(this);
    m_tradeArea->setFrameShape(QFrame::NoFrame);
    m_tradeArea->setWidgetResizable(true);
    m_tradeArea->setWidget(m_trade);
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_general);
    m_stack->addWidget(m_tradeArea);
    m_stack->addWidget(m_layout);
    m_stack->addWidget(m_lock);
    m_stack->setCurrentIndex(m_initialPage);
    m_choices[m_initialPage]->setChecked(true);

    for (int p = GeneralPage; p <= LockPage; ++p)
        connect(m_choices[p], &QRadioButton::clicked, this, [this, p] { showPage(p); });
    connect(m_choices[4], &QRadioButton::clicked, this, &MenuSettingWindow::startLogShipper);
    connect(m_choices[5], &QRadioButton::clicked, this, &MenuSettingWindow::openUserPage);

    m_save = new QPushButton(LTranslater::getTranstext(12), this);
    m_save->setObjectName(QStringLiteral("systemBtn"));
    m_save->setFixedSize(80, 30);
    // Enter saves, whichever field has the focus; Escape does what the × does.
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &MenuSettingWindow::SlotSaveData);
}

MenuSettingWindow::~MenuSettingWindow() = default;

int MenuSettingWindow::currentPage() const
{
    return m_stack->currentIndex();
}

void MenuSettingWindow::showPage(int page)
{
    // Leaving the trade page keeps the values typed on its current market tab.
    if (page == GeneralPage || page == LockPage) m_trade->storeCurrentMarket();
    emit SendWidgetNum(page);
    m_stack->setCurrentIndex(page);
}

void MenuSettingWindow::keepPageChoice()
{
    // The two action choices are no pages: the chosen page's choice stays checked.
    m_choices[m_stack->currentIndex()]->setChecked(true);
}

void MenuSettingWindow::startLogShipper()
{
    // The window stays open: what the user changed and has not saved is kept.
    keepPageChoice();
    // A companion program of the terminal: started from the program's own folder, never from
    // whatever the working folder is.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/LogShipper");
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable()) {
        settingsWindowWarn(__PRETTY_FUNCTION__, __LINE__, "log upload program not installed: " + program.toStdString());
        ShellNotice::show(this, LTranslater::getTranstext(kNoLogShipperText), "logShipperNotice");
        return;
    }
    if (!QProcess::startDetached(program, QStringList())) {
        settingsWindowWarn(__PRETTY_FUNCTION__, __LINE__, "log upload program could not be started: " + program.toStdString());
        ShellNotice::show(this, LTranslater::getTranstext(kLogShipperFailedText), "logShipperNotice");
        return;
    }
    settingsWindowLog(__PRETTY_FUNCTION__, __LINE__, "log upload program started");
    ShellNotice::show(this, LTranslater::getTranstext(kLogShipperStartedText), "logShipperNotice");
}

void MenuSettingWindow::openUserPage()
{
    keepPageChoice();
    WebPageOpener::openOrTell(QUrl(userPageUrl()), this);
}

void MenuSettingWindow::SlotCLoseWindow()
{
    accept();
}

void MenuSettingWindow::SlotSaveData()
{
    SystemSingleton* system = SystemSingleton::getInstance();
    LocalMemoryCache* cache = LocalMemoryCache::getInstance();

    const bool autoLogin = m_general->autoLogin();
    if (LoginUserdll* users = cache->getUser()) users->updateData(system->getuser_name(), autoLogin ? 1 : 0);
    system->setUserAuto(autoLogin);

    const bool message = m_general->fillMessage();
    const bool sound = m_general->fillSound();
    if (MessageBll* notices = cache->getMess()) notices->saveData(qMakePair(message ? 1 : 0, sound ? 1 : 0));
    system->setMessTrade(message);
    system->setSoundTrade(sound);

    ReadLocalDataBase* prompts = ReadLocalDataBase::GetInstance();
    for (ReadLocalDataBase::DataName name :
         {ReadLocalDataBase::TradingOrderWindow, ReadLocalDataBase::ModifyOrderWindow, ReadLocalDataBase::CancelOrderWindow,
          ReadLocalDataBase::AllRepealWindow, ReadLocalDataBase::SuFaWindow})
        prompts->WriteLocalData(name, m_trade->promptValue(name));

    QSettings userIni(SettingSingleton::getInstance()->getCurrentUserIni(), QSettings::IniFormat);
    userIni.setValue(QStringLiteral("Setting/ShowClear"), m_trade->showClear() ? 1 : 0);

    const int lockMinutes = m_lock->lockMinutes();
    userIni.setValue(QStringLiteral("Setting/sleeptime"), lockMinutes);
    system->setTradingLockTime(lockMinutes);

    const bool redUp = m_general->redUp();
    userIni.setValue(QStringLiteral("ColorUpDown/red"), redUp ? 1 : 0);
    bool restart = redUp != Utility::getRedisUp();

    m_trade->storeCurrentMarket();
    for (const QString& key : TradeSetting::marketKeys()) {
        QString joined;
        for (const QString& value : m_trade->marketValues(key)) joined += value + QLatin1Char(';');
        userIni.setValue(QStringLiteral("Storage/") + key, joined);
    }
    userIni.sync();

    QSettings appIni(SettingSingleton::getInstance()->getAppIni(), QSettings::IniFormat);
    const int language = m_general->language();
    if (appIni.value(QStringLiteral("Language/lan"), 0).toInt() != language) {
        appIni.setValue(QStringLiteral("Language/lan"), language);
        appIni.sync();
    }
    // Only a language other than the one on screen needs the restart: a first configuration
    // shown in English (no stored choice) is no change.
    const int shown = LTranslater::lg == LTranslater::Chinese ? 0 : 1;
    if (language != shown) restart = true;

    if (m_trade->showClearChanged()) emit sigUpdatePosition(m_trade->showClear());
    if (restart) emit sigLanguage(101);
    accept();
}

void MenuSettingWindow::resizeEvent(QResizeEvent* event)
{
    BaseDialog::resizeEvent(event);
    const int w = width();
    const int h = height();
    int y = 60;
    for (QRadioButton* choice : qAsConst(m_choices)) {
        choice->move(2, y);
        y = choice->geometry().bottom() + 1 + 10;
    }
    m_save->move(w - m_save->width() - 10, h - m_save->height() / 2 - 28);
    // The stack and the lines start right of the choices' column.
    const int columnRight = kChoiceWidth - 1;
    m_stack->setFixedSize(w - kChoiceWidth - 10, h - m_save->height() - 58);
    m_stack->move(columnRight + 5, 38);
    m_horizontalLine->setGeometry(columnRight + 2, h - m_save->height() - 20, w - columnRight - 2, 1);
    m_verticalLine->setGeometry(columnRight + 2, 32, 1, h - 32);
}
