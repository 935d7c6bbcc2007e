/*
 * Finds the photo reader for a program's folder. An executable ringcode-photo in that folder wins;
 * otherwise the folder is joined with the relative path fixed at build time. The version without
 * arguments finds its own executable through /proc/self/exe.
 */
#include "readerpath/readerprogram.h"

#include <unistd.h>

#include <climits>

#ifndef VELBRIN_PHOTO_PROGRAM
#error "VELBRIN_PHOTO_PROGRAM must name the photo reader's path from the program's folder"
#endif

namespace readerpath {

std::string photoReaderProgram(const std::string& programFolder) {
    const std::string dir = programFolder.ends_with('/') ? programFolder : programFolder + '/';
    const std::string beside = dir + "ringcode-photo";
    // Takes the file only if it exists and may be executed.
    if (access(beside.c_str(), X_OK) == 0) return beside;
    return dir + VELBRIN_PHOTO_PROGRAM;
}

std::string photoReaderProgram() {
    char self[PATH_MAX];
    // readlink writes no terminating NUL, so only length bytes are used.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return "ringcode-photo";  // then looked for on the PATH
    std::string path(self, static_cast<std::size_t>(length));
    // Keeps the trailing slash and drops the executable's name.
    path.resize(path.rfind('/') + 1);
    return photoReaderProgram(path);
}

}  // namespace readerpath
