#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

// The library's name as a class; it carries nothing.
class SARVIKCHARTLIB_API SarvikChartLib {
public:
    SarvikChartLib() = default;
    SarvikChartLib(const SarvikChartLib&) = default;
    SarvikChartLib(SarvikChartLib&&) = default;
    SarvikChartLib& operator=(const SarvikChartLib&) = default;
    SarvikChartLib& operator=(SarvikChartLib&&) = default;
};
