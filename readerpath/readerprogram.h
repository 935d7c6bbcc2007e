// Where the photo reader, ringcode-photo, is for a program of this project:
// beside it (the build tree), else in the library folder that the installed
// program's folder leads to. The window and ringcode both look here.
#pragma once

#include <string>

namespace readerpath {

// The reader's path for a program in this folder.
std::string photoReaderProgram(const std::string& programFolder);

// The reader's path for the program running now.
std::string photoReaderProgram();

}  // namespace readerpath
