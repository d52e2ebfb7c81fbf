#include "app/StartupOutageDialog.h"

#include <SharedGlobals/LTranslater.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

QString text(int n) { return LTranslater::getTranstext(n); }

} // namespace

StartupOutageDialog::StartupOutageDialog(const QString& failure, Attempt attempt, int retryMs, QWidget* parent)
    : BaseDialog(parent), m_attempt(std::move(attempt)), m_retryMs(retryMs > 0 ? retryMs : kRetryMs),
      m_message(new QLabel), m_retry(new QPushButton(text(kTextRetry))), m_exit(new QPushButton(text(kTextExit))),
      m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("startupOutage"));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 15, 20, 15);
    m_message->setWordWrap(true);
    m_message->setMinimumWidth(360);
    m_message->setObjectName(QStringLiteral("outageMessage"));
    layout->addWidget(m_message);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_retry->setObjectName(QStringLiteral("systemBtn"));
    m_exit->setObjectName(QStringLiteral("cancelButton"));
    // Buttons of the terminal's dialogs, not chips of bare text: the message boxes' size, wider
    // for a longer text.
    for (QPushButton* b : {m_retry, m_exit}) {
        b->ensurePolished();
        b->setFixedSize(qMax(80, b->fontMetrics().horizontalAdvance(b->text()) + 24), 30);
    }
    m_exit->setAutoDefault(false);
    buttons->addWidget(m_retry);
    buttons->addWidget(m_exit);
    layout->addLayout(buttons);
    setContentWidget(content);
    m_retry->setDefault(true);
    // A short notice, not a page: the frame's default size would leave the text lost in it.
    setFixedSize(500, 220);

    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &StartupOutageDialog::tryAgain);
    connect(m_retry, &QPushButton::clicked, this, &StartupOutageDialog::tryAgain);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
    if (failure.isEmpty()) {
        // The start-up's first try: nothing failed yet.
        setTitles(kTextStarting);
        tryAgain();
    } else {
        showFailure(failure);
    }
}

void StartupOutageDialog::setTitles(int n)
{
    setWindowTitle(text(n));
    setTitle(text(n), Qt::AlignLeft | Qt::AlignVCenter);
}

StartupOutageDialog::~StartupOutageDialog()
{
    waitForTry();
}

void StartupOutageDialog::onClose()
{
    reject();
}

void StartupOutageDialog::done(int result)
{
    m_closed = true;
    m_timer->stop();
    // Closed during a try (Exit, the program ends): its calls are given up, not waited out.
    if (m_worker && result != Accepted && m_abort) m_abort();
    BaseDialog::done(result);
}

int StartupOutageDialog::exec()
{
    if (m_worker && !m_failed && !m_closed) {
        // A first try that ends soon shows no window at all.
        QEventLoop quiet;
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &quiet, &QEventLoop::quit);
        connect(this, &StartupOutageDialog::tryEnded, &quiet, &QEventLoop::quit);
        connect(this, &QDialog::finished, &quiet, &QEventLoop::quit);
        limit.start(kQuietMs);
        quiet.exec();
        if (m_closed) {
            while (m_worker) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            return result();
        }
    }
    m_closed = false;
    const int result = BaseDialog::exec();
    // The window is gone; the try's end comes as an event, so the thread stays live meanwhile.
    while (m_worker) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return result;
}

void StartupOutageDialog::showFailure(const QString& failure)
{
    if (!m_failed) setTitles(kTextTitle);
    m_failed = true;
    m_message->setText(text(kTextCannotStart).arg(failure).arg((m_retryMs + 999) / 1000));
    m_retry->setEnabled(true);
    // "Every n seconds" from try to try: the time the last try took counts.
    const qint64 spent = m_sinceTry.isValid() ? m_sinceTry.elapsed() : 0;
    m_timer->start(int(qMax<qint64>(0, m_retryMs - spent)));
}

void StartupOutageDialog::tryAgain()
{
    if (m_worker || !m_attempt) return;
    m_timer->stop();
    m_retry->setEnabled(false);
    // What failed stays readable while the next try runs: a try a silent server holds for
    // the whole interval would otherwise never let it be seen.
    m_message->setText(m_failed ? m_message->text() + QLatin1Char('\n') + text(kTextTrying) : text(kTextTrying));
    m_sinceTry.start();
    auto result = std::make_shared<QString>();
    Attempt attempt = m_attempt;
    m_worker = QThread::create([attempt, result] { *result = attempt(); });
    connect(m_worker, &QThread::finished, this, [this, result] {
        waitForTry();
        // Closed meanwhile: the outcome of the try no longer matters.
        if (!m_closed) tried(*result);
        emit tryEnded();
    });
    m_worker->start();
}

void StartupOutageDialog::tried(const QString& failure)
{
    if (failure.isEmpty()) {
        accept();
        return;
    }
    showFailure(failure);
}

void StartupOutageDialog::waitForTry()
{
    if (!m_worker) return;
    QThread* worker = m_worker;
    m_worker = nullptr;
    worker->disconnect(this);
    worker->wait();
    delete worker;
}
