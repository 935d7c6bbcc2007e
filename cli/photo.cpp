// photo: the rings read from photos. ringcode carries its own C++ run-time
// and OpenCV brings the shared one, and the two must never meet in one
// process; nor should every other command pay for loading OpenCV. So the
// reading is a program of its own, ringcode-photo, and this command starts
// it in ringcode's place once the command line is known to be good.
#include "cli/commands.h"
#include "cli/photo.h"
#include "readerpath/readerprogram.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

namespace ringcode::cli {

namespace {

int startPhotoProgram(Context& c, const PhotoRequest& request) {
    // An in-process run (the command tests) has no process to hand over.
    if (fileno(c.streams.in) != STDIN_FILENO || fileno(c.streams.out) != STDOUT_FILENO ||
        fileno(c.streams.err) != STDERR_FILENO)
        return failure(c, "photo runs only as the ringcode program");

    const std::string program = readerpath::photoReaderProgram();
    std::vector<std::string> args{"ringcode", "photo", "--format",
                                  c.format == Format::json  ? "json"
                                  : c.format == Format::tsv ? "tsv"
                                                            : "text",
                                  "--rings", request.rings == 0 ? "auto" : std::to_string(request.rings)};
    if (!request.annotate.empty()) args.insert(args.end(), {"--annotate", request.annotate});
    args.emplace_back("--");
    args.insert(args.end(), request.images.begin(), request.images.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    c.out.flush();
    c.err.flush();
    std::fflush(nullptr);
    execv(program.c_str(), argv.data());
    const int error = errno;
    return failure(c, "cannot start the photo reader " + program + ": " + std::strerror(error));
}

}  // namespace

void addPhoto(CLI::App& app, Context& c) {
    auto request = std::make_shared<PhotoRequest>();
    CLI::App* command = app.add_subcommand("photo", "The rings, value and tolerance of every resistor in photos");
    addFormat(command, c);
    command->add_option("--annotate", request->annotate, "Also draw every part found on each photo, as DIR/NAME.png")
        ->type_name("DIR");
    command
        ->add_option_function<std::string>(
            "--rings", [request](const std::string& rings) { request->rings = rings == "auto" ? 0 : std::stoi(rings); },
            "How many rings the part has: auto (the default), 4 or 5")
        ->check(CLI::IsMember({"auto", "4", "5"}));
    command->add_option("images", request->images, "JPEG or PNG files, or - for one path a line on standard input");
    // Unknown options are kept to be named here: a file whose name begins
    // with '-' is one, and the user is told how to give it.
    command->allow_extras();
    command->callback([&c, command, request] {
        std::vector<std::string> unknown = command->remaining();
        std::erase(unknown, "--");  // kept by CLI11 once extras are allowed
        if (!unknown.empty()) {
            const std::string& first = unknown.front();
            if (first.size() > 1 && first[0] == '-' && first[1] != '-') {
                c.status = usageError(c, "unknown option '" + first + "'; a file whose name begins with '-' goes after '--': ringcode photo -- " + first);
                return;
            }
            c.status = usageError(c, "The following argument was not expected: " + first);
            return;
        }
        if (request->images.empty()) {
            c.status = usageError(c, "images is required");
            return;
        }
        if (command->count("--annotate") > 0 && request->annotate.empty()) {
            c.status = usageError(c, "--annotate: no folder named");
            return;
        }
        c.status = c.readPhotos ? c.readPhotos(c, *request) : startPhotoProgram(c, *request);
    });
}

}  // namespace ringcode::cli
