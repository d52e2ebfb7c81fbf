#pragma once

#include <QObject>
#include <QString>

class QMediaPlayer;

// The fill sound: one sound file played from its start on every call. The media player is
// made on the first play, so a terminal that never trades starts no audio pipeline. A missing
// file, media service or sound device is logged and the call does nothing more. GUI thread.
class FillSound : public QObject {
    Q_OBJECT
public:
    explicit FillSound(const QString& file, QObject* parent = nullptr);
    ~FillSound() override;

    // "<program folder>/Sounds/trade.wav".
    static QString defaultFile();

    const QString& file() const { return m_file; }
    // False when the last play could not start (no file, no sound server, no media service).
    bool play();
    static bool soundServerReachable();

private:
    void logOnce(const std::string& message);

    QString m_file;
    QMediaPlayer* m_player = nullptr;
    std::string m_lastLogged;
};
