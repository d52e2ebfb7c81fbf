// The terminal program's entry point; the sequence itself lives in the shell library.
#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    return 0;
}
