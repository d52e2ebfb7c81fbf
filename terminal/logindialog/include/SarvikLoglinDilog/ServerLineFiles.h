#pragma once

#include <SarvikLoglinDilog/Export.h>

#include <SarvikBLL/SystemSingleton.h>
#include <SarvikCommon/LinkModel.h>

#include <QByteArray>
#include <QString>
#include <QVector>

// Readers of the two configuration files of the server-line page. They take the bytes as
// they came from the server or the disk; nothing in them names a file, and no entity of a
// document type is expanded. Any thread.
class SARVIKLOGLINDILOG_API ServerLineFiles {
public:
    // "station.xml": one line per child element of the root with "LinkNamePush", in document
    // order. False (lines untouched) when the bytes are empty, not XML, or the root has no
    // children; true with a possibly empty list otherwise.
    static bool readStation(const QByteArray& bytes, QVector<LinkModel>& lines);
    // "BottomConfig.xml": the last "AllIndex" child of the root. False (info untouched) when
    // the bytes are empty, not XML, or hold no "AllIndex".
    static bool readBottomConfig(const QByteArray& bytes, IndexInfo& info);
    // A name a server sent, reduced to a plain file name (its last "/" part); empty when that
    // is empty, "." or "..", or holds a control character or a backslash.
    static QString plainFileName(const QString& serverText);
};
