#pragma once

#include <SharedGlobals/LTranslater.h>

#include <QFile>
#include <QTemporaryDir>

// Loads distinct names for the series texts while a test runs (series keys are ordered by
// name, so empty texts would merge them) and empties the texts again afterwards.
class SeriesTexts {
public:
    SeriesTexts()
    {
        write("texts.ini", "[Text]\n134=Price\n135=Average\n136=Time\n137=Last\n138=Avg\n139=Second\n380=Volume\n381=Amount\n");
        LTranslater::loadFile(m_dir.filePath("texts.ini"));
    }
    ~SeriesTexts()
    {
        write("empty.ini", "[Text]\n");
        LTranslater::loadFile(m_dir.filePath("empty.ini"));
    }

private:
    void write(const char* name, const char* text)
    {
        QFile f(m_dir.filePath(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    QTemporaryDir m_dir;
};
