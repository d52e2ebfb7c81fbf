#pragma once

#include <KLineViewKit/KLineViewKitExport.h>

#include <QString>

// Units of large chart values: grade 1 ten thousands, 2 hundred millions, 3 trillions.
// Stateless; GUI thread.
class KLINEVIEWKIT_API Utility {
public:
    static int getRMBGrade(double value);
    static void getRMBDispaly(double value, int grade, int decimals, QString& out);
    static void getDisplayGrad(double value, int grade, int decimals, QString& out);

    // getRMBDispaly as a return value, for the panels.
    static QString getRMBDispaly(double value, int grade, int decimals);
    // Translated unit name of a grade; empty for grade 0 and unknown grades.
    static QString unitName(int grade);
};
