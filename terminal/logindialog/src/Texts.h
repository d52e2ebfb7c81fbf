#pragma once

#include <SharedGlobals/LTranslater.h>

#include <QString>

// A numbered interface text.
inline QString tr_(int number)
{
    return LTranslater::getTranstext(number);
}

// The greeting "Hi" before a numbered text, and a numbered text asked as a question: the
// Chinese texts take full-width punctuation, the English ones ASCII.
inline QString greetingText(int number)
{
    return (LTranslater::lg == LTranslater::English ? QStringLiteral("Hi, ") : QStringLiteral("Hi，")) + tr_(number);
}

inline QString questionText(int number)
{
    return tr_(number) + (LTranslater::lg == LTranslater::English ? QStringLiteral("? ") : QStringLiteral("？"));
}
