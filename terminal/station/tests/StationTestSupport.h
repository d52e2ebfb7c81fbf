#pragma once
// Shared by the shell's tests: one QApplication (offscreen unless a test's environment says
// otherwise) and numbered texts that tell one from another ("T<n>", "E<n>"), made once before
// the first test.

#include <QString>

class QWidget;

namespace StationTest {

// Saves a picture of the widget as <build folder>/screenshots/<name>.png.
void screenshot(QWidget* widget, const QString& name);

} // namespace StationTest
