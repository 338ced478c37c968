#pragma once

#include <set>
#include <string>
#include <vector>

// Where the content tool reads its source data and writes the game's folders.
// Names are relative to a folder ("Misc/font2.xml"); parent folders are made on demand.
// A file whose bytes are already on disk is left untouched, so its time stays.
class ContentOutput {
public:
    ContentOutput(std::string mediaDir, std::string soundDir, std::string dataDir);

    const std::string& mediaDir() const { return mediaDir_; }
    const std::string& soundDir() const { return soundDir_; }

    // Full path of a source data file under the tool's data folder.
    std::string dataPath(const std::string& name) const;
    std::string readData(const std::string& name) const;

    // Full path of a file in Media/ or Sound/ (parent folders are made).
    std::string mediaPath(const std::string& name);
    std::string soundPath(const std::string& name);

    void writeMedia(const std::string& name, const std::vector<unsigned char>& bytes);
    void writeMedia(const std::string& name, const std::string& text);
    void writeSound(const std::string& name, const std::vector<unsigned char>& bytes);

    // Records a file a module wrote itself through mediaPath or soundPath.
    void noteMedia(const std::string& name);
    void noteSound(const std::string& name);

    // Throws when a name was written to both folders.
    void checkNoNameInBoth() const;

    const std::set<std::string>& mediaNames() const { return mediaNames_; }
    const std::set<std::string>& soundNames() const { return soundNames_; }

    // Writes bytes to a path unless the file already holds exactly them.
    static void writeIfChanged(const std::string& path, const std::vector<unsigned char>& bytes);

private:
    std::string mediaDir_;
    std::string soundDir_;
    std::string dataDir_;
    std::set<std::string> mediaNames_;
    std::set<std::string> soundNames_;
};
