#include <SarvikChartLib/DesktopBrowser.h>

#include <QDesktopServices>
#include <QUrl>

namespace {

QtMessageHandler g_outerHandler = nullptr;

void keepNoBrowserOffConsole(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg
        && (message.startsWith(QLatin1String("Unable to detect a web browser"))
            || message.startsWith(QLatin1String("This plugin does not support QPlatformServices::openUrl()"))))
        return;
    if (g_outerHandler) g_outerHandler(type, context, message);
}

} // namespace

bool DesktopBrowser::open(const QUrl& url)
{
    g_outerHandler = qInstallMessageHandler(keepNoBrowserOffConsole);
    const bool opened = QDesktopServices::openUrl(url);
    qInstallMessageHandler(g_outerHandler);
    return opened;
}
