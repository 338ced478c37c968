/*
 * Steps through the text line by line: next() cuts off the comment, loads what is left into rest
 * and takes the first word into head, so words() goes on right after it.
 */
#include "common/StatementReader.h"

#include <stdexcept>

namespace tools {

StatementReader::StatementReader(const std::string& text) : lines(text) {}

bool StatementReader::next() {
    std::string text;
    while (std::getline(lines, text)) {
        ++number;
        const std::string::size_type hash = text.find('#');
        if (hash != std::string::npos)
            text.erase(hash);
        // str() replaces the text but keeps the end-of-file flag of the previous line; without
        // clear() the next read would fail.
        rest.clear();
        rest.str(text);
        if (rest >> head)
            return true;
    }
    return false;
}

void StatementReader::fail(const std::string& name, int line, const std::string& message) {
    std::ostringstream text;
    text << name << ":" << line << ": " << message;
    throw std::runtime_error(text.str());
}

} // namespace tools
