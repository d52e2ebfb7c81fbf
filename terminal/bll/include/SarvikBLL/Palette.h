#pragma once

#include <SarvikBLL/Export.h>

#include <QColor>

// The terminal's fixed colours, shared by every library that paints.
SARVIKBLL_API extern const QColor ColorRed;
SARVIKBLL_API extern const QColor ColorGreen;
SARVIKBLL_API extern const QColor ColorBlack;
SARVIKBLL_API extern const QColor ColorTransparent;
SARVIKBLL_API extern const QColor ColorWhite;
SARVIKBLL_API extern const QColor ColorGray;
SARVIKBLL_API extern const QColor ColorSlate;
SARVIKBLL_API extern const QColor ColorBlue;
SARVIKBLL_API extern const QColor ColorYellow;
SARVIKBLL_API extern const QColor ColorOrange;
SARVIKBLL_API extern const QColor ColorCharcoal;
SARVIKBLL_API extern const QColor ColorPurple;
SARVIKBLL_API extern const QColor ColorLightBlue;
SARVIKBLL_API extern const QColor ColorMidGray;
SARVIKBLL_API extern const QColor ColorSteelBlue;
SARVIKBLL_API extern const QColor ColorDarkGray;
SARVIKBLL_API extern const QColor ColorPaleGray;
SARVIKBLL_API extern const QColor ColorSlateDark;
SARVIKBLL_API extern const QColor ColorNavy;
SARVIKBLL_API extern const QColor ColorNearBlack;
SARVIKBLL_API extern const QColor ColorDenim;
SARVIKBLL_API extern const QColor ColorInk;
SARVIKBLL_API extern const QColor ColorMarine;
SARVIKBLL_API extern const QColor ColorGold;
SARVIKBLL_API extern const QColor ColorGunmetal;
SARVIKBLL_API extern const QColor ColorSkyBlue;
SARVIKBLL_API extern const QColor ColorCornflower;
SARVIKBLL_API extern const QColor ColorRoyalBlue;
