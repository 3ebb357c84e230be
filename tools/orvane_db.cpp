// orvane-db: packs, unpacks, lists and shows the solves of the database.
#include "db_command.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return orvane::tools::RunDbTool(args, std::cout, std::cerr);
}
