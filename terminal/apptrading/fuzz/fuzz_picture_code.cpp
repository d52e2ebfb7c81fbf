// The trade login's picture code: Base64 text, then Qt's image readers (every format built in
// or installed as a plug-in). With the first byte's low bit the rest is the text as the web
// answer gives it; otherwise the rest is the picture's bytes, encoded here, so the readers are
// reached without the fuzzer having to learn Base64.
#include "ticket/PictureCode.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
// The dialog's limits (TradePswDialog::kMaxPictureBytes, kMaxPictureSide).
constexpr int kMaxBytes = 1 << 20;
constexpr int kMaxSide = 2000;
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // As in the terminal: a GUI application (the SVG reader lays out text with its fonts), on
    // the screen-less platform; the image plug-ins are found through its library paths.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Kept for good (not destroyed at exit), so the leak checker sees the platform's objects held.
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, static_cast<int>(size - 1));
    const QString text = (data[0] & 1) ? QString::fromLatin1(rest) : QString::fromLatin1(rest.toBase64());
    const QImage image = decodePictureCode(text, kMaxBytes, kMaxSide);
    if (!image.isNull() && (image.width() > kMaxSide || image.height() > kMaxSide)) __builtin_trap();
    return 0;
}
