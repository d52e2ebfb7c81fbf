#pragma once

#include <SarvikBLL/FrameBaseWidget.h>
#include <SarvikBLL/NavigationStruct.h>

// Base of the three pages; each fills its navigation model in its constructor.
class SARVIKBLL_API FrameContainerBase : public FrameBaseWidget {
    Q_OBJECT
public:
    explicit FrameContainerBase(QWidget* parent = nullptr, bool active = false);
    ~FrameContainerBase() override;

    virtual const NavigationStruct& getModel() const { return m_model; }

protected:
    NavigationStruct m_model;
};
