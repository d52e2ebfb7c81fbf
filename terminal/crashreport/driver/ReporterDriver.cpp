// Drives the real CrashReporter for its process tests; loaded with LD_PRELOAD by the tests
// only, and idle unless QV_REPORTER_DRIVE names an action:
//   "restart", "cancel", "close" (the title bar's button) or "none" (only log and shoot)
//   QV_REPORTER_LOG   file that receives "text <object name> <text>" lines and "visible <ms>"
//   QV_REPORTER_SHOT  PNG of the window before the action
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <time.h>
#include <unistd.h>

namespace {

qint64 processAgeMs()
{
    // Start time of this process from /proc, against the boot-time clock it is given in.
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 20) return -1;
    const double startTicks = fields.at(19).toDouble();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    return static_cast<qint64>(nowMs - startTicks * 1000.0 / sysconf(_SC_CLK_TCK));
}

void drive()
{
    const QString action = QString::fromLocal8Bit(qgetenv("QV_REPORTER_DRIVE"));
    if (action.isEmpty()) return;
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, action] {
        QWidget* window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("CrashReporter") && w->isVisible()) window = w;
        if (!window) return;
        static qint64 age = -1;
        if (age < 0) age = processAgeMs();
        // A few more turns of the loop, so the picture is the settled window.
        static int turns = 0;
        if (++turns < 10) return;
        timer->stop();
        QFile log(QString::fromLocal8Bit(qgetenv("QV_REPORTER_LOG")));
        if (log.open(QIODevice::WriteOnly | QIODevice::Append)) {
            log.write("visible " + QByteArray::number(age) + '\n');
            for (QLabel* l : window->findChildren<QLabel*>())
                if (!l->text().isEmpty()) log.write("text " + l->objectName().toUtf8() + ' ' + l->text().toUtf8() + '\n');
            for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
                log.write("text " + b->objectName().toUtf8() + ' ' + b->text().toUtf8() + '\n');
            if (auto* close = window->findChild<QAbstractButton*>(QStringLiteral("closeBtn")))
                log.write(QStringLiteral("font %1 %2 %3\n").arg(close->font().family()).arg(close->font().pixelSize()).arg(close->palette().color(QPalette::ButtonText).name()).toUtf8());
            for (QWidget* c : window->findChildren<QWidget*>()) {
                const QRect g(c->mapTo(window, QPoint(0, 0)), c->size());
                log.write(QStringLiteral("geometry %1 %2 %3 %4 %5 %6\n").arg(c->objectName()).arg(g.x()).arg(g.y())
                              .arg(g.width()).arg(g.height()).arg(c->isVisible()).toUtf8());
            }
            for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
                if (!b->toolTip().isEmpty()) log.write("tip " + b->objectName().toUtf8() + ' ' + b->toolTip().toUtf8() + '\n');
            log.close();
        }
        const QString shot = QString::fromLocal8Bit(qgetenv("QV_REPORTER_SHOT"));
        if (!shot.isEmpty()) {
            // What the platform shows of the window, not a fresh rendering of it.
            QScreen* screen = window->screen();
            if (screen) screen->grabWindow(window->winId()).save(shot);
        }
        const char* name = action == QLatin1String("restart") ? "restartBtn"
                           : action == QLatin1String("cancel") ? "canceltBtn"
                           : action == QLatin1String("close")  ? "closeBtn"
                                                               : nullptr;
        if (!name) {
            window->close();
            return;
        }
        // A failed restart leaves a warning: note it and confirm it.
        auto* warnings = new QTimer(qApp);
        warnings->setInterval(10);
        QObject::connect(warnings, &QTimer::timeout, qApp, [warnings] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            warnings->stop();
            QFile log(QString::fromLocal8Bit(qgetenv("QV_REPORTER_LOG")));
            if (log.open(QIODevice::WriteOnly | QIODevice::Append))
                log.write("warning " + box->windowTitle().toUtf8() + '|' + box->text().toUtf8() + '\n');
            box->accept();
        });
        warnings->start();
        if (auto* button = window->findChild<QAbstractButton*>(QLatin1String(name))) button->click();
    });
    timer->start();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(drive)
