#pragma once

#include <SarvikCore/Export.h>

#include <QString>

class SARVIKCORE_API QDirOrQFileHelper {
public:
    QDirOrQFileHelper& operator=(const QDirOrQFileHelper&);
    QDirOrQFileHelper& operator=(QDirOrQFileHelper&&);

    // Creates the folder and its missing parents when it does not exist; reports nothing.
    static void isDirExist(const QString& path);
};
