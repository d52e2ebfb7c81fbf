#include <SarvikChartLib/AppSprit.h>

#include <SarvikChartLib/Initialize.h>

AppSprit::AppSprit(int& argc, char** argv) : QApplication(argc, argv)
{
    Initialize::substituteFonts();
}

AppSprit::~AppSprit() = default;
