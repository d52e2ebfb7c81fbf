#pragma once

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

class ShieldSpritKeyFilter;

// The parts that the price entry and the step-button entry share: "-" and "+" buttons and a
// number entry that keeps its own keystrokes.
namespace StepEntryParts {

struct Parts {
    QPushButton* add;
    QPushButton* sub;
    ShieldSpritKeyFilter* filter;
    QLineEdit* entry;
    QHBoxLayout* row; // "-", the entry, "+", with margin 1 and spacing 0
};

// The "+" and "-" buttons "numBtn" (width 0 until the first layout), and the entry "cnumEdit"
// with the focus filter installed, left-aligned, without input method and context menu.
Parts build(QWidget* parent);

} // namespace StepEntryParts
