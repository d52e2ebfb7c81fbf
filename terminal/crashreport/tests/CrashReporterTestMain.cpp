#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libqoffscreen.so\n";
}

namespace {

// One QApplication for the program; its configuration folder is a fresh one of the run, so
// no test reads the user's own "app.ini".
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            const std::string runtime = ::testing::TempDir() + "qv-crashreporter-runtime-" + std::to_string(::getuid());
            ::mkdir(runtime.c_str(), 0700);
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime));
        }
        config = new QTemporaryDir;
        qputenv("XDG_CONFIG_HOME", config->path().toLocal8Bit());
        static int argc = 1;
        static char name[] = "CrashReporter_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) app = new QApplication(argc, argv);
        // The window's own ending of the program is for the real program, not this one.
        QApplication::setQuitOnLastWindowClosed(false);
    }

private:
    static inline QApplication* app = nullptr;
    static inline QTemporaryDir* config = nullptr;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace
