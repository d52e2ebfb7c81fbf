#pragma once

#include <SharedGlobals/LTranslater.h>

#include <QString>

// A numbered interface text.
inline QString tr_(int number)
{
    return LTranslater::getTranstext(number);
}
