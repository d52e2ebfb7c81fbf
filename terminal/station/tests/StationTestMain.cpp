#include "StationTestSupport.h"

#include "app/CustomApplication.h"

#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

// Read by the leak checker of sanitizer builds.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    // OpenSSL's per-thread state of a web call still finishing when a test process ends is
    // reported now and then (libcrypto keeps no frame pointers, so such a report never reaches
    // our code's frames anyway).
    return "leak:libfontconfig.so\n"
           "leak:libqoffscreen.so\n"
           "leak:libcrypto.so\n";
}

namespace StationTest {

namespace {

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "SarvikStation_tests";
        static char* argv[] = {name, nullptr};
        // The program's own application object, so that every widget is tested under the
        // same event routing as in the terminal (before a main window is handed to it, it
        // only turns function keys and Ctrl shortcuts into command messages).
        if (!QApplication::instance()) new CustomApplication(argc, argv);
        LTranslater::lg = LTranslater::Chinese;
        ASSERT_TRUE(loadPlaceholderTexts());
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new Environment);

} // namespace

bool waitFor(const std::function<bool()>& condition, int limitMs)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > limitMs) return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

bool loadPlaceholderTexts()
{
    const std::string texts = ::testing::TempDir() + "qv-station-texts-" + std::to_string(::getpid()) + ".ini";
    {
        std::ofstream out(texts, std::ios::trunc);
        out << "[Text]\n";
        for (int i = 0; i <= 1000; ++i) out << i << "=T" << i << "\n";
        out << "[Error]\n";
        for (int i = 1000; i <= 10000; ++i) out << i << "=E" << i << "\n";
    }
    const bool loaded = LTranslater::loadFile(QString::fromStdString(texts));
    std::remove(texts.c_str());
    return loaded;
}

namespace {
QStringList g_messages;
QtMessageHandler g_previousHandler = nullptr;

void collectMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_messages << text;
}
} // namespace

QtMessages::QtMessages()
{
    g_messages.clear();
    g_previousHandler = qInstallMessageHandler(collectMessage);
}

QtMessages::~QtMessages()
{
    qInstallMessageHandler(g_previousHandler);
}

QStringList QtMessages::texts() const
{
    return g_messages;
}

void screenshot(QWidget* widget, const QString& name)
{
    const QString folder = QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace StationTest
