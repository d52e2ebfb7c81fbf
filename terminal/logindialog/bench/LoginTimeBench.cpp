// The time from pressing Login to the dialog closing, against the whole local backend in this
// process (web services over HTTPS with the test authority, instrument files, quote server),
// with the demo user and a fresh user folder each time; the moment the instrument files were
// loaded during it; and the instrument files alone (download, inflate, load), so their share
// of the login shows. Run with QT_QPA_PLATFORM=offscreen (set here when unset).

#include <QV/Testing/Backend.h>

#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/UserService.h>
#include <SarvikBLL/communication/CommunicationManager.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikChartLib/PasswordLineEdit.h>
#include <SarvikCore/WebBasisSettings.h>
#include <SarvikLoglinDilog/CustomLogCombox.h>
#include <SarvikLoglinDilog/LoginSettingWidget.h>
#include <SarvikLoglinDilog/LoginWidget.h>
#include <SarvikLoglinDilog/SarvikLoglinDilog.h>
#include <SharedGlobals/LTranslater.h>

#include <QV/Base/Common/Log.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

QV::Testing::Backend& backend()
{
    static QV::Testing::Backend* b = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "SarvikLoglinDilog_bench";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
        QV::Testing::Backend::Options options;
        options.marketOpen = true;
        auto* started = new QV::Testing::Backend(options);
        if (!started->start()) std::abort();
        WebBasisSettings::setExtraCaFile(started->caFile());
        SystemSingleton::getInstance()->Initialize();
        return started;
    }();
    return *b;
}

bool waitFor(const std::function<bool()>& condition, int limitMs = 120000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > limitMs) return condition();
        // Sleeps in the event loop rather than spinning: the backend's threads need the cores.
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// A fresh user folder whose "config.ini" names the backend, as on a first start.
class UserFolder {
public:
    UserFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-login-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        m_dir = pattern;
        ::setenv("XDG_CONFIG_HOME", (m_dir + "/config").c_str(), 1);
        SettingSingleton::getInstance()->Initialize();
        QV::Base::Common::Log::uninit();
        const std::string ini = SettingSingleton::getInstance()->getRootDir().toStdString() + "config.ini";
        std::ofstream(ini, std::ios::trunc) << backend().configIni();
        SystemSingleton* sys = SystemSingleton::getInstance();
        sys->loadConfig(QString::fromStdString(ini));
        if (UserService::GetTerminal(1) != 0) std::abort();
        sys->setLinkList({});
        sys->setCurrentLinkName(QString());
    }
    ~UserFolder()
    {
        StockDataCenter::getInstance()->logOut();
        CommunicationManager::getInstance().waitRetired();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

private:
    std::string m_dir;
};

void BM_LoginToDialogClosed(benchmark::State& state)
{
    backend();
    double filesMs = 0, totalMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<UserFolder>();
        auto dialog = std::make_unique<SarvikLoglinDilog>(false);
        dialog->show();
        LoginWidget* login = dialog->loginPage();
        LoginSettingWidget* settings = dialog->settingPage();
        auto* account = login->findChild<CustomLogCombox*>(QStringLiteral("userEd"));
        auto* password = login->findChild<PasswordLineEdit*>(QStringLiteral("IdCodeEd"));
        auto* loginButton = login->findChild<QPushButton*>(QStringLiteral("loginButton"));
        QPushButton* ok = nullptr;
        for (QPushButton* b : settings->findChildren<QPushButton*>(QStringLiteral("loginButton")))
            if (b->text() == LTranslater::getTranstext(12)) ok = b;
        // The line list and the area list have arrived: the user can press Login.
        if (!waitFor([&] { return ok && ok->isEnabled() && !account->areaInfo().area_country_code.isEmpty(); })) {
            state.SkipWithError("the dialog did not get ready");
            break;
        }
        account->clear();
        QTest::keyClicks(account, QStringLiteral("13800138000"));
        password->clear();
        QTest::keyClicks(password, QStringLiteral("Demo1234"));
        int result = -1;
        QObject::connect(dialog.get(), &QDialog::finished, [&](int r) { result = r; });
        QElapsedTimer pressed;
        std::atomic<qint64> filesAt{-1};
        boost::signals2::scoped_connection loaded = StockDataCenter::getInstance()->sigLoadMessage.connect(
            [&](int status, int, QString text) {
                if (status == 0 && text.isEmpty() && filesAt.load() < 0) filesAt = pressed.elapsed();
            });
        state.ResumeTiming();
        pressed.start();
        QTest::mouseClick(loginButton, Qt::LeftButton);
        const bool closed = waitFor([&] { return result >= 0; });
        const qint64 elapsed = pressed.elapsed();
        state.PauseTiming();
        if (!closed || result != QDialog::Accepted) {
            state.SkipWithError("the login did not succeed");
            break;
        }
        totalMs += double(elapsed);
        filesMs += double(filesAt.load());
        loaded.disconnect();
        dialog.reset();
        folder.reset();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    if (n > 0) {
        state.counters["total_ms"] = totalMs / n;
        state.counters["files_loaded_at_ms"] = filesMs / n;
    }
}
BENCHMARK(BM_LoginToDialogClosed)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// The instrument files alone, as the login starts them: every market's file downloaded from
// the backend, inflated and loaded into the centre.
void BM_InstrumentFilesAlone(benchmark::State& state)
{
    backend();
    UserFolder folder;
    for (auto _ : state) StockDataCenter::getInstance()->downFile(false);
}
BENCHMARK(BM_InstrumentFilesAlone)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
