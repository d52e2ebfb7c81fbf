#include <SarvikBLL/FrameManager.h>

FrameManager::FrameManager(QObject* parent) : QObject(parent) {}

FrameManager::~FrameManager() = default;

void FrameManager::FrameManagerSendMessage(StockSearch e)
{
    emit SendOrPostMessage(e);
}

void FrameManager::FrameManagerSendMessage(const QVariant& v)
{
    emit SigSimpleMessage(v);
}
