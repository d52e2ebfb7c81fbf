#pragma once

#include <SarvikBLL/Export.h>
#include <SarvikBLL/communication/LinkModelCache.h>

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVector>

// One row of the line choice as the user interface shows it.
struct LinkData {
    QString linkName;   // the English name when the interface language is English
    QString stateText;  // the line state's display text
    int linkState = 0;
    bool isCurrent = false;
};

// The line-selection view's channel: lists the quote-server lines with their states, tells
// which is current and switches the quote-server link to another line. Takes the current line
// name and a copy of the cache's list when built; the copy is not refreshed. GUI thread.
class SARVIKBLL_API LinkChannel : public QObject {
    Q_OBJECT
public:
    explicit LinkChannel(QObject* parent = nullptr);

    // Emits sigDataBack with one row per line of the copy.
    void getLinkData();
    QString getCurrentName() const { return m_currentName; }
    // Position of the first line of the copy with that name; -1 when none.
    int getCurrentIndex(const QString& name);
    bool isConnection();

signals:
    void sigDataBack(QVector<LinkData> rows);

public slots:
    // Makes the line at index of the copy current and switches the link to its address.
    void slotLinkquote(int index);

private slots:
    void linkChanged(QVector<LinkModel> links);

private:
    QVector<LinkData> rowsOf(QVector<LinkModel>& links) const;

    QString m_currentName;
    QVector<LinkModel> m_links;
};

Q_DECLARE_METATYPE(LinkData)
Q_DECLARE_METATYPE(QVector<LinkData>)
