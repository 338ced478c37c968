#pragma once

// Runs the engine demo as its own process and collects what it logs.

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace demo_process {

// The demo's folder: the test binaries sit in <build>/tests, the demo and its Media/ in
// <build>/samples/engine-demo.
inline std::string demoFolder() {
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return std::string();
    std::string path(self, static_cast<size_t>(length));
    path = path.substr(0, path.rfind('/'));
    path = path.substr(0, path.rfind('/'));
    return path + "/samples/engine-demo";
}

inline std::string demoPath() {
    return demoFolder() + "/engine-demo";
}

struct DemoRun {
    int exitCode = -1;
    std::string output;
};

// Starts the demo in the folder (its own by default) with the environment assignments
// and arguments; standard output is collected, standard error dropped. A demo still
// running after 90 seconds is stopped (exit code 124).
inline DemoRun runDemo(const std::string& environment, const std::string& arguments,
                       const std::string& folder = demoFolder()) {
    DemoRun run;
    // A demo that hangs is ended, so that the test shows what it logged.
    std::string command = "cd '" + folder + "' && " + environment + " timeout -k 5 90 '" + demoPath() + "' " +
                          arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

} // namespace demo_process
