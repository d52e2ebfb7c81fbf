#pragma once
// The settings tests' own fixture: a fresh configuration folder per test with a logged-in
// user's folder, ini files and local tables, and the process-wide flags the pages read put
// back to known values.

#include <gtest/gtest.h>

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVector>

#include <string>

namespace SettingsTest {

constexpr const char* userName = "13800138000";

// Takes the web addresses the widgets open, in place of the desktop's browser, while it lives.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher();
    ~UrlCatcher() override;
    QVector<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

class UserFolder : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A value of the current user's ini or of the application ini ("Group/key").
    static QVariant userValue(const QString& key);
    static QVariant appValue(const QString& key);
    // An invalid value removes the key.
    static void setUserValue(const QString& key, const QVariant& value);

    std::string dir;

private:
    std::string m_previousConfigHome;
    bool m_hadConfigHome = false;
};

} // namespace SettingsTest
