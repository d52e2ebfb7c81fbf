#include <SarvikCore/QDirOrQFileHelper.h>

#include <QDir>

QDirOrQFileHelper& QDirOrQFileHelper::operator=(const QDirOrQFileHelper&)
{
    return *this;
}

QDirOrQFileHelper& QDirOrQFileHelper::operator=(QDirOrQFileHelper&&)
{
    return *this;
}

void QDirOrQFileHelper::isDirExist(const QString& path)
{
    if (!QDir(path).exists()) QDir().mkpath(path);
}
