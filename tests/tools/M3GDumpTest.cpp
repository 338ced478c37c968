/*
 * Runs the dump tool as a separate process on files written to a temporary folder, then compares
 * its exit code and both output streams. A file is built with a headless engine, saved, and passed
 * by path. One test covers the printed tree of a good file, the other a damaged file and a missing
 * one.
 */
#include "core/Ref.h"
#include "headless/HeadlessEngine.h"
#include "m3g/M3GFileWriter.h"
#include "render/World.h"
#include "support/SampleScene.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct DumpRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs the dump tool on the file, its standard error kept in a file beside it.
DumpRun dump(const std::string& file) {
    std::string errFile = file + ".err";
    std::string command = std::string(MOVRA_M3G_DUMP) + " '" + file + "' 2>'" + errFile + "'";
    DumpRun run;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    size_t n;
    // Output is read to its end before pclose, so the tool can't stall on a full pipe.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, n);
    int status = pclose(pipe);
    // A tool killed by a signal has no exit code; -1 stands for that and can't be mistaken for a
    // real one.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errFile);
    run.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    return run;
}

class M3GDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/m3gdumpXXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        directory = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + directory + "'").c_str()); }

    std::string save(const std::string& name, const std::vector<unsigned char>& bytes) {
        std::string path = directory + "/" + name;
        // The stream closes on return, so the file is complete before the tool opens it.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    std::string directory;
};

TEST_F(M3GDumpTest, PrintsTheObjectTreeOfAFileThatLoads) {
    std::vector<unsigned char> file;
    {
        // Only the bytes leave this block; the world and its engine are gone before the tool runs.
        headless::HeadlessEngine engine;
        core::Ref<render::World> world = movra_test::buildSampleScene(engine.getGraphics());
        file = m3g::M3GFileWriter::write(world, true);
    }
    DumpRun run = dump(save("scene.m3g", file));
    EXPECT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ("render::World id=1 name=\"world\"\n"
              "  render::Camera id=0 name=\"camera\"\n"
              "  render::Light id=0 name=\"sun\"\n"
              "  render::Light id=0 name=\"\"\n"
              "  render::Group id=20 name=\"stage\"\n"
              "    render::Mesh id=30 name=\"panel\" submeshes=1 vertices=4\n"
              "      track TRANSLATION keyframes=3 components=3\n"
              "  render::SkinnedMesh id=0 name=\"tail\" submeshes=1 vertices=4\n"
              "    skeleton\n"
              "      render::Group id=0 name=\"skeleton\"\n"
              "        render::Group id=0 name=\"root bone\"\n"
              "          render::Group id=0 name=\"tip bone\"\n",
              run.out);
}

TEST_F(M3GDumpTest, ARefusedFileExitsWithTheLoadersMessage) {
    std::vector<unsigned char> file;
    {
        headless::HeadlessEngine engine;
        file = m3g::M3GFileWriter::write(nullptr);
    }
    // Skips the 12-byte identifier, 9 bytes of section header, 5 of object type and length, and 3
    // of version and external-reference flag: byte 29 is the low byte of the size. Flipping its
    // lowest bit changes the size by exactly one. The section checksum isn't recomputed, yet the
    // size is what the loader must report.
    file[12 + 9 + 5 + 3] ^= 1; // TotalFileSize one off
    DumpRun run = dump(save("broken.m3g", file));
    EXPECT_EQ(1, run.exitCode);
    EXPECT_EQ("", run.out);
    EXPECT_NE(
        std::string::npos,
        run.err.find(
            "m3g-dump: IO Name: broken.m3g. Message: TotalFileSize did not matched or small data buf len."))
        << run.err;

    DumpRun missing = dump(directory + "/none.m3g");
    EXPECT_EQ(1, missing.exitCode);
    EXPECT_NE(std::string::npos, missing.err.find("none.m3g")) << missing.err;
}

} // namespace
