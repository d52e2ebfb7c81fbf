#pragma once

#include <functional>

class QUrl;
class QWidget;

// Opens a web page of the service in the desktop's browser. Only web addresses (http, https)
// are opened; when none is given or no browser starts, the user is told with the address to
// open by hand, and the cause is logged as a warning. GUI thread.
class WebPageOpener {
public:
    // What opens an address: empty for the desktop's browser; tests put their own.
    using Browser = std::function<bool(const QUrl&)>;
    static void setBrowser(Browser browser);

    // True when a browser took the address; Qt's own console line for a missing browser is
    // kept off stderr (the user is told instead).
    static bool open(const QUrl& url);
    // open(); otherwise a notice over parent (object name "noBrowserNotice", or
    // "noPageNotice" for an address that is missing or no web address). True when opened.
    static bool openOrTell(const QUrl& url, QWidget* parent);
    // The widget library's broker pages (the account-opening page of its message dialog) take
    // their address from the downloaded configuration where it names one, and open through
    // openOrTell. Called once the configuration is read.
    static void useServicePages();
};
