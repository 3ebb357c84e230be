// orvane-db: packs, unpacks, lists, shows and searches the solves of the database.
#include "db_command.h"

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // A write past the file-size limit fails with EFBIG, as on a full disk, rather than end the
    // program: the load then shows the solve without staging it.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return orvane::tools::RunDbTool(args, std::cout, std::cerr);
}
