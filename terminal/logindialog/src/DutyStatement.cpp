#include <SarvikLoglinDilog/DutyStatement.h>

#include <SarvikLoglinDilog/Statement.h>

#include <SharedGlobals/LTranslater.h>

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

DutyStatement::DutyStatement(QWidget* parent) : BaseDialog(parent)
{
    setTitle(LTranslater::getTranstext(36), Qt::AlignVCenter);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_closeBtn->setEnabled(false);
    m_statement = new Statement();
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_statement);
    setContentWidget(scroll);
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(0, 0, 1920, 1080);
    int w = screen.width() - 10, h = screen.height();
    if (screen.width() >= 750) {
        w = 750;
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    if (screen.height() >= 680) {
        h = 680;
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    setFixedSize(w, h);
    // Enter agrees (once the box is ticked); it is the dialog's default from the start, so that
    // no other button takes the role. Escape does what the × does, and nothing before the
    // countdown ends.
    m_statement->agreeButton()->setDefault(true);
    connect(m_statement, &Statement::judgetime, this, [this] { m_closeBtn->setEnabled(true); });
    connect(m_statement, &Statement::rvbool, this, [this] {
        accepted = true;
        accept();
    });
}

DutyStatement::~DutyStatement() = default;
