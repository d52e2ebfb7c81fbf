#include "FillSound.h"

#include <QV/Base/Common/Log.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

#include <unistd.h>

FillSound::FillSound(const QString& file, QObject* parent) : QObject(parent), m_file(file) {}

FillSound::~FillSound() = default;

QString FillSound::defaultFile()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Sounds/trade.wav");
}

// The same failure repeats with every deal; the log keeps one line of it until it changes.
void FillSound::logOnce(const std::string& message)
{
    if (message == m_lastLogged) return;
    m_lastLogged = message;
    if (QV::Base::Common::Log::isInfoEnabled("")) QV::Base::Common::Log::info("", "FillSound", __PRETTY_FUNCTION__, __LINE__, message);
}

// The desktop's sound server (PulseAudio, or PipeWire in its place) listens on a socket in the
// session's runtime folder, or where PULSE_SERVER says. Without one the media pipeline has no
// output and only warns on stderr, so it is not started.
bool FillSound::soundServerReachable()
{
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/pulse/native"))) return true;
    return QFileInfo::exists(QStringLiteral("/run/user/%1/pulse/native").arg(getuid()));
}

bool FillSound::play()
{
    if (!QFileInfo(m_file).isFile()) {
        logOnce("fill sound file missing: " + m_file.toStdString());
        return false;
    }
    if (!m_player && !soundServerReachable()) {
        logOnce("fill sound not played: no sound server");
        return false;
    }
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        connect(m_player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this, [this](QMediaPlayer::Error) {
            logOnce("fill sound not played: " + m_player->errorString().toStdString());
        });
        m_player->setMedia(QUrl::fromLocalFile(m_file));
    }
    if (!m_player->isAvailable()) {
        logOnce("fill sound not played: no media service");
        return false;
    }
    m_player->stop();
    m_player->play();
    return true;
}
