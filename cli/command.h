// The ringcode command: its arguments and standard input in, what it prints
// and its exit status out. Kept apart from main() so that the command layer
// runs in-process in the tests as well.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace ringcode::cli {

enum Status : int { ok = 0, refused = 1, usage = 2 };

struct Streams {
    std::FILE* in;
    std::FILE* out;
    std::FILE* err;
};

struct Context;
struct PhotoRequest;
// Answers the photo command in the photo program, which links the reader.
using PhotoAnswerer = int (*)(Context&, const PhotoRequest&);

// args are the command-line arguments after the program name. Batch input
// is read from streams.in a line at a time and answered as it comes. The
// exit status: a failed write to streams.out (a full disk, a closed pipe)
// ends the run and is told on streams.err, never passing for success.
int run(std::span<const std::string_view> args, const Streams& streams, PhotoAnswerer readPhotos = nullptr);

struct Outcome {
    int status = ok;
    std::string out;  // for standard output
    std::string err;  // for standard error
};

// The same with standard input given and the output kept in memory.
Outcome run(std::span<const std::string_view> args, std::string_view input = {});

}  // namespace ringcode::cli
