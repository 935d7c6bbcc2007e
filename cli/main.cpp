// ringcode: the colour code of resistors and capacitors on the command line.
#include "cli/command.h"

#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

    return ringcode::cli::run(args, {stdin, stdout, stderr});
}
