#pragma once

#include <SarvikCommon/Export.h>

// Class named like the library; it carries nothing.
class SARVIKCOMMON_API SarvikCommon {
public:
    SarvikCommon();
};
