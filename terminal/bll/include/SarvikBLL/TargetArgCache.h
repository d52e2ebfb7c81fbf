#pragma once

#include <SarvikBLL/Export.h>
#include <SarvikBLL/TargetArgBLL.h>

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>

#include <map>
#include <mutex>
#include <vector>

enum TargetTypeEnum : int {
    TargetMA = 1,
    TargetBOLL = 2,
    TargetMAVOL = 3,
    TargetKDJ = 4,
    TargetMACD = 5,
    TargetRSI = 6,
};

// One line of an indicator: its legend name, its parameter and its colour.
struct TargetArg {
    QString name;
    int value = 0;
    QColor color;
};

// The indicator parameters: per kind an ordered list of lines, built from the defaults and
// the user's stored values. The settings windows edit the lists on the GUI thread; the
// chart channels compute on their own threads from copyTargetArg, which is taken under the
// cache's lock, so they never read an entry while it is being written.
class SARVIKBLL_API TargetArgCache {
public:
    TargetArgCache();
    ~TargetArgCache();

    // GUI thread: the kind's list, or the always empty list. Edit it through setArgValue so
    // that the channels' copies stay whole.
    QList<TargetArg>& getTargetArg(TargetTypeEnum kind);
    const QMap<TargetTypeEnum, QList<TargetArg>>& getAllMap() const { return m_targetMap; }
    // Any thread: a copy of the kind's list (empty for an unknown kind).
    QList<TargetArg> copyTargetArg(TargetTypeEnum kind) const;
    // Any thread: sets one line's value (and the name built from it).
    void setArgValue(TargetTypeEnum kind, int position, int value);
    // Any thread: sets one line's value and name together.
    void setArgValue(TargetTypeEnum kind, int position, int value, const QString& name);

    void getUserData(std::vector<TargetArgData>& rows);
    void loadData();
    void loadMA();
    void loadBOLL();
    void loadMAVOL();
    void loadKDJ();
    void loadMACD();
    void loadRSI();
    void setDefaultMA();
    void setDefaultBOLL();
    void setDefaultMAVOL();
    void setDefaultKDJ();
    void setDefaultMACD();
    void setDefaultRSI();

    // The built-in line of a kind at a position: type text, key, name pattern and default.
    struct Line {
        const char* typeText;
        const char* key;
        const char* namePattern;  // null for a fixed name (the key)
        int defaultValue;
        QRgb color;
    };
    static const std::vector<Line>& lines(TargetTypeEnum kind);

private:
    void load(TargetTypeEnum kind);

    QMap<TargetTypeEnum, QList<TargetArg>> m_targetMap;
    std::map<QString, int> m_userArgs;
    QList<TargetArg> m_emptyArgs;
    bool m_useDefault[6] = {false, false, false, false, false, false};
    mutable std::mutex m_mutex;
};
