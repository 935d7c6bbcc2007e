// ringcode photo run as a user runs it, for the tests that read its records.
#pragma once

#include "tests/support/program.h"

#include <sstream>
#include <string>
#include <vector>

#ifndef RINGCODE_EXE
#error "RINGCODE_EXE must name the ringcode executable"
#endif

namespace ringcode::photo::testing {

inline velbrin::testing::ProgramRun runPhoto(const std::vector<std::string>& args, const std::string& input = {}) {
    std::vector<std::string> all{"photo"};
    all.insert(all.end(), args.begin(), args.end());
    return velbrin::testing::runProgram(RINGCODE_EXE, all, input);
}

// Its output a line each, without the line ends.
inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

}  // namespace ringcode::photo::testing
