#pragma once
// Shared by the shell's tests: one application object, the program's CustomApplication
// (offscreen unless a test's environment says otherwise), and numbered texts that tell one
// from another ("T<n>", "E<n>"), made once before the first test.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace StationTest {

// Runs the event loop until the condition holds or the limit passes (generous: the machine
// may be loaded). The condition's last value.
bool waitFor(const std::function<bool()>& condition, int limitMs = 60000);

// Saves a picture of the widget as <build folder>/screenshots/<name>.png.
void screenshot(QWidget* widget, const QString& name);

// Loads the placeholder texts the tests expect: "T<n>" for text n, "E<n>" for error n.
bool loadPlaceholderTexts();

// Collects the texts of Qt's messages (warnings and the like) while it lives; one at a time.
class QtMessages {
public:
    QtMessages();
    ~QtMessages();
    QtMessages(const QtMessages&) = delete;
    QtMessages& operator=(const QtMessages&) = delete;
    QStringList texts() const;
};

} // namespace StationTest
