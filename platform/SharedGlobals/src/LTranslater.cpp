#include <SharedGlobals/LTranslater.h>

#include <QFile>
#include <QHash>
#include <QReadWriteLock>
#include <QSettings>
#include <QStringList>

LTranslater::Language LTranslater::lg = LTranslater::Chinese;
LTranslater::Timezone LTranslater::tz = LTranslater::China;

namespace {

struct Texts {
    QReadWriteLock lock;
    QHash<int, QString> ui;
    QHash<int, QString> errors;
};

Texts& texts()
{
    static Texts* t = new Texts; // looked up until the very end of the process
    return *t;
}

QHash<int, QString> readSection(QSettings& ini, const QString& section)
{
    QHash<int, QString> out;
    ini.beginGroup(section);
    const QStringList keys = ini.childKeys();
    for (const QString& key : keys) {
        bool ok = false;
        const int number = key.toInt(&ok);
        if (!ok) continue;
        const QVariant value = ini.value(key);
        // A text with commas comes back as a list from QSettings; join it again.
        out.insert(number, value.type() == QVariant::StringList ? value.toStringList().join(QLatin1Char(','))
                                                                 : value.toString());
    }
    ini.endGroup();
    return out;
}

} // namespace

bool LTranslater::loadFile(const QString& path)
{
    if (!QFile::exists(path)) return false;
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    if (ini.status() != QSettings::NoError) return false;
    QHash<int, QString> ui = readSection(ini, QStringLiteral("Text"));
    QHash<int, QString> errors = readSection(ini, QStringLiteral("Error"));
    QWriteLocker lock(&texts().lock);
    texts().ui.swap(ui);
    texts().errors.swap(errors);
    return true;
}

QString LTranslater::getTranstext(int number)
{
    QReadLocker lock(&texts().lock);
    return texts().ui.value(number);
}

QString LTranslater::errorMsg(int number)
{
    QReadLocker lock(&texts().lock);
    return texts().errors.value(number);
}
