#pragma once

#include <SarvikCommon/Export.h>

#include <QString>

// One line (server address) of the quote server, with its names and state. A plain value:
// never written to or read from JSON.
class SARVIKCOMMON_API LinkModel {
public:
    void setLinkName(const QString& name);
    const QString& getLinekName();
    void setLinkNameEn(const QString& name);
    QString getLinekNameEn() const;
    void setLineIP(const QString& address);
    const QString& getLineIP();
    void setLinkState(int value);
    int getState();
    // The translator's text of the state; states outside 1..6 have none.
    const QString getDisplayState();

private:
    QString linkName;
    QString linkNameEn;
    QString lineIP;
    int state = 0;
};
