#include <SarvikCommon/LinkModel.h>

#include <SharedGlobals/LTranslater.h>

void LinkModel::setLinkName(const QString& name)
{
    linkName = name;
}

const QString& LinkModel::getLinekName()
{
    return linkName;
}

void LinkModel::setLinkNameEn(const QString& name)
{
    linkNameEn = name;
}

QString LinkModel::getLinekNameEn() const
{
    return linkNameEn;
}

void LinkModel::setLineIP(const QString& address)
{
    lineIP = address;
}

const QString& LinkModel::getLineIP()
{
    return lineIP;
}

void LinkModel::setLinkState(int value)
{
    state = value;
}

int LinkModel::getState()
{
    return state;
}

const QString LinkModel::getDisplayState()
{
    // The state texts are the translator's numbers 0 to 5.
    if (state < 1 || state > 6)
        return QString();
    return LTranslater::getTranstext(state - 1);
}
