/*
 * Copies the two content folders into a uniquely named temporary folder and deletes it with the
 * object.
 */
#include "replay/ContentCopy.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

ContentCopy::ContentCopy(const std::string& content, const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name
    // afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("no temporary folder");
    root = pattern + "/";
    for (const char* folder : {"Media", "Sound"})
        std::filesystem::copy(content + "/" + folder, root + folder,
                              std::filesystem::copy_options::recursive);
}

ContentCopy::~ContentCopy() {
    // Empty unless Enter recorded a directory.
    if (!previousDirectory.empty() && chdir(previousDirectory.c_str()) != 0)
        std::perror("chdir");
    std::error_code error;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(root, error);
}

void ContentCopy::Enter() {
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer))
        previousDirectory = buffer;
    if (chdir(root.c_str()) != 0)
        throw std::runtime_error("cannot enter " + root);
}
