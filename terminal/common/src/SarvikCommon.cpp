#include <SarvikCommon/SarvikCommon.h>

SarvikCommon::SarvikCommon() = default;
