#pragma once

#include <sstream>
#include <string>

namespace tools {

// Reads a source text of one statement a line, where "#" starts a comment that runs to
// the end of the line: each line that holds a word, with its number, its first word
// and the words after it. Lines without a word are skipped.
class StatementReader {
public:
    explicit StatementReader(const std::string& text);

    // The next line that holds a word; false after the last line.
    bool next();
    // The number of the line read last, from 1; after the end, the number of lines.
    int line() const { return number; }
    const std::string& first() const { return head; }
    // The words after the first.
    std::istringstream& words() { return rest; }

    // Throws std::runtime_error with "name:line: message".
    [[noreturn]] static void fail(const std::string& name, int line, const std::string& message);

private:
    std::istringstream lines;
    std::istringstream rest;
    std::string head;
    int number = 0;
};

} // namespace tools
