#pragma once

// The whole local backend, started once per test program, and a fresh user folder per test
// that the terminal's settings point at.

#include <QV/Testing/Backend.h>

#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/SystemSingleton.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace LoginTest {

QV::Testing::Backend& backend();

// Runs the event loop until the condition holds or the limit passes (generous: the machine
// may be loaded).
inline bool waitFor(const std::function<bool()>& condition, int limitMs = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > limitMs) return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Writes a screenshot of the widget under the build folder, in the current skin.
void screenshot(QWidget* widget, const QString& name);

class UserFolder : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string dir;
};

} // namespace LoginTest
