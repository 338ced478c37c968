#include "replay/ReplaySearch.h"

#include "Game.h"
#include "Level.h"
#include "LevelInfo.h"
#include "Player.h"
#include "replay/GameRun.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

namespace {

// Steering none, A or D, each without and with the jump key.
const int ACTIONS = 6;
const uint32_t CONTROLLER = 0xFFFFFFFFu;
// A state that does not answer within this time has failed.
const int REPORT_TIMEOUT_MS = 60000;
// Steps between checkpoints, checkpoints kept, goes back before giving up, and the most
// states a beam widens to.
const int CHECKPOINT_STEPS = 10;
const size_t CHECKPOINTS = 3;
const int MAX_RETRIES = 6;
const int MAX_WIDTH = 64;

enum Status : int32_t { ALIVE = 0, LOST = 1, FINISHED = 2, DONE = 3 };

enum Flags : int32_t {
    WALL_RUN = 1,
    BALANCING = 2,
    GROUNDED = 4,
    JUMPING = 8,
    FRONT_HIT = 16,
    NO_GROUND = 32
};

// Cells ahead in which ground below the dog still counts: a jump over a gap lands there.
const int GROUND_AHEAD = 4;

// What a state tells the controller after its frames.
struct Report {
    uint32_t id;
    int32_t status;
    int32_t frame;
    float x, y, z, speed;
    int32_t levelTime;
    uint32_t golden;
    int32_t flags;
    // The level: its first golden bone, from the first state.
    int32_t goldenCount;
    float goldenX, goldenY, goldenZ;
};

enum CommandType : int32_t { EXPAND = 1, KILL = 2 };

struct Command {
    int32_t type;
    int32_t count;
    uint32_t ids[ACTIONS];
    uint8_t actions[ACTIONS];
};

unsigned char keysOf(int action) {
    static const unsigned char steering[3] = {0, Replay::KEY_A, Replay::KEY_D};
    return static_cast<unsigned char>(Replay::KEY_W | steering[action % 3] |
                                      (action >= 3 ? Replay::KEY_N : 0));
}

// Datagram sockets in the abstract namespace, one for every state and one for the
// controller, named after the controller's process.
sockaddr_un addressOf(pid_t controller, uint32_t id, socklen_t& length) {
    sockaddr_un address;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const int n = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "movra-replay/%d/%u",
                                static_cast<int>(controller), id);
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
    return address;
}

