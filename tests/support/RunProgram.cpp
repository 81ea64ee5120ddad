/*
 * Forks a child, points its standard streams at /dev/null and two files in a temporary folder, and
 * execs the program. The parent waits for it to end, then reads both files into the result. Files,
 * unlike pipes, need no draining while the child runs.
 */
#include "RunProgram.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "TempDir.h"

namespace kestrova::test {

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

ProgramRun RunProgram(const std::string& exe, const std::vector<std::string>& args,
                      const ProgramOptions& options) {
    TempDir dir;
    const std::string out = dir.File("out");
    const std::string err = dir.File("err");
    std::vector<std::string> argvText{exe};
    argvText.insert(argvText.end(), args.begin(), args.end());

    pid_t pid = fork();
    if (pid == 0) {
        dup2(open("/dev/null", O_RDONLY), 0);
        dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        for (const auto& [name, value] : options.env)
            setenv(name.c_str(), value.c_str(), 1);
        if (options.inChild) options.inChild();
        std::vector<char*> argv;
        argv.reserve(argvText.size() + 1);
        for (auto& a : argvText)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails, so the caller sees status 127. _exit skips destructors,
        // so the child does not remove the folder the parent still reads.
        _exit(127);
    }
    ProgramRun run;
    // With no child, the status stays -1 and both texts stay empty.
    if (pid < 0) return run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Slurp(out);
    run.err = Slurp(err);
    return run;
}

} // namespace kestrova::test
