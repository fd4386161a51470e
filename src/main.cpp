#include "command_line.h"
#include "platform/qt/qt_toolkit.h"
#include "program.h"

#include <iostream>

int main(int argc, char** argv) {
    switch (const racefeed::Command command = racefeed::parse_command_line(argc, argv)) {
    case racefeed::Command::Window: {
        // Qt sees none of the arguments: the program has read them.
        platform::qt::QtToolkit toolkit(1, argv);
        return racefeed::run_program(toolkit);
    }
    case racefeed::Command::List:
        return racefeed::run_list(std::cout);
    case racefeed::Command::Connect:
        return racefeed::run_connect();
    default:
        return racefeed::print_information(command, argc, argv, std::cout, std::cerr);
    }
}
