#include <SarvikBLL/FunctionKey.h>

const QString FunctionKey::F03 = QStringLiteral("03");
const QString FunctionKey::F04 = QStringLiteral("04");
const QString FunctionKey::F05 = QStringLiteral("05");
const QString FunctionKey::F06 = QStringLiteral("06");
const QString FunctionKey::FQD = QStringLiteral("QD");
const QString FunctionKey::F502 = QStringLiteral(".502");
const QString FunctionKey::F60 = QStringLiteral("60");
const QString FunctionKey::F61 = QStringLiteral("61");
const QString FunctionKey::F63 = QStringLiteral("63");
const QString FunctionKey::F10 = QStringLiteral("F10");
