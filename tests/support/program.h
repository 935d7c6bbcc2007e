// A program run as a user runs it: arguments and standard input in, exit
// status and exact output out. For the tests that run ringcode itself.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace velbrin::testing {

struct ProgramRun {
    int status = -1;  // -1: it did not exit of itself
    std::string out, err;
    long peakKiB = 0;  // its largest resident size
};

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts program with the arguments (argv[0] is the program) and its files
// as `actions` sets them, which it then destroys: its pid, or -1.
inline pid_t spawn(const std::string& program, const std::vector<std::string>& args,
                   posix_spawn_file_actions_t& actions) {
    std::vector<std::string> storage{program};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : storage) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// Runs program with the arguments (argv[0] is the program) and the input on
// its standard input; standard output goes to stdoutPath when one is given,
// and is then not read back.
inline ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::string& input = {}, const char* stdoutPath = nullptr) {
    char dir[] = "/tmp/velbrin-run-XXXXXX";
    if (!mkdtemp(dir)) {
        ADD_FAILURE() << "no temporary directory";
        return {};
    }
    const std::string outPath = stdoutPath ? stdoutPath : std::string(dir) + "/out";
    const std::string errPath = std::string(dir) + "/err";
    const std::string inPath = std::string(dir) + "/in";
    std::ofstream(inPath, std::ios::binary) << input;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ProgramRun run;
    const pid_t pid = spawn(program, args, actions);
    if (pid > 0) {
        int wait = 0;
        rusage usage{};
        if (wait4(pid, &wait, 0, &usage) == pid && WIFEXITED(wait)) run.status = WEXITSTATUS(wait);
        run.peakKiB = usage.ru_maxrss;
        if (!stdoutPath) run.out = slurp(outPath);
        run.err = slurp(errPath);
    } else {
        ADD_FAILURE() << "cannot start " << program;
    }
    if (!stdoutPath) unlink(outPath.c_str());
    unlink(errPath.c_str());
    unlink(inPath.c_str());
    rmdir(dir);
    return run;
}

// How far a program read its standard input before it ended, its output
// going nowhere: written to stdoutPath (/dev/full, say), or with standard
// output closed when none is given. The input is the file at inputPath,
// opened by the test and shared with the program, so its offset tells.
struct PartlyRead {
    ProgramRun run;
    off_t readTo = -1;
};

inline PartlyRead runWithOutputGone(const std::string& program, const std::vector<std::string>& args,
                                    const std::string& inputPath, const char* stdoutPath = nullptr) {
    PartlyRead result;
    char dir[] = "/tmp/velbrin-run-XXXXXX";
    const int input = open(inputPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (!mkdtemp(dir) || input < 0) {
        ADD_FAILURE() << "no temporary directory or no input";
        if (input >= 0) close(input);
        return result;
    }
    const std::string errPath = std::string(dir) + "/err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, 0);
    if (stdoutPath)
        posix_spawn_file_actions_addopen(&actions, 1, stdoutPath, O_WRONLY, 0);
    else
        posix_spawn_file_actions_addclose(&actions, 1);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t pid = spawn(program, args, actions);
    if (pid > 0) {
        int wait = 0;
        if (waitpid(pid, &wait, 0) == pid && WIFEXITED(wait)) result.run.status = WEXITSTATUS(wait);
        result.run.err = slurp(errPath);
        result.readTo = lseek(input, 0, SEEK_CUR);
    } else {
        ADD_FAILURE() << "cannot start " << program;
    }
    close(input);
    unlink(errPath.c_str());
    rmdir(dir);
    return result;
}

}  // namespace velbrin::testing
