#pragma once

#include <SarvikBLL/Export.h>

#include <QMetaType>
#include <QString>

// One constituent of an index or block as the stock search index hands it out.
struct SARVIKBLL_API MentStock {
    QString code;
    QString name;
    QString text3 = QStringLiteral("--");
    QString text4 = QStringLiteral("--");
    QString weight = QStringLiteral("--");  // "12.3456%"
    int number1 = 0;
    int number2 = 0;
    int exchange = 0;
    int number4 = 0;
    int precision = 0;
};

Q_DECLARE_METATYPE(MentStock)
