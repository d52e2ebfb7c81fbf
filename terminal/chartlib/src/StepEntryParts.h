#pragma once

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

class ShieldSpritKeyFilter;

// The parts that the price entry and the step-button entry share: "-" and "+" buttons and a
// number entry that keeps its own keystrokes.
namespace StepEntryParts {

QPushButton* makeStepButton(const QString& text, QWidget* parent);
// The entry "cnumEdit" with the focus filter installed, left-aligned, without input method
// and context menu.
QLineEdit* makeEntry(ShieldSpritKeyFilter* filter, QWidget* parent);
// The row: margin 1, spacing 0.
QHBoxLayout* makeRow(QWidget* parent);

} // namespace StepEntryParts
