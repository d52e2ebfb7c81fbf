#pragma once

#include <QString>

// Texts and skin style names of the trading records' codes, shared by the order tables.
// GUI thread; the lookup tables fill on first use and stay for the program's life.

QString getDirectionText(int direction);
QString getDirectionOffsetText(int direction, int offset);
QString getMarketShortName(const QString& exchange);
QString getConditionStateText(int state);
void initConditionStateTexts();
void initOrderStatusSets();
// A pattern with one "%1" for the trigger value.
QString getConditionTriggerText(int field, int relation, int kind, int offsetType = 0);
QString priceToTextByType(double price, int exchange);
bool isOrderStatusActive(int status, int recordKind);
bool isConditionStatusActive(int status);
QString getDirectionColorName(int unused, int direction);
QString getOrderStateStyleName(int status);
QString getConditionStateStyleName(int state);
QString getConditionKindText(int kind, int unused1 = 0, int unused2 = 0);
