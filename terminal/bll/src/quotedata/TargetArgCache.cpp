#include <SarvikBLL/TargetArgCache.h>

namespace {
constexpr QRgb kTargetOrange = 0xffe28d26;
constexpr QRgb kTargetBlue = 0xff4fadff;
constexpr QRgb kTargetPurple = 0xffcf66c4;
constexpr QRgb kTargetGreen = 0xff0bff52;
} // namespace

TargetArgCache::TargetArgCache() = default;
TargetArgCache::~TargetArgCache() = default;

const std::vector<TargetArgCache::Line>& TargetArgCache::lines(TargetTypeEnum kind)
{
    static const std::vector<Line> ma = {{"MA", "MA5", "MA%1", 5, kTargetOrange},
                                         {"MA", "MA10", "MA%1", 10, kTargetBlue},
                                         {"MA", "MA20", "MA%1", 20, kTargetPurple},
                                         {"MA", "MA60", "MA%1", 60, kTargetGreen}};
    static const std::vector<Line> boll = {{"BOLL", "MID", nullptr, 5, kTargetOrange},
                                           {"BOLL", "UPPER", nullptr, 2, kTargetBlue},
                                           {"BOLL", "LOWER", nullptr, -1, kTargetPurple}};
    static const std::vector<Line> mavol = {{"MAVOL", "VOL", nullptr, -1, kTargetOrange},
                                            {"MAVOL", "MAVOL15", "MAVOL%1", 15, kTargetOrange},
                                            {"MAVOL", "MAVOL10", "MAVOL%1", 10, kTargetBlue},
                                            {"MAVOL", "MAVOL20", "MAVOL%1", 20, kTargetPurple}};
    static const std::vector<Line> kdj = {{"KDJ", "K", nullptr, 9, kTargetOrange},
                                          {"KDJ", "D", nullptr, 3, kTargetBlue},
                                          {"KDJ", "J", nullptr, 3, kTargetPurple}};
    static const std::vector<Line> macd = {{"MACD", "DIF", nullptr, 19, kTargetOrange},
                                           {"MACD", "DEA", nullptr, 26, kTargetBlue},
                                           {"MACD", "MACD", nullptr, 9, kTargetPurple}};
    static const std::vector<Line> rsi = {{"RSI", "RSI1", nullptr, 6, kTargetOrange},
                                          {"RSI", "RSI2", nullptr, 12, kTargetBlue},
                                          {"RSI", "RSI3", nullptr, 24, kTargetPurple}};
    static const std::vector<Line> none;
    switch (kind) {
    case TargetMA: return ma;
    case TargetBOLL: return boll;
    case TargetMAVOL: return mavol;
    case TargetKDJ: return kdj;
    case TargetMACD: return macd;
    case TargetRSI: return rsi;
    }
    return none;
}

QList<TargetArg>& TargetArgCache::getTargetArg(TargetTypeEnum kind)
{
    auto it = m_targetMap.find(kind);
    return it == m_targetMap.end() ? m_emptyArgs : it.value();
}

QList<TargetArg> TargetArgCache::copyTargetArg(TargetTypeEnum kind) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_targetMap.value(kind);
}

void TargetArgCache::setArgValue(TargetTypeEnum kind, int position, int value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_targetMap.find(kind);
    if (it == m_targetMap.end() || position < 0 || position >= it->size()) return;
    const auto& defs = lines(kind);
    TargetArg& arg = (*it)[position];
    arg.value = value;
    if (position < int(defs.size()) && defs[position].namePattern)
        arg.name = QString::fromLatin1(defs[position].namePattern).arg(value);
}

void TargetArgCache::setArgValue(TargetTypeEnum kind, int position, int value, const QString& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_targetMap.find(kind);
    if (it == m_targetMap.end() || position < 0 || position >= it->size()) return;
    TargetArg& arg = (*it)[position];
    arg.value = value;
    arg.name = name;
}

void TargetArgCache::getUserData(std::vector<TargetArgData>& rows)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const TargetArgData& row : rows)
        m_userArgs[QStringLiteral("%1|%2").arg(row.targetType, row.targetParam)] = row.targetUser;
}

void TargetArgCache::load(TargetTypeEnum kind)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<TargetArg> list;
    for (const Line& line : lines(kind)) {
        TargetArg arg;
        arg.color = QColor::fromRgba(line.color);
        const QString key = QString::fromLatin1(line.key);
        arg.name = key;
        const auto stored = m_userArgs.find(QStringLiteral("%1|%2").arg(QLatin1String(line.typeText), key));
        arg.value = (stored == m_userArgs.end() || m_useDefault[kind - 1]) ? line.defaultValue : stored->second;
        if (line.namePattern) arg.name = QString::fromLatin1(line.namePattern).arg(arg.value);
        list.append(arg);
    }
    m_targetMap[kind] = list;
}

void TargetArgCache::loadData()
{
    loadMA();
    loadBOLL();
    loadMAVOL();
    loadKDJ();
    loadMACD();
    loadRSI();
}

void TargetArgCache::loadMA() { load(TargetMA); }
void TargetArgCache::loadBOLL() { load(TargetBOLL); }
void TargetArgCache::loadMAVOL() { load(TargetMAVOL); }
void TargetArgCache::loadKDJ() { load(TargetKDJ); }
void TargetArgCache::loadMACD() { load(TargetMACD); }
void TargetArgCache::loadRSI() { load(TargetRSI); }

#define SARVIK_SET_DEFAULT(NAME, KIND)       \
    void TargetArgCache::setDefault##NAME()  \
    {                                        \
        {                                    \
            std::lock_guard<std::mutex> l(m_mutex); \
            m_useDefault[KIND - 1] = true;   \
        }                                    \
        load##NAME();                        \
    }
SARVIK_SET_DEFAULT(MA, TargetMA)
SARVIK_SET_DEFAULT(BOLL, TargetBOLL)
SARVIK_SET_DEFAULT(MAVOL, TargetMAVOL)
SARVIK_SET_DEFAULT(KDJ, TargetKDJ)
SARVIK_SET_DEFAULT(MACD, TargetMACD)
SARVIK_SET_DEFAULT(RSI, TargetRSI)
#undef SARVIK_SET_DEFAULT
