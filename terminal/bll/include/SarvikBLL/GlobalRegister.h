#pragma once

#include <SarvikBLL/Export.h>

// Makes the records that cross threads through queued signals known to Qt's metatype system,
// once, at start-up, before any channel or page exists. Calling it again changes nothing.
class SARVIKBLL_API GlobalRegister {
public:
    GlobalRegister& operator=(const GlobalRegister&) { return *this; }
    GlobalRegister& operator=(GlobalRegister&&) { return *this; }

    static void TypeRegister();
};
