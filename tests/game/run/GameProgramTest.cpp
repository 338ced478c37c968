// Runs movra-game as its own process under the X server of the test run (Xvfb): it must
// start from its build folder with the generated content, end with 0 when the window
// manager asks its window to close or on SIGTERM, and end with 2 naming the missing file
// when there is no content.

#include <gtest/gtest.h>

// After GoogleTest: Xlib defines macros such as None.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

const std::string GAME = std::string(MOVRA_GAME_DIR) + "/movra-game";

// A running movra-game with its standard output and error in one pipe.
class GameProcess {
public:
    explicit GameProcess(const std::string& directory) {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
            if (chdir(directory.c_str()) != 0)
                _exit(120);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            // The window libraries keep memory until the exit.
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            execl(GAME.c_str(), GAME.c_str(), static_cast<char*>(nullptr));
            _exit(121);
        }
        close(fds[1]);
        out = fds[0];
        fcntl(out, F_SETFL, O_NONBLOCK);
    }
    ~GameProcess() {
        if (pid > 0 && !ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0)
            close(out);
    }

    void drain() {
        char buffer[4096];
        ssize_t n;
        while ((n = read(out, buffer, sizeof buffer)) > 0)
            output.append(buffer, static_cast<size_t>(n));
    }

    // The exit code, or -1 when it did not end in time or ended by a signal.
    int waitForExit(int seconds) {
        const auto until = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < until) {
            drain();
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                drain();
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    pid_t pid = -1;
    int out = -1;
    bool ended = false;
    std::string output;
};

// The other tests of the run share the X server: their windows come and go while the tree
// is searched, and a request about a window that has just gone fails with BadWindow. That
// is no fault of the game; any other error goes to the handler that was there before.
XErrorHandler previousErrorHandler = nullptr;

int ignoreGoneWindows(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow)
        return 0;
    return previousErrorHandler ? previousErrorHandler(display, error) : 0;
}

// The top-level window that carries the process id, searched through the whole tree.
Window findWindow(Display* display, Window parent, Atom pidAtom, pid_t pid) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(display, parent, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &value) == Success &&
        value) {
        const bool match =
            count == 1 && *reinterpret_cast<unsigned long*>(value) == static_cast<unsigned long>(pid);
        XFree(value);
        if (match)
            return parent;
    }
    Window root, up, *children = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &n)) {
        for (unsigned int i = 0; i < n && !found; ++i)
            found = findWindow(display, children[i], pidAtom, pid);
        if (children)
            XFree(children);
    }
    return found;
}

class GameProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (access(GAME.c_str(), X_OK) != 0)
            FAIL() << "movra-game is not built at " << GAME;
        display = XOpenDisplay(nullptr);
        if (!display)
            FAIL() << "no X server (the game runs are made under xvfb-run)";
        previousErrorHandler = XSetErrorHandler(&ignoreGoneWindows);
    }
    void TearDown() override {
        if (display) {
            XCloseDisplay(display);
            XSetErrorHandler(previousErrorHandler);
        }
    }

    // Waits until the game's window exists.
    Window waitForWindow(GameProcess& game, int seconds) {
        const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
        const auto until = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < until) {
            game.drain();
            Window window = findWindow(display, DefaultRootWindow(display), pidAtom, game.pid);
            if (window)
                return window;
            int status = 0;
            if (waitpid(game.pid, &status, WNOHANG) == game.pid) {
                game.ended = true;
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }

    // What a window manager sends when the user closes the window.
    void askToClose(Window window) {
        XEvent event;
        std::memset(&event, 0, sizeof event);
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
    }

    Display* display = nullptr;
};

TEST_F(GameProgramTest, StartsFromItsBuildFolderAndEndsWithZeroWhenItsWindowIsAskedToClose) {
    GameProcess game(MOVRA_GAME_DIR);
    ASSERT_GT(game.pid, 0);
    Window window = waitForWindow(game, 60);
    ASSERT_NE(0u, window) << game.output;
    // A few frames of the loop first.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    askToClose(window);
    EXPECT_EQ(0, game.waitForExit(60)) << game.output;
    EXPECT_EQ(std::string::npos, game.output.find("ERROR")) << game.output;
}

TEST_F(GameProgramTest, EndsWithZeroOnSigterm) {
    GameProcess game(MOVRA_GAME_DIR);
    ASSERT_GT(game.pid, 0);
    ASSERT_NE(0u, waitForWindow(game, 60)) << game.output;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(game.pid, SIGTERM);
    EXPECT_EQ(0, game.waitForExit(60)) << game.output;
    EXPECT_EQ(std::string::npos, game.output.find("ERROR")) << game.output;
}

TEST_F(GameProgramTest, StartedWhereThereIsNoContentItNamesTheMissingFileAndEndsWithTwo) {
    char folder[] = "/tmp/movra-game-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    GameProcess game(folder);
    const int code = game.waitForExit(60);
    rmdir(folder);
    EXPECT_EQ(2, code) << game.output;
    // The error lines all name the first file the game needs.
    std::istringstream lines(game.output);
    std::string line;
    int errors = 0;
    while (std::getline(lines, line)) {
        if (line.rfind(" ERROR  |", 0) != 0)
            continue;
        EXPECT_NE(std::string::npos, line.find("\"Misc/levelselecticons.png\"")) << line;
        ++errors;
    }
    EXPECT_GE(errors, 1) << game.output;
    EXPECT_EQ(std::string::npos, game.output.find("Memory manager error")) << game.output;
}

} // namespace
