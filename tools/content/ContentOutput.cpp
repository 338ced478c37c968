/*
 * Maps content names to paths in three folders, reads source data and writes results. Each name
 * passes checkName before it becomes a path, and the media and sound calls also record it in a
 * set. The write functions get their path from mediaPath or soundPath and hand it to
 * writeIfChanged, which compares before it replaces. checkNoNameInBoth compares the two sets as
 * they stand, so it belongs after the last write.
 */
#include "ContentOutput.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Keeps names relative and below their folder. The test for ".." looks at the whole text, not at
// path parts, so a name like "a..b.png" is refused too.
void checkName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos ||
        name.find('\\') != std::string::npos)
        throw std::runtime_error("bad content name: " + name);
}

std::string pathIn(const std::string& dir, const std::string& name) {
    checkName(name);
    fs::path path = fs::path(dir) / name;
    fs::create_directories(path.parent_path());
    return path.string();
}

} // namespace

ContentOutput::ContentOutput(std::string mediaDir, std::string soundDir, std::string dataDir)
    : mediaDir_(std::move(mediaDir)), soundDir_(std::move(soundDir)), dataDir_(std::move(dataDir)) {}

std::string ContentOutput::dataPath(const std::string& name) const {
    checkName(name);
    return (fs::path(dataDir_) / name).string();
}

std::string ContentOutput::readData(const std::string& name) const {
    std::ifstream in(dataPath(name), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read source data " + dataPath(name));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ContentOutput::mediaPath(const std::string& name) {
    // Recorded before the path is handed out, so a file that is already up to date, or that the
    // caller writes itself, counts as well.
    noteMedia(name);
    return pathIn(mediaDir_, name);
}

std::string ContentOutput::soundPath(const std::string& name) {
    noteSound(name);
    return pathIn(soundDir_, name);
}

void ContentOutput::writeMedia(const std::string& name, const std::vector<unsigned char>& bytes) {
    writeIfChanged(mediaPath(name), bytes);
}

void ContentOutput::writeMedia(const std::string& name, const std::string& text) {
    writeIfChanged(mediaPath(name), std::vector<unsigned char>(text.begin(), text.end()));
}

void ContentOutput::writeSound(const std::string& name, const std::vector<unsigned char>& bytes) {
    writeIfChanged(soundPath(name), bytes);
}

void ContentOutput::noteMedia(const std::string& name) {
    checkName(name);
    mediaNames_.insert(name);
}

void ContentOutput::noteSound(const std::string& name) {
    checkName(name);
    soundNames_.insert(name);
}

void ContentOutput::checkNoNameInBoth() const {
    for (const std::string& name : mediaNames_)
        if (soundNames_.count(name))
            throw std::runtime_error("content name in both Media/ and Sound/: " + name);
}

void ContentOutput::writeIfChanged(const std::string& path, const std::vector<unsigned char>& bytes) {
    {
        // The inner scope closes the old file before the rename below replaces it.
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::vector<unsigned char> old((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
            if (old == bytes)
                return;
        }
    }
    // The bytes go to a neighbouring file first, so path keeps its old content until the rename.
    // The temporary file lies in the same folder because a rename cannot be relied on across file
    // systems.
    std::string tmp = path + ".tmp";
    {
        // This scope ends before the rename, so the stream is flushed and closed by then.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + path);
    }
    fs::rename(tmp, path);
}
