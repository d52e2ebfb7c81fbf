#include <SarvikBLL/FrameContainerBase.h>

FrameContainerBase::FrameContainerBase(QWidget* parent, bool active) : FrameBaseWidget(parent, active) {}

FrameContainerBase::~FrameContainerBase() = default;
