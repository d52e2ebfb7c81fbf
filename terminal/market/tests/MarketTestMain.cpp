#include <SharedGlobals/LTranslater.h>

#include <QV/Base/Common/Log.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>

#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

// Read by the leak checker of sanitizer builds: fontconfig keeps its caches until exit, and
// the offscreen platform keeps its screen and the platform windows of shown top levels.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libqoffscreen.so\n"
           "leak:QPlatformWindow::QPlatformWindow\n";
}

namespace {

QtMessageHandler g_previousHandler = nullptr;

// The offscreen platform says so whenever a shown test window's size limits change; a
// terminal window on a real screen does not.
void dropPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message == QLatin1String("This plugin does not support propagateSizeHints()")) return;
    if (message == QLatin1String("This plugin does not support grabbing the mouse")) return;
    if (message == QLatin1String("This plugin does not support raise()")) return;
    if (message == QLatin1String("This plugin does not support grabbing the keyboard")) return;
    if (g_previousHandler) g_previousHandler(type, context, message);
}

// One QApplication for the whole program, and the terminal's English texts.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            // Qt wants a private runtime folder and says so on stderr when there is none.
            const std::string runtime = ::testing::TempDir() + "qv-market-runtime-" + std::to_string(::getuid());
            ::mkdir(runtime.c_str(), 0700);
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime));
        }
        static int argc = 1;
        static char name[] = "SarvikMarket_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) app = new QApplication(argc, argv);
        LTranslater::lg = LTranslater::English;
        LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/English.ini"));
        g_previousHandler = qInstallMessageHandler(dropPlatformNotes);
        // The framework log into a file of the run, as the terminal configures it.
        const std::string base = ::testing::TempDir() + "qv-market-" + std::to_string(::getpid());
        std::ofstream(base + ".xml") << "<?xml version=\"1.0\"?>\n"
                                        "<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">\n"
                                        "  <appender name=\"f\" class=\"org.apache.log4j.FileAppender\"><param name=\"File\" value=\""
                                     << base << ".log"
                                     << "\"/><layout class=\"org.apache.log4j.PatternLayout\"><param name=\"ConversionPattern\" "
                                        "value=\"%p %m%n\"/></layout></appender>\n"
                                        "  <root><priority value=\"info\"/><appender-ref ref=\"f\"/></root>\n"
                                        "</log4j:configuration>\n";
        QV::Base::Common::Log::init((base + ".xml").c_str());
    }

private:
    static inline QApplication* app = nullptr;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace
