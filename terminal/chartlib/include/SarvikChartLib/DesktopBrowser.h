#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

class QUrl;

// Opens a web page in the desktop's browser. Qt writes a link it could not open to stderr (no
// browser found, or a platform that opens none); the callers tell the user themselves, so that
// line stays off the console while every other message goes on to the handler in place.
class SARVIKCHARTLIB_API DesktopBrowser {
public:
    // The GUI thread only (the message handler is the process's one). False: no browser started.
    static bool open(const QUrl& url);
};
