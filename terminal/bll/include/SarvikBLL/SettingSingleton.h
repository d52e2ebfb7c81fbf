#pragma once

#include <SarvikBLL/Export.h>

#include <QColor>
#include <QList>
#include <QString>

#include <string>

// Folders, ini paths, version texts and the log configuration of the terminal. Everything
// lives under the user's configuration folder ($XDG_CONFIG_HOME/RWHF/...). Initialize,
// loadLoginData, InitializeCurrentUserData and modiConfig run on the GUI thread during
// start-up and login; the getters return copies and may then be called from any thread.
class SARVIKBLL_API SettingSingleton {
public:
    static SettingSingleton* getInstance();

    void Initialize();
    // After a login: the user's folder, ini paths and "setting.db".
    void InitializeCurrentUserData();
    // Opens "loginuser.db" of the data folder for the saved logins.
    void loadLoginData();
    // Copies the file of that name from the source folder into the target folder.
    void modiConfig(const QString& fileName, const QString& targetFolder, const QString& sourceFolder);

    QString getDataDir() const { return m_dataDir; }
    QString getHeadPictureDir() const { return m_pictureDir; }
    QString getRootDir() const { return m_rootDir; }
    QString getCurrentUserDir() const { return m_currentUserDir; }
    QString getCurrentUserIni() const { return m_currentUserIni; }
    QString getPositionIni() const { return m_positionIni; }
    QString getAppIni() const { return m_appIni; }
    QString getDumpDir() const { return m_dumpDir; }
    QString getUpdateDir() const { return m_updateDir; }
    QString getDataVersions() const { return m_dataVersion; }
    QString getVersions() const { return m_version; }
    QString getSubVersions() const { return m_build; }
    std::string getBaseDataDir() const { return m_dataDir.toStdString(); }
    bool getIsRelease() const { return m_isRelease; }
    const QList<QColor>& getOverlayColor() const { return m_overlayColors; }
    bool getSwitchUser() const { return m_switchUser; }
    void setSwitchUser(bool value) { m_switchUser = value; }

    // The base folder: the folder of the per-user settings of organisation "RWHF".
    static QString baseFolder();
    // The folder name a user name gives: characters that could leave or rename the folder
    // ("/", "..", "?", "#", control characters, "%") are percent-encoded.
    static QString userFolderName(const QString& userName);
    // The log configuration written for a version folder and level.
    static QByteArray logConfiguration(const QString& logRoot, const QString& level);
    // The environment variable naming the configuration folder (with its final "/"), set
    // before logging starts; the log configuration names its log through it.
    static constexpr const char* kLogFolderVariable = "SARVIK_CONFIG_FOLDER";
    static QString logFolderVariable();
    // An existing log configuration whose log is named by an absolute path in a configuration
    // folder of this version (this one, or the one it was copied or moved from) names it
    // through the folder variable instead; true when the file was rewritten.
    static bool keepLogPathRelative(const QString& path, const QString& rootDir);

private:
    SettingSingleton();
    SettingSingleton(const SettingSingleton&) = delete;
    SettingSingleton& operator=(const SettingSingleton&) = delete;
    friend struct LoadTimeSingletons;

    void makDir();
    void creatLogConfigFile();
    void creatOverlayColor();
    void DelDir(const QString& path);
    void DelFile();
    void removeOtherVersions();
    void creatDB();
    void setUserConfig();

    QString m_dataDir;
    QString m_pictureDir;
    QString m_rootDir;
    QString m_currentUserDir;
    QString m_currentUserIni;
    QString m_positionIni;
    QString m_appIni;
    QString m_dumpDir;
    QString m_updateDir;
    QString m_dataVersion;
    QString m_baseDir;
    QString m_logRoot;
    QString m_logConfigName;
    QString m_version;
    QString m_build;
    bool m_isRelease;
    QList<QColor> m_overlayColors;
    QString m_logLevel;
    bool m_switchUser = false;
};
