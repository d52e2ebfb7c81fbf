#include "CrashReporter.h"

#include "TitleBar.h"

#include <PlatformOs/Companions.h>
#include <PlatformOs/UserPaths.h>

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

const int kTextNumbers[] = {7, 52, 53, 280, 400, 401, 402};

bool startDetached(const QString& program, const QString& workingDir)
{
    return QProcess::startDetached(program, {}, workingDir);
}

} // namespace

CrashReporter::CrashReporter(QWidget* parent) : CrashReporter(QCoreApplication::applicationDirPath(), parent) {}

CrashReporter::CrashReporter(const QString& programDir, QWidget* parent)
    : QWidget(parent), m_programDir(programDir), m_starter(startDetached)
{
    QCoreApplication::setOrganizationName(QStringLiteral("RWHF"));
    const int language = chooseLanguage(appIniPath(), QLocale::system().language());
    m_texts = readTexts(m_programDir + QStringLiteral("/Language/") + languageFile(language));

    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    m_titleBar = new TitleBar(text(402), text(280), this);
    m_titleBar->setObjectName(QStringLiteral("TitleBar"));
    resize(280, 200);

    m_msgLb = new QLabel(text(401), this);
    m_msgLb->setObjectName(QStringLiteral("msgLb"));
    m_msgLb->setWordWrap(true);
    m_msgLb->setAlignment(Qt::AlignTop);
    m_msgLb->setContentsMargins(15, 0, 10, 0);
    m_msgLb->setFixedHeight(60);

    m_restartBtn = new QPushButton(text(400), this);
    m_restartBtn->setObjectName(QStringLiteral("restartBtn"));
    m_restartBtn->setFixedSize(60, 30);
    m_cancelBtn = new QPushButton(text(7), this);
    m_cancelBtn->setObjectName(QStringLiteral("canceltBtn"));
    m_cancelBtn->setFixedSize(60, 30);

    // A text wider than the button (English "Restart" in the style sheet's 18 px) is clipped at
    // both ends: the buttons grow to their texts, and the row's lead-in gives way for them.
    const int restartWidth = fitWidth(m_restartBtn);
    const int cancelWidth = fitWidth(m_cancelBtn);
    const int leadIn = qMax(10, qMin(110, width() - 10 - restartWidth - 20 - cancelWidth));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addSpacing(20);
    layout->addWidget(m_msgLb);
    layout->addSpacing(20);
    auto* row = new QHBoxLayout;
    row->addSpacing(leadIn);
    row->addWidget(m_restartBtn);
    row->addSpacing(20);
    row->addWidget(m_cancelBtn);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();

    connect(m_cancelBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(m_restartBtn, &QPushButton::clicked, this, &CrashReporter::restart);
    // The keyboard alone: Tab goes between Restart and Cancel, starting on Restart.
    setTabOrder(m_restartBtn, m_cancelBtn);
    m_restartBtn->setFocus();

    // Frameless, the window manager may not place it: centre it where the user looks.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
}

void CrashReporter::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat()) {
        if (focusWidget() == m_cancelBtn) close();
        else restart();
        return;
    }
    QWidget::keyPressEvent(event);
}

int CrashReporter::fitWidth(QPushButton* button)
{
    button->ensurePolished();
    const int needed = button->fontMetrics().horizontalAdvance(button->text()) + 16;
    const int fitted = qMax(60, needed);
    button->setFixedSize(fitted, 30);
    return fitted;
}

QString CrashReporter::appIniPath()
{
    return QString::fromStdString(PlatformOs::configHome()) + QStringLiteral("/RWHF/2.0beta/data/app.ini");
}

int CrashReporter::chooseLanguage(const QString& appIni, QLocale::Language systemLanguage)
{
    QSettings ini(appIni, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Language"));
    if (ini.contains(QStringLiteral("lan"))) return ini.value(QStringLiteral("lan")).toInt();
    return systemLanguage == QLocale::English ? 1 : 0;
}

QString CrashReporter::languageFile(int language)
{
    return language == 1 ? QStringLiteral("English.ini") : QStringLiteral("Sim_chinese.ini");
}

QMap<int, QString> CrashReporter::readTexts(const QString& file)
{
    QMap<int, QString> texts;
    QSettings ini(file, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    // The terminal's language files keep their numbered texts in [Text].
    ini.beginGroup(QStringLiteral("Text"));
    for (int number : kTextNumbers) {
        const QVariant value = ini.value(QString::number(number));
        // QSettings hands a text with commas back as a list.
        texts.insert(number, value.type() == QVariant::StringList ? value.toStringList().join(QLatin1Char(','))
                                                                 : value.toString());
    }
    return texts;
}

QString CrashReporter::terminalProgram() const
{
    // By its full path in this program's folder: a bare name would be looked up in the working
    // folder and the search path, where another program of that name could sit.
    return QString::fromStdString(PlatformOs::companionProgram(m_programDir.toStdString(), "SarvikStation.exe"));
}

void CrashReporter::restart()
{
    // Closing the last window would end the event loop before a warning could be read.
    const bool quitOnClose = qApp->quitOnLastWindowClosed();
    qApp->setQuitOnLastWindowClosed(false);
    close();
    const QString program = terminalProgram();
    const bool started = !program.isEmpty() && QFileInfo(program).isFile() && m_starter(program, m_programDir);
    if (!started) QMessageBox::warning(this, text(52), text(53), QMessageBox::Ok);
    qApp->setQuitOnLastWindowClosed(quitOnClose);
    if (quitOnClose) QCoreApplication::quit();
}

void CrashReporter::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
