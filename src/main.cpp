#include "platform/qt/qt_toolkit.h"
#include "program.h"

// The program takes no arguments; Qt sees none of them either.
int main(int, char** argv) {
    platform::qt::QtToolkit toolkit(1, argv);
    return racefeed::run_program(toolkit);
}
