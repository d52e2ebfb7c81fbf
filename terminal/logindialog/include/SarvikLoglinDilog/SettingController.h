#pragma once

#include <SarvikLoglinDilog/Export.h>

#include <QObject>
#include <QString>

// The server-line page's worker: reads "BottomConfig.xml" into the index record, refreshes
// "station.xml" from the configuration server and reads it into the line list. A download
// becomes the working copy and the last good copy only after it parsed; when it fails, the
// last good copy (kept in the user's configuration folder) replaces the working copy. Runs on
// the page's worker thread.
class SARVIKLOGLINDILOG_API SettingController : public QObject {
    Q_OBJECT
public:
    SettingController() = default;

    // The folder of the last good copies: the root folder's "rwhf".
    static QString lastGoodFolder();

public slots:
    void loadFile();

signals:
    // True when the line list came from a fresh download, false when it came from a copy.
    void fileDownComplate(bool downloaded);
};
