#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QString>
#include <QStringList>

// Applies a skin: the library's style-sheet files joined in a fixed order into the one
// application-wide style sheet. Call after the application object exists, on the GUI thread.
class SARVIKCHARTLIB_API Initialize {
public:
    // 0 applies the dark skin; any other value does nothing.
    static void INITIALIZE(int skin);
    // The light skin: the same files, selectors and order under ":/Skins/Light/".
    static void loadLightSkin();

    // The style-sheet file names in join order.
    static const QStringList& skinFiles();
    // The joined text of a skin folder (":/Skins/" or ":/Skins/Light/"); unreadable files add nothing.
    static QString joinSkin(const QString& folder);
    // Maps the Windows font family the sheets and widgets name to an installed CJK font.
    static void substituteFonts();

private:
    static void loadBlackSkin();
};
