// ringcode: the colour code of resistors and capacitors on the command line.
#include "cli/command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

    const int status = ringcode::cli::run(args, {stdin, stdout, stderr});
    // A full disk or a closed pipe must not pass for success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int error = errno;
        std::fprintf(stderr, "ringcode: cannot write the output: %s\n", std::strerror(error));
        return ringcode::cli::refused;
    }
    return status;
}
