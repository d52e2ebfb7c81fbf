#pragma once

#include <SharedGlobals/Export.h>

#include <QString>

// Numbered user-interface texts and error texts of the chosen language.
//
// A language file is an ini file in UTF-8: the user-interface texts stand in the section
// [Text] as "number=text", the error texts in [Error] the same way. A number the file lacks
// answers an empty text. loadFile and the writes of lg and tz happen at start-up on the GUI
// thread; the look-ups may then be called from any thread.
class SHAREDGLOBALS_API LTranslater {
public:
    enum Language : int { Chinese = 0, English = 1 };  // other numbers pass through unchanged
    enum Timezone { China = 0, UnitedStates = 1 };

    static Language lg;
    static Timezone tz;

    // Replaces the texts by the file's; false when the file cannot be read.
    static bool loadFile(const QString& path);
    static QString getTranstext(int number);
    static QString errorMsg(int number);
    // The current interface language (lg) as a number: 0 Chinese, 1 English.
    static int getLanChoice() { return lg; }
};
