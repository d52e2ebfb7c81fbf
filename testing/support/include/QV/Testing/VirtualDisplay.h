#pragma once

// A private virtual X server for the widget tests that need a real one (window moves, focus,
// the terminal started as a user would): Xvfb picks a free display itself and reports it, so
// test programs running side by side never race for a display number. Tests run their checks
// in a child program on that display with the xcb platform, and skip when no X server starts.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace QV::Testing {

class VirtualDisplay {
public:
    explicit VirtualDisplay(QString screen = QStringLiteral("1920x1080x24")) : m_screen(std::move(screen)) {}
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay() { stop(); }

    // False when Xvfb is not installed or did not report a display within the limit.
    bool start(int limitMs = 15000)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return false;
        m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), m_screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_server.waitForStarted(5000)) return false;
        QByteArray number;
        for (int waited = 0; waited < limitMs && !number.contains('\n'); waited += 100) {
            if (m_server.state() != QProcess::Running) break;
            m_server.waitForReadyRead(100);
            number += m_server.readAllStandardOutput();
        }
        number = number.trimmed();
        if (number.isEmpty()) {
            stop();
            return false;
        }
        m_display = QStringLiteral(":") + QString::fromLatin1(number);
        return true;
    }

    void stop()
    {
        if (m_server.state() == QProcess::NotRunning) return;
        m_server.terminate();
        if (!m_server.waitForFinished(10000)) m_server.kill();
        m_server.waitForFinished(10000);
    }

    QString display() const { return m_display; }

    // The environment of a child program on this display: the xcb platform, no leak report
    // (the X libraries keep their caches to exit) and no other session's authority file.
    QProcessEnvironment childEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        env.remove(QStringLiteral("XAUTHORITY"));
        return env;
    }

    // A child program run to its end on this display, its output merged.
    struct Run {
        bool started = false;
        bool finished = false;
        int exitCode = -1;
        QByteArray output;
    };
    Run run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
            int limitMs) const
    {
        Run r;
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(program, arguments);
        r.started = child.waitForStarted(5000);
        if (!r.started) return r;
        r.finished = child.waitForFinished(limitMs);
        if (!r.finished) {
            child.kill();
            child.waitForFinished(5000);
        }
        r.output = child.readAll();
        r.exitCode = child.exitCode();
        return r;
    }
    Run run(const QString& program, const QStringList& arguments, int limitMs) const
    {
        return run(program, arguments, childEnvironment(), limitMs);
    }

private:
    QString m_screen;
    QProcess m_server;
    QString m_display;
};

} // namespace QV::Testing
