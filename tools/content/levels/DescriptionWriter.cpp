/*
 * Prints a level's description as XML through TinyXML and recovers the saved progress from such a
 * text. The two directions are tied by position: the reader finds the record by counting the
 * children of times, so the order in which print links them is part of the format. Progress comes
 * from fresh or from readProgress, can be lengthened by merge, and goes into print beside the
 * catalogue's own values. Those are not read back, so printing replaces them with the catalogue's.
 */
#include "levels/DescriptionWriter.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

// A 32-bit int takes at most 11 characters with its sign, so the buffer has room for it and the
// terminator.
std::string number(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

// Three decimals, so 0.5 gives "0.500". Even the largest float has 39 digits before the point and
// fits the buffer.
std::string decimal(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%3.3f", static_cast<double>(value));
    return text;
}

// The caller must link the element into a tree, as LinkEndChild takes over its ownership and the
// document frees it at the end.
TiXmlElement* valueElement(const char* name, const std::string& value) {
    TiXmlElement* element = new TiXmlElement(name);
    element->SetAttribute("value", value);
    return element;
}

TiXmlElement* lightElement(const char* name, const LevelCatalogue::Light& light) {
    TiXmlElement* element = new TiXmlElement(name);
    element->SetAttribute("r", number(light.r));
    element->SetAttribute("g", number(light.g));
    element->SetAttribute("b", number(light.b));
    element->SetAttribute("x", decimal(light.x));
    element->SetAttribute("y", decimal(light.y));
    element->SetAttribute("z", decimal(light.z));
    return element;
}

// The first child element of a node with the given name, or null.
const TiXmlElement* child(const TiXmlNode* node, const char* name) {
    // Passing null through lets lookups be chained without a check at each step.
    return node ? node->FirstChildElement(name) : nullptr;
}

const char* value(const TiXmlElement* element) {
    return element ? element->Attribute("value") : nullptr;
}

} // namespace

// The record keeps its default of 0. The count must not be negative, since it is converted to an
// unsigned size.
DescriptionWriter::Progress DescriptionWriter::fresh(const LevelCatalogue::Level& level, int goldenBones) {
    Progress progress;
    progress.goldenBones.assign(static_cast<size_t>(goldenBones), false);
    progress.unlocked = level.unlocked;
    return progress;
}

bool DescriptionWriter::readProgress(const std::string& text, Progress& progress) {
    // Line ends as the game's reader normalises them.
    std::string normalised;
    // A carriage return before a line feed is dropped and a lone one becomes a line feed:
    // "a\r\nb\rc" turns into "a\nb\nc".
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n')
                continue;
            normalised += '\n';
        } else {
            normalised += text[i];
        }
    }
    // Both failing returns come before progress is touched, so the caller's values survive them.
    if (normalised.empty())
        return false;
    TiXmlDocument document;
    document.Parse(normalised.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    if (document.Error())
        return false;

    // Starts from the defaults, so a missing element means record 0, no bones or a locked level,
    // not a value left from before.
    progress = Progress();
    const TiXmlElement* level = child(&document, "level");
    if (const TiXmlElement* times = child(level, "times")) {
        // Three steps lead from the first child to the fourth, whatever the children are called.
        // With fewer than four the pointer ends as null and the record stays 0.
        const TiXmlElement* time = times->FirstChildElement();
        for (int i = 0; time && i < 3; ++i)
            time = time->NextSiblingElement();
        if (const char* record = value(time))
            std::sscanf(record, "%d", &progress.record);
    }
    if (const TiXmlElement* bones = child(level, "bones")) {
        for (const TiXmlElement* bone = bones->FirstChildElement(); bone; bone = bone->NextSiblingElement()) {
            // Only the exact text "true" counts as collected. A bone without a value still gets
            // its entry, because the position in the list tells the bones apart.
            const char* flag = value(bone);
            progress.goldenBones.push_back(flag && std::string(flag) == "true");
        }
    }
    const char* unlocked = value(child(level, "unlocked"));
    progress.unlocked = unlocked && std::string(unlocked) == "true";
    return true;
}

DescriptionWriter::Progress DescriptionWriter::merge(const Progress& saved, int goldenBones) {
    Progress progress = saved;
    // Three saved flags and a map with five bones give two more false ones at the end; with a map
    // of two, all three are kept.
    if (progress.goldenBones.size() < static_cast<size_t>(goldenBones))
        progress.goldenBones.resize(static_cast<size_t>(goldenBones), false);
    return progress;
}

std::string DescriptionWriter::print(const LevelCatalogue::Level& level, const Progress& progress) {
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "ISO-8859-1", ""));
    TiXmlElement* root = new TiXmlElement("level");
    document.LinkEndChild(root);
    root->LinkEndChild(valueElement("name", level.name));
    root->LinkEndChild(valueElement("levelGroup", number(level.group)));
    TiXmlElement* times = new TiXmlElement("times");
    // Gold, silver, bronze and then the record: readProgress takes the fourth child, so this order
    // must hold.
    times->LinkEndChild(valueElement("gold", number(level.gold)));
    times->LinkEndChild(valueElement("silver", number(level.silver)));
    times->LinkEndChild(valueElement("bronze", number(level.bronze)));
    times->LinkEndChild(valueElement("record", number(progress.record)));
    root->LinkEndChild(times);
    TiXmlElement* bones = new TiXmlElement("bones");
    for (bool collected : progress.goldenBones)
        bones->LinkEndChild(valueElement("bone", collected ? "true" : "false"));
    root->LinkEndChild(bones);
    root->LinkEndChild(lightElement("primarylight", level.primary));
    root->LinkEndChild(lightElement("secondarylight", level.secondary));
    root->LinkEndChild(valueElement("theme", number(level.theme)));
    root->LinkEndChild(valueElement("unlocked", progress.unlocked ? "true" : "false"));
    for (const LevelCatalogue::Hint& hint : level.hints) {
        TiXmlElement* tutorial = new TiXmlElement("tutorial");
        tutorial->SetAttribute("text", hint.text);
        tutorial->SetAttribute("position", number(hint.position));
        tutorial->SetAttribute("end", number(hint.end));
        root->LinkEndChild(tutorial);
    }

    // TinyXML's own layout for a file, printed into memory.
    char* buffer = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&buffer, &size);
    if (!memory)
        throw std::runtime_error("cannot print a level description");
    bool printed = document.SaveFile(memory);
    // The stream brings buffer and size up to date only on a flush or close, so it is closed
    // before they are read.
    bool closed = std::fclose(memory) == 0;
    std::string text = printed && closed && buffer ? std::string(buffer, size) : std::string();
    // open_memstream allocates the buffer and leaves freeing it to the caller. This happens before
    // the check below, so the failing path releases it too.
    std::free(buffer);
    if (!printed || !closed)
        throw std::runtime_error("cannot print a level description");
    return text;
}