int openSocket(pid_t controller, uint32_t id) {
    const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    if (fd < 0)
        throw std::runtime_error("no socket");
    // A state left without commands (its controller gone) ends by itself.
    if (id != CONTROLLER) {
        timeval timeout = {900, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    socklen_t length = 0;
    sockaddr_un address = addressOf(controller, id, length);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0)
        throw std::runtime_error("cannot bind a socket");
    return fd;
}

// False when nothing listens there any more (the state has ended).
bool sendTo(int fd, pid_t controller, uint32_t id, const void* data, size_t size) {
    socklen_t length = 0;
    sockaddr_un address = addressOf(controller, id, length);
    while (sendto(fd, data, size, 0, reinterpret_cast<sockaddr*>(&address), length) < 0) {
        if (errno != EINTR && errno != EAGAIN && errno != ENOBUFS)
            return false;
        usleep(1000);
    }
    return true;
}

// One state of the search: a process holding the game at some frame.
class Worker {
public:
    Worker(GameRun& game, const ReplaySearch::Options& options, pid_t controller)
        : game(game), options(options), controller(controller) {}

    [[noreturn]] void serve(uint32_t id, int fd, int32_t status) {
        report(id, fd, status);
        for (;;) {
            Command command;
            const ssize_t got = recv(fd, &command, sizeof command, 0);
            if (got < 0 && errno == EINTR)
                continue;
            // A timeout, a stray datagram or KILL.
            if (got != static_cast<ssize_t>(sizeof command) || command.type == KILL)
                _exit(0);
            for (int i = 0; i < command.count && i < ACTIONS; ++i) {
                pid_t pid = fork();
                // Too many processes for a while: wait, and give the child up in the end.
                for (int tries = 0; pid < 0 && tries < 100; ++tries) {
                    usleep(20000);
                    pid = fork();
                }
                if (pid < 0) {
                    lost(command.ids[i], fd);
                    continue;
                }
                if (pid == 0) {
                    close(fd);
                    id = command.ids[i];
                    fd = openSocket(controller, id);
                    status = play(command.actions[i]);
                    report(id, fd, status);
                    break;
                }
            }
        }
    }

private:
    int32_t play(int action) {
        const Player& player = game.GetPlayer();
        for (int f = 0; f < options.step; ++f) {
            game.Frame(keysOf(action));
            if (game.Lost())
                return LOST;
            if (player.finishPanel)
                return DONE;
        }
        return player.finished ? FINISHED : ALIVE;
    }

    // Reports a child that could not be made as lost.
    void lost(uint32_t id, int fd) {
        Report r;
        std::memset(&r, 0, sizeof r);
        r.id = id;
        r.status = LOST;
        sendTo(fd, controller, CONTROLLER, &r, sizeof r);
    }

    void report(uint32_t id, int fd, int32_t status) {
        const Game& g = game.GetGame();
        const Player& p = *g.player;
        Report r;
        std::memset(&r, 0, sizeof r);
        r.id = id;
        r.status = status;
        r.frame = game.FrameNumber();
        r.x = p.transform.m[12];
        r.y = p.transform.m[13];
        r.z = p.transform.m[14];
        r.speed = p.speed;
        r.levelTime = g.levelTime;
        const core::Vector<bool>& collected = game.Levels().goldenBones[options.level].collected;
        for (int i = 0; i < collected.size && i < 32; ++i)
            if (collected[i])
                r.golden |= 1u << i;
        r.flags = (p.wallRunning ? WALL_RUN : 0) | (p.balancing ? BALANCING : 0) |
                  (p.grounded ? GROUNDED : 0) | (p.jumping ? JUMPING : 0) | (p.frontHit ? FRONT_HIT : 0);
        const Level& level = *g.level;
        if (!groundBelow(level, r.x, r.y, r.z))
            r.flags |= NO_GROUND;
        for (int i = 0; i < level.bones.size; ++i) {
            const Bone& bone = *level.bones[i];
            if (!bone.golden)
                continue;
            if (r.goldenCount == 0) {
                r.goldenX = bone.cellX;
                r.goldenY = bone.cellY;
                r.goldenZ = bone.cellZ;
            }
            ++r.goldenCount;
        }
        sendTo(fd, controller, CONTROLLER, &r, sizeof r);
    }

    // Whether anything solid stands under the dog, here or a little ahead. A dog that
    // has run off the side of the track (along its outer face, say) has nothing.
    static bool groundBelow(const Level& level, float x, float y, float z) {
        const int cx = static_cast<int>(x), cy = static_cast<int>(y), cz = static_cast<int>(z);
        for (int dz = 0; dz <= GROUND_AHEAD; ++dz)
            for (int cell = cy; cell >= 0; --cell)
                if (level.GetCell(cx, cell, cz + dz) != Level::CELL_EMPTY)
                    return true;
        return false;
    }

    GameRun& game;
    const ReplaySearch::Options& options;
    pid_t controller;
};

// An interrupted search takes its states with it.
void stopSearch(int) {
    killpg(getpgrp(), SIGTERM);
    _exit(130);
}

struct Node {
    uint32_t id;
    Report report;
    std::vector<uint8_t> actions;
    double score;
};

class Controller {
public:
    explicit Controller(const ReplaySearch::Options& options) : options(options), self(getpid()) {}

    // Stops the states that are left and waits a while for every process of the search.
    ~Controller() {
        const std::set<uint32_t> left = live;
        for (uint32_t id : left)
            stop(id);
        if (fd >= 0)
            close(fd);
        killpg(getpgrp(), SIGTERM);
        for (int tries = 0; tries < 500; ++tries) {
            int status = 0;
            const pid_t pid = waitpid(-1, &status, WNOHANG);
            if (pid < 0)
                break;
            if (pid == 0)
                usleep(10000);
        }
    }

    ReplaySearch::Result run() {
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        // The states form a process group of their own, which ends with the search.
        setpgid(0, 0);
        signal(SIGTERM, SIG_IGN);
        signal(SIGINT, stopSearch);
        fd = openSocket(self, CONTROLLER);
        const pid_t root = fork();
        if (root < 0)
            throw std::runtime_error("cannot fork");
        if (root == 0) {
            signal(SIGTERM, SIG_DFL);
            signal(SIGINT, SIG_DFL);
            startRoot();
        }

        Node first;
        first.id = 0;
        first.report = receive(0);
        first.score = 0.0;
        goldenCount = first.report.goldenCount;
        goldenX = first.report.goldenX;
        goldenY = first.report.goldenY;
        goldenZ = first.report.goldenZ;
        live.insert(0);
        std::vector<Node> beam = {first};

        ReplaySearch::Result result;
        const auto begin = std::chrono::steady_clock::now();
        // Every few steps the beam is kept aside, its processes alive; when the beam dies
        // out, the search goes back to the last of those with twice the states.
        struct Checkpoint {
            int depth;
            std::vector<Node> beam;
        };
        std::vector<Checkpoint> checkpoints;
        int retries = 0, failedAt = -1;
        width = options.beam;
        for (int depth = 0; !beam.empty(); ++depth) {
            std::vector<Node> children = expand(beam);
            for (const Node& node : beam)
                if (!pinned.count(node.id))
                    stop(node.id);
            beam = select(children, result);
            if (result.found)
                break;
            if (beam.empty()) {
                if (best.found || checkpoints.empty() || retries >= MAX_RETRIES)
                    break;
                Checkpoint back = checkpoints.back();
                checkpoints.pop_back();
                for (const Node& n : back.beam)
                    pinned.erase(n.id);
                ++retries;
                failedAt = depth;
                width = std::min(width * 2, MAX_WIDTH);
                if (options.verbose)
                    std::fprintf(stderr, "no state left at frame %d: back to frame %d with %d states\n",
                                 children.empty() ? 0 : children.front().report.frame,
                                 back.beam.front().report.frame, width);
                depth = back.depth;
                beam = back.beam;
                continue;
            }
            if (best.found)
                continue;
            if (failedAt >= 0 && depth > failedAt + 40) {
                width = options.beam;
                failedAt = -1;
            }
            if (depth % CHECKPOINT_STEPS == 0) {
                for (const Node& n : beam)
                    pinned.insert(n.id);
                checkpoints.push_back({depth, beam});
                if (checkpoints.size() > CHECKPOINTS) {
                    for (const Node& n : checkpoints.front().beam) {
                        pinned.erase(n.id);
                        stop(n.id);
                    }
                    checkpoints.erase(checkpoints.begin());
                }
            }
            result.reached = std::max(result.reached, beam.front().report.z);
            partial(beam.front(), result);
            if (beam.front().report.frame >= options.maxFrames)
                break;
            if (options.verbose && depth % 15 == 0) {
                const Report& b = beam.front().report;
                std::fprintf(
                    stderr, "%6.1f s  frame %d: %zu states, best z %.2f x %.2f y %.2f speed %.2f golden %u\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(), b.frame,
                    beam.size(), b.z, b.x, b.y, b.speed, b.golden);
            }
        }
        for (const Checkpoint& c : checkpoints)
            for (const Node& n : c.beam)
                pinned.erase(n.id);
        for (const Node& node : beam)
            stop(node.id);
        return result;
    }

private:
    [[noreturn]] void startRoot() {
        close(fd);
        try {
            GameRun game(options.content, options.seed);
            if (!options.map.empty())
                game.WriteMap(options.level, options.map);
            game.Start();
            // Every state would finish into the same files.
            game.Levels().saveDisabled = true;
            game.EnterLevel(options.level);
            for (unsigned char keys : options.prefix)
                game.Frame(keys);
            Worker worker(game, options, self);
            worker.serve(0, openSocket(self, 0), ALIVE);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "replay search: %s\n", e.what());
        }
        _exit(1);
    }

    Report receive(uint32_t expected) {
        Report r;
        if (!receive(r))
            throw std::runtime_error("a state of the search stopped answering");
        if (expected != CONTROLLER && r.id != expected)
            throw std::runtime_error("an unexpected state answered");
        return r;
    }

    // False when no state answers in time.
    bool receive(Report& r) {
        for (;;) {
            pollfd p = {fd, POLLIN, 0};
            const int ready = poll(&p, 1, REPORT_TIMEOUT_MS);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return false;
            if (recv(fd, &r, sizeof r, 0) == static_cast<ssize_t>(sizeof r))
                return true;
        }
    }

    bool command(uint32_t id, const Command& c) { return sendTo(fd, self, id, &c, sizeof c); }

    void stop(uint32_t id) {
        if (!live.erase(id))
            return;
        Command c;
        std::memset(&c, 0, sizeof c);
        c.type = KILL;
        command(id, c);
        int status = 0;
        while (waitpid(-1, &status, WNOHANG) > 0) {
        }
    }

    // Every state of the beam forked once for each action; the children's reports.
    std::vector<Node> expand(const std::vector<Node>& beam) {
        std::vector<Node> children;
        std::map<uint32_t, size_t> index;
        size_t waiting = 0;
        size_t next = 0;
        const size_t parallel = static_cast<size_t>(std::max(options.parallel, ACTIONS));
        while (next < beam.size() || waiting > 0) {
            while (next < beam.size() && waiting + ACTIONS <= parallel) {
                const Node& parent = beam[next++];
                Command c;
                std::memset(&c, 0, sizeof c);
                c.type = EXPAND;
                // Once the dog is in the finish, the keys change nothing.
                const int actions = parent.report.status == FINISHED ? 1 : ACTIONS;
                c.count = actions;
                for (int a = 0; a < actions; ++a) {
                    Node child;
                    child.id = nextId++;
                    child.actions = parent.actions;
                    child.actions.push_back(static_cast<uint8_t>(a));
                    child.score = 0.0;
                    std::memset(&child.report, 0, sizeof child.report);
                    c.ids[a] = child.id;
                    c.actions[a] = static_cast<uint8_t>(a);
                    index[child.id] = children.size();
                    children.push_back(child);
                    ++waiting;
                }
                if (!command(parent.id, c)) {
                    // A state that has gone has no children: they count as lost.
                    for (int a = 0; a < actions; ++a) {
                        children[index[c.ids[a]]].report.status = LOST;
                        --waiting;
                    }
                    live.erase(parent.id);
                }
            }
            if (waiting == 0)
                continue;
            Report r;
            if (!receive(r)) {
                // The children that have not answered are given up.
                for (Node& child : children)
                    if (child.report.id != child.id)
                        child.report.status = LOST;
                waiting = 0;
                continue;
            }
            auto found = index.find(r.id);
            if (found == index.end() || children[found->second].report.id == r.id ||
                children[found->second].report.status == LOST) {
                // A state given up that answers late, or a second answer.
                if (r.status != LOST) {
                    live.insert(r.id);
                    stop(r.id);
                }
                continue;
            }
            children[found->second].report = r;
            if (r.status != LOST)
                live.insert(r.id);
            --waiting;
        }
        return children;
    }

    bool hasFirstGolden(const Report& r) const { return goldenCount == 0 || (r.golden & 1u) != 0; }

    // How far and how fast: the distance run, a second of the speed, a little less in
    // the air (a dog on the ground can still choose), much less with no ground below
    // (it has left the track); on the way to the first golden bone, its distance
    // across and, close to it, its height.
    double score(const Report& r) const {
        double s = r.z + r.speed;
        if (!(r.flags & (GROUNDED | BALANCING | WALL_RUN)))
            s -= 0.2;
        if (r.flags & NO_GROUND)
            s -= 3.0;
        if (!hasFirstGolden(r)) {
            const double ahead = goldenZ - r.z;
            if (ahead < 15.0)
                s -= 1.0 * std::fabs((r.x + 0.4) - (goldenX + 0.5));
            if (ahead < 6.0)
                s -= 1.5 * std::fabs((r.y + 0.4) - (goldenY + 0.5));
        }
        return s;
    }

    // The next beam: the runs in the finish by their time, then the best state of each
    // neighbourhood of position and move. The search ends with the first run to show the
    // finish panel that no run still in the finish could beat.
    std::vector<Node> select(std::vector<Node>& children, ReplaySearch::Result& result) {
        std::vector<Node> kept, finished;
        for (Node& n : children) {
            const Report& r = n.report;
            const bool missed = !hasFirstGolden(r) && r.z > goldenZ + 2.0f;
            if (r.status == LOST || missed) {
                stop(n.id);
                continue;
            }
            if (r.status == DONE) {
                if (!best.found ||
                    std::make_tuple(r.levelTime, r.frame) < std::make_tuple(best.replay.time, best.frames))
                    finish(n, best);
                stop(n.id);
                continue;
            }
            n.score = score(r);
            (r.status == FINISHED ? finished : kept).push_back(n);
        }
        if (std::getenv("MOVRA_REPLAY_DEBUG")) {
            int wall = 0, lost = 0;
            for (const Node& n : children) {
                wall += (n.report.flags & WALL_RUN) != 0 && n.report.status != LOST;
                lost += n.report.status == LOST;
            }
            std::fprintf(stderr, "frame %d: %zu children, %d lost, %d on a wall, %zu kept\n",
                         children.empty() ? 0 : children.front().report.frame, children.size(), lost, wall,
                         kept.size());
            for (const Node& n : kept)
                if (n.report.flags & WALL_RUN)
                    std::fprintf(stderr, "   wall %u x %.2f y %.2f z %.2f score %.2f\n", n.id, n.report.x,
                                 n.report.y, n.report.z, n.score);
        }
        std::sort(finished.begin(), finished.end(),
                  [](const Node& a, const Node& b) { return a.report.levelTime < b.report.levelTime; });
        std::vector<Node> beam;
        for (Node& n : finished) {
            if (static_cast<int>(beam.size()) < width &&
                (!best.found || n.report.levelTime < best.replay.time))
                beam.push_back(n);
            else
                stop(n.id);
        }
        if (best.found) {
            // Every run still on the way would finish later.
            for (Node& n : kept)
                stop(n.id);
            if (beam.empty())
                result = best;
            return beam;
        }

        // First the best state of every lane across the track, so that a lane the next
        // obstacle needs is still there when it comes; then the best of each
        // neighbourhood of position and move.
        std::sort(kept.begin(), kept.end(), [](const Node& a, const Node& b) { return a.score > b.score; });
        std::vector<bool> taken(kept.size(), false);
        std::set<int> lanes;
        for (size_t i = 0; i < kept.size() && static_cast<int>(beam.size()) < width; ++i) {
            const int lane = static_cast<int>(std::floor(kept[i].report.x + 0.25f));
            if (lanes.insert(lane).second) {
                taken[i] = true;
                beam.push_back(kept[i]);
            }
        }
        std::set<std::tuple<int, int, int, int>> seen;
        for (const Node& n : beam)
            seen.insert(neighbourhood(n.report));
        for (size_t i = 0; i < kept.size(); ++i) {
            if (taken[i])
                continue;
            if (static_cast<int>(beam.size()) < width && seen.insert(neighbourhood(kept[i].report)).second)
                beam.push_back(kept[i]);
            else
                stop(kept[i].id);
        }
        return beam;
    }

    // The keys of the furthest state, for a look at where the search got stuck.
    void partial(const Node& node, ReplaySearch::Result& result) {
        result.replay.frames = options.prefix;
        for (uint8_t a : node.actions)
            for (int f = 0; f < options.step; ++f)
                result.replay.frames.push_back(keysOf(a));
        result.replay.time = node.report.levelTime;
        result.frames = node.report.frame;
    }

    static std::tuple<int, int, int, int> neighbourhood(const Report& r) {
        return std::make_tuple(static_cast<int>(std::floor(r.x * 2.0f)),
                               static_cast<int>(std::floor(r.y * 2.0f)), r.flags,
                               static_cast<int>(r.golden & 1u));
    }

    void finish(const Node& node, ReplaySearch::Result& result) {
        result.found = true;
        result.frames = node.report.frame;
        result.reached = node.report.z;
        result.replay.seed = options.seed;
        result.replay.time = node.report.levelTime;
        result.replay.golden.clear();
        for (int i = 0; i < goldenCount; ++i)
            result.replay.golden.push_back((node.report.golden & (1u << i)) != 0);
        result.replay.frames = options.prefix;
        for (uint8_t a : node.actions)
            for (int f = 0; f < options.step; ++f)
                result.replay.frames.push_back(keysOf(a));
        result.replay.frames.resize(static_cast<size_t>(node.report.frame));
    }

    const ReplaySearch::Options& options;
    // The best run to the finish panel so far.
    ReplaySearch::Result best;
    pid_t self;
    int fd = -1;
    uint32_t nextId = 1;
    // The states whose processes wait for a command.
    std::set<uint32_t> live;
    // States kept for going back to: expanding them does not end them.
    std::set<uint32_t> pinned;
    // States kept at each step.
    int width = 0;
    int goldenCount = 0;
    float goldenX = 0, goldenY = 0, goldenZ = 0;
};

} // namespace

ReplaySearch::Result ReplaySearch::run(const Options& options) {
    Controller controller(options);
    return controller.run();
}
