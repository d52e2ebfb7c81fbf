#pragma once

#include <SarvikBLL/Export.h>

#include <QMetaType>
#include <QString>

// One related derivative of an underlying stock (warrants and their kin), as the market data
// centre files them: five numbers (the first is the category 1 to 4), then 27 texts.
struct SARVIKBLL_API RTdata {
    static constexpr int numberCount = 5;
    static constexpr int textCount = 27;

    RTdata()
    {
        for (QString& t : texts) t = QStringLiteral("--");
    }

    int numbers[numberCount] = {};
    QString texts[textCount];

    int category() const { return numbers[0]; }
};

Q_DECLARE_METATYPE(RTdata)
