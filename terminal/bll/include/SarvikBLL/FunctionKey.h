#pragma once

#include <SarvikBLL/Export.h>

#include <QString>

// Codes of the keyboard wizard's function entries.
class SARVIKBLL_API FunctionKey {
public:
    FunctionKey& operator=(const FunctionKey&) { return *this; }
    FunctionKey& operator=(FunctionKey&&) { return *this; }

    static const QString F03;
    static const QString F04;
    static const QString F05;
    static const QString F06;
    static const QString FQD;
    static const QString F502;
    static const QString F60;
    static const QString F61;
    static const QString F63;
    static const QString F10;
};
