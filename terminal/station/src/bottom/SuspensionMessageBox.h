#pragma once

#include <SarvikBLL/MetaTypeNames.h>

#include <SarvikChartLib/PopupMessage.h>

#include <QPoint>
#include <QString>

// The service-status notice at the screen's bottom-right corner: a service reported down for
// the third time (while its line is not shown) gets a red-crossed line, an up report removes
// it, and the notice closes when no line is left. GUI thread.
class SuspensionMessageBox : public PopupMessage {
    Q_OBJECT
public:
    SuspensionMessageBox();

    void showAt(QPoint anchor);
    void layoutMessages();

    QString message(int i) const { return messages[i]; }
    int downReports(int i) const { return downCount[i]; }
    const QVector<PaintItem>& items() const { return m_items; }
    // True while a line says a link is down, which its client is reconnecting.
    bool reconnecting() const;

public slots:
    void onServiceStatus(MsgServiceStatus status, QPoint anchor);
    // The bottom bar found the quote link still down: its line shows now, as the bar shows it,
    // not after more reports of a client that may stay silent for long.
    void onQuoteLinkDown(QPoint anchor);

private:
    static QString silentLine();

    QString messages[2];
    int shownHeight = 0;
    int downCount[2] = {0, 0};
};
