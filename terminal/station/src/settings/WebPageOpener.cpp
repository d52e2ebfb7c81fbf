#include "WebPageOpener.h"

#include "ShellNotice.h"

#include <SarvikBLL/SystemSingleton.h>
#include <SarvikChartLib/DesktopBrowser.h>
#include <SarvikChartLib/MessageDialog.h>
#include <SharedGlobals/LTranslater.h>

#include <QV/Base/Common/Log.h>

#include <QStringList>
#include <QUrl>

namespace {

constexpr int kNoBrowserText = 9540;
constexpr int kNoPageText = 9546;

WebPageOpener::Browser& browser()
{
    static WebPageOpener::Browser b;
    return b;
}

void warn(int line, const std::string& message)
{
    if (QV::Base::Common::Log::isWarnEnabled(""))
        QV::Base::Common::Log::warn("", "WebPageOpener", __PRETTY_FUNCTION__, line, message);
}

bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

} // namespace

void WebPageOpener::setBrowser(Browser b)
{
    browser() = std::move(b);
}

bool WebPageOpener::open(const QUrl& url)
{
    if (!isWebAddress(url)) return false;
    return browser() ? browser()(url) : DesktopBrowser::open(url);
}

bool WebPageOpener::openOrTell(const QUrl& url, QWidget* parent)
{
    if (!isWebAddress(url)) {
        warn(__LINE__, "web page not opened: the configuration gives no web address for it");
        ShellNotice::show(parent, LTranslater::getTranstext(kNoPageText), "noPageNotice");
        return false;
    }
    if (open(url)) return true;
    warn(__LINE__, "web page not opened: no web browser could be started for " + url.toString().toStdString());
    ShellNotice::show(parent, ShellNotice::fill(LTranslater::getTranstext(kNoBrowserText), {url.toString()}), "noBrowserNotice");
    return false;
}

void WebPageOpener::useServicePages()
{
    MessageDialog::setOpenAccountUrl(QUrl(SystemSingleton::getInstance()->getOpenAccounturl()));
    MessageDialog::setUrlOpener([](const QUrl& url) { return openOrTell(url, nullptr); });
}
