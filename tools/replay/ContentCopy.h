#pragma once

#include <string>

// A temporary copy of a game folder's Media/ and Sound/, for a run of the game that
// may change them. It can become the working directory; the destructor puts back the
// working directory it replaced and removes the copy.
class ContentCopy {
public:
    // content: the folder holding Media/ and Sound/; prefix: the start of the
    // temporary folder's name.
    ContentCopy(const std::string& content, const std::string& prefix);
    ~ContentCopy();

    // The copy's folder, ending in "/".
    const std::string& Root() const { return root; }
    // Makes the copy the working directory.
    void Enter();

private:
    ContentCopy(const ContentCopy&) = delete;
    ContentCopy& operator=(const ContentCopy&) = delete;

    std::string root;
    std::string previousDirectory;
};
