// photo: the command as ringcode parses it. ringcode itself links no image
// code; it starts the photo program, which parses the same command line
// with a reader given to run() and answers it.
#pragma once

#include "cli/context.h"

#include <string>
#include <vector>

namespace ringcode::cli {

struct PhotoRequest {
    std::string annotate;  // a folder to draw into, or empty
    int rings = 0;         // 0: decide; 4 or 5
    std::vector<std::string> images;
};

}  // namespace ringcode::cli
