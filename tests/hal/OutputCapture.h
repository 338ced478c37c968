#pragma once

// Redirects a file descriptor (standard output or error) into a temporary file for the
// lifetime of the object, and reads back what was written.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace movra_test {

class OutputCapture {
public:
    explicit OutputCapture(int fd) : fd_(fd) {
        std::fflush(stdout);
        std::fflush(stderr);
        char name[] = "/tmp/movra-capture-XXXXXX";
        file_ = mkstemp(name);
        unlink(name);
        saved_ = dup(fd_);
        dup2(file_, fd_);
    }
    ~OutputCapture() {
        restore();
        close(file_);
    }

    // Everything written so far.
    std::string text() {
        std::fflush(stdout);
        std::fflush(stderr);
        std::string result;
        char buffer[4096];
        off_t offset = 0;
        ssize_t n;
        while ((n = pread(file_, buffer, sizeof buffer, offset)) > 0) {
            result.append(buffer, static_cast<size_t>(n));
            offset += n;
        }
        return result;
    }

    void restore() {
        if (saved_ < 0)
            return;
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(saved_, fd_);
        close(saved_);
        saved_ = -1;
    }

private:
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    int fd_;
    int file_ = -1;
    int saved_ = -1;
};

} // namespace movra_test
