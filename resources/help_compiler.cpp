// Build step: checks the help source and writes the help library, replacing
// the old one only when the new one is complete.
//   veltrix_helpc <source> <library>
#include "platform/pm/help.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

// Exits with 0 on success, 1 when reading, parsing or writing fails, and 2 for a wrong number of
// arguments.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: veltrix_helpc <source> <library>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    std::ostringstream source;
    source << in.rdbuf();
    const auto parsed = platform::pm::parseHelpSource(source.str());
    if (!parsed.library) {
        std::cerr << argv[1] << ": " << parsed.error << "\n";
        return 1;
    }
    const std::string target = argv[2];
    // Beside the target, so the rename stays within one directory.
    const std::string temporary = target + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << platform::pm::writeHelpLibrary(*parsed.library);
        // Closed before the test, because buffered data may reach the disk only now and a full
        // disk would show up here.
        out.close();
        if (!out) {
            std::cerr << temporary << ": cannot be written\n";
            std::remove(temporary.c_str());
            return 1;
        }
    }
    // Until this succeeds the target has not been touched, so each earlier failure leaves the old
    // library as it was.
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::cerr << target << ": cannot be replaced\n";
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
