/*
 * Turns the numbered level descriptions into parallel lists, writes single levels back, and opens
 * further levels as records and golden bones come in. Load walks the level numbers upwards and
 * appends one entry to every list per level, so one index addresses the same level in all of them.
 * Save builds the whole XML document from those lists and then runs the unlock rules, which call
 * Save again for each level they open. That recursion ends because a level's flag is set before
 * its Save, and the rules pass over levels that are open.
 */
#include "LevelInfo.h"

#include "Font.h"
#include "GameSettings.h"
#include "Text.h"
#include "core/Archive.h"
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/IOException.h"
#include "core/XmlFile.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A new level's values, also taken for what a description leaves out.
const int DEFAULT_THEME = 1;
const int DEFAULT_GROUP = 1;
const RGBColor DEFAULT_PRIMARY_COLOR(255, 250, 250);
const RGBColor DEFAULT_SECONDARY_COLOR(200, 200, 255);
const slm::vec3 DEFAULT_PRIMARY_DIRECTION(0.6f, -0.4f, 0.5f);
const slm::vec3 DEFAULT_SECONDARY_DIRECTION(-0.5f, -0.4f, 0.5f);
const int THEME_COUNT = 5;

// The level that no unlock rule opens; its shipped file unlocks it, and so does a reset.
const int LAST_FINAL_LEVEL = 19;

// The number counts from 1 and the extension brings its own dot: LevelFile(3, ".xml") gives
// "Levels/level3.xml". Callers that hold a list index add 1 first.
core::String LevelFile(int number, const char* extension) {
    core::String name;
    name.format("Levels/level%d%s", number, extension);
    return name;
}

// This and the next two helpers accept a null element and pass null on, so a lookup can be chained
// through elements that are absent. ReadInt and ReadFloat then leave the default in place.
const char* Attribute(const TiXmlElement* element, const char* name) {
    return element ? element->Attribute(name) : nullptr;
}

const char* Value(const TiXmlElement* element) {
    return Attribute(element, "value");
}

const TiXmlElement* Child(const TiXmlElement* parent, const char* name) {
    return parent ? parent->FirstChildElement(name) : nullptr;
}

// "%d" of the text; a missing or unreadable text leaves the value.
void ReadInt(const char* text, int& value) {
    if (text)
        std::sscanf(text, "%d", &value);
}

// "%lf" of the text, stored as float; a missing or unreadable text leaves the value.
void ReadFloat(const char* text, float& value) {
    // sscanf's result is tested because the value passes through a local: without the test,
    // unreadable text would overwrite the default with 0.
    double read = 0;
    if (text && std::sscanf(text, "%lf", &read) == 1)
        value = static_cast<float>(read);
}

int Clamp(int value, int low, int high) {
    return value < low ? low : (value > high ? high : value);
}

// The first bytes of a text, at most MAX_TEXT_LENGTH of them.
core::String BoundedText(const char* text, size_t length) {
    if (length > LevelInfo::MAX_TEXT_LENGTH)
        length = LevelInfo::MAX_TEXT_LENGTH;
    // The std::string in between supplies the terminating null, since the piece may end in the
    // middle of the source text.
    return core::String(std::string(text, length).c_str());
}

// The six attributes are read independently, so the caller fills in defaults first. With a color
// of 255, 250, 250 and only r="10" present, the result is 10, 250, 250.
void ReadLight(const TiXmlElement* element, RGBColor& color, slm::vec3& direction) {
    ReadInt(Attribute(element, "r"), color.r);
    ReadInt(Attribute(element, "g"), color.g);
    ReadInt(Attribute(element, "b"), color.b);
    ReadFloat(Attribute(element, "x"), direction.x);
    ReadFloat(Attribute(element, "y"), direction.y);
    ReadFloat(Attribute(element, "z"), direction.z);
}

// The element is allocated here and owned by nobody until the caller passes it to LinkEndChild,
// after which its parent deletes it. The same goes for LightElement.
TiXmlElement* ValueElement(const char* name, const char* value) {
    TiXmlElement* element = new TiXmlElement(name);
    element->SetAttribute("value", value);
    return element;
}

TiXmlElement* LightElement(const char* name, const RGBColor& color, const slm::vec3& direction) {
    TiXmlElement* element = new TiXmlElement(name);
    element->SetAttribute("r", core::String(color.r).c_str());
    element->SetAttribute("g", core::String(color.g).c_str());
    element->SetAttribute("b", core::String(color.b).c_str());
    element->SetAttribute("x", core::String(direction.x).c_str());
    element->SetAttribute("y", core::String(direction.y).c_str());
    element->SetAttribute("z", core::String(direction.z).c_str());
    return element;
}

// One hint: its text split at every "/" into lines (no empty line after a final
// "/"), each a screen text without outline at the hint's starting scale.
core::Ref<Tutorial> ReadHint(const TiXmlElement* element) {
    // Position and end keep the values the Tutorial constructor gave them if their attributes are
    // missing.
    core::Ref<Tutorial> hint = new ("LevelInfo::Load", __LINE__) Tutorial();
    ReadInt(Attribute(element, "position"), hint->position);
    ReadInt(Attribute(element, "end"), hint->end);
    const char* text = Attribute(element, "text");
    if (!text)
        return hint;
    size_t length = std::strlen(text);
    size_t start = 0;
    while (start < length) {
        const char* slash = std::strchr(text + start, '/');
        // Without a further slash the piece runs to the end of the text. For "Jump/now" the pieces
        // are 0 to 4 and 5 to 8; start then becomes 9, which is past the length of 8 and ends the
        // loop.
        size_t end = slash ? static_cast<size_t>(slash - text) : length;
        core::Ref<Text> line =
            new ("LevelInfo::Load", __LINE__) Text(BoundedText(text + start, end - start), true);
        // Scales the line to one hundredth of the screen height: with a height of 720 and a
        // measured height of 36 the scale is 7.2 / 36 = 0.2.
        line->SetScale(0.01f * GameSettings::screenHeight / line->font->measuredHeight);
        hint->lines.push_back(line);
        start = end + 1;
    }
    return hint;
}

} // namespace

// The lists start empty, so Has refuses every index until Load has run. The tutorial flags are
// plain bools in an array and would be indeterminate without the loop.
LevelInfo::LevelInfo()
    : saveDisabled(false), levelUnlockedNotice(false), groupUnlockedNotice(false), firstMissingLevel(0) {
    for (bool& flag : hasTutorial)
        flag = false;
}

// The members go in reverse order; a vector's destructor logs a failed free
// instead of throwing.
LevelInfo::~LevelInfo() {}

// The shortest list decides. An index that passes implies that all lower ones pass too, which lets
// the unlock rules test only the highest index they use.
bool LevelInfo::Has(int index) const {
    return index >= 0 && index < times.size && index < goldenBones.size && index < themes.size &&
           index < levelGroups.size && index < names.size && index < unlocked.size &&
           index < primaryLightColors.size && index < secondaryLightColors.size &&
           index < primaryLightDirections.size && index < secondaryLightDirections.size;
}

void LevelInfo::Load() {
    // The append methods only push to the end, so entries of an earlier Load must go first or the
    // new levels would land behind them at wrong indexes.
    times.clear();
    goldenBones.clear();
    themes.clear();
    levelGroups.clear();
    names.clear();
    unlocked.clear();
    primaryLightColors.clear();
    secondaryLightColors.clear();
    primaryLightDirections.clear();
    secondaryLightDirections.clear();
    for (int i = 0; i < MAX_LEVELS; ++i) {
        hasTutorial[i] = false;
        tutorials[i].clear();
    }

    core::FileSystem* fileSystem = core::FileSystem::get();
    for (int number = 1;; ++number) {
        // The maps alone decide how many levels there are. With maps 1 to 10 and 12, the walk
        // stops at 11 and level 12 is not listed.
        if (!fileSystem->exists(LevelFile(number, ".map"), core::Archive::READ)) {
            firstMissingLevel = number;
            return;
        }
        // Index 30 would lie beyond hasTutorial and tutorials. In this case firstMissingLevel
        // becomes 31 although that map exists.
        if (number > MAX_LEVELS) {
            core::Debug::log(2, "Level catalogue: only the first %d levels are played\n", MAX_LEVELS);
            firstMissingLevel = number;
            return;
        }
        int index = number - 1;
        core::String description = LevelFile(number, ".xml");
        if (!fileSystem->exists(description, core::Archive::READ)) {
            // The entry must be appended before Save, which returns at once for an index that the
            // lists do not hold.
            AppendDefaults();
            Save(index, false);
            continue;
        }
        TiXmlDocument document(description.c_str());
        if (!core::loadXmlDocument(document, description.c_str())) {
            core::Debug::log(2, "Level description %s cannot be read (%s); progress is not saved this run\n",
                             description.c_str(), document.ErrorDesc());
            // From here on Save writes no file, so the defaults appended below cannot replace the
            // description that failed to load. The entry is still needed to keep later levels at
            // their own indexes.
            saveDisabled = true;
            AppendDefaults();
            continue;
        }
        AppendLevel(document, index);
        core::Debug::log(4, "loaded %s!%s\n", description.c_str(), "");
    }
}

// Adds exactly one entry to each of the ten lists that Has checks; a list left out here or in
// AppendLevel would shift all later levels in it.
void LevelInfo::AppendDefaults() {
    times.push_back(LevelTimes());
    LevelGoldenBones bones;
    bones.collected.push_back(false);
    goldenBones.push_back(bones);
    primaryLightColors.push_back(DEFAULT_PRIMARY_COLOR);
    primaryLightDirections.push_back(DEFAULT_PRIMARY_DIRECTION);
    secondaryLightColors.push_back(DEFAULT_SECONDARY_COLOR);
    secondaryLightDirections.push_back(DEFAULT_SECONDARY_DIRECTION);
    themes.push_back(static_cast<char>(DEFAULT_THEME));
    names.push_back(core::String("Empty level"));
    levelGroups.push_back(static_cast<char>(DEFAULT_GROUP));
    unlocked.push_back(false);
}

// Reads everything into locals that hold defaults, then pushes them together. A document without a
// level element therefore still yields a full entry.
void LevelInfo::AppendLevel(const TiXmlDocument& document, int index) {
    const TiXmlElement* level = document.FirstChildElement("level");

    // Times by position, whatever the children's names: gold, silver, bronze, record.
    LevelTimes levelTimes;
    // With only two children under times, gold and silver are read, while bronze and record keep
    // what LevelTimes starts with. A child without a value still uses up its position.
    int* byPosition[] = {&levelTimes.gold, &levelTimes.silver, &levelTimes.bronze, &levelTimes.record};
    const TiXmlElement* time = Child(level, "times");
    time = time ? time->FirstChildElement() : nullptr;
    for (int* field : byPosition) {
        if (!time)
            break;
        ReadInt(Value(time), *field);
        time = time->NextSiblingElement();
    }

    // One flag per child of bones, whatever its name; no bones element gives a
    // new level's one uncollected bone.
    LevelGoldenBones bones;
    if (const TiXmlElement* list = Child(level, "bones")) {
        for (const TiXmlElement* bone = list->FirstChildElement(); bone; bone = bone->NextSiblingElement()) {
            const char* flag = Value(bone);
            // Only the exact text "true" counts as collected. An empty bones element gives an
            // empty list, which is why the unlock rules check the size before looking at the first
            // flag.
            bones.collected.push_back(flag && std::strcmp(flag, "true") == 0);
        }
    } else {
        bones.collected.push_back(false);
    }

    RGBColor primaryColor = DEFAULT_PRIMARY_COLOR, secondaryColor = DEFAULT_SECONDARY_COLOR;
    slm::vec3 primaryDirection = DEFAULT_PRIMARY_DIRECTION, secondaryDirection = DEFAULT_SECONDARY_DIRECTION;
    ReadLight(Child(level, "primarylight"), primaryColor, primaryDirection);
    ReadLight(Child(level, "secondarylight"), secondaryColor, secondaryDirection);

    // The theme picks songs and folders: 1 to 5. The group is a signed byte.
    int theme = DEFAULT_THEME;
    ReadInt(Value(Child(level, "theme")), theme);
    theme = Clamp(theme, 1, THEME_COUNT);
    int group = DEFAULT_GROUP;
    ReadInt(Value(Child(level, "levelGroup")), group);
    // Clamping comes before the narrowing to char below: 200 becomes 127, where a cast to a signed
    // char would turn it into -56.
    group = Clamp(group, -128, 127);

    const char* name = Value(Child(level, "name"));
    const char* open = Value(Child(level, "unlocked"));

    times.push_back(levelTimes);
    goldenBones.push_back(bones);
    primaryLightColors.push_back(primaryColor);
    primaryLightDirections.push_back(primaryDirection);
    secondaryLightColors.push_back(secondaryColor);
    secondaryLightDirections.push_back(secondaryDirection);
    themes.push_back(static_cast<char>(theme));
    // A missing name does not become "Empty level"; that text is used only by AppendDefaults.
    names.push_back(name ? BoundedText(name, std::strlen(name)) : core::String());
    levelGroups.push_back(static_cast<char>(group));
    unlocked.push_back(open && std::strcmp(open, "true") == 0);

    // Hints: the first tutorial element and every element after it.
    const TiXmlElement* hint = Child(level, "tutorial");
    hasTutorial[index] = hint != nullptr;
    for (; hint; hint = hint->NextSiblingElement())
        tutorials[index].push_back(ReadHint(hint));
}

// Writes what AppendLevel reads, and the document owns every element linked into it. The caller
// must have checked the index with Has, since the lists are accessed directly.
void LevelInfo::BuildDocument(int index, TiXmlDocument& document) const {
    document.LinkEndChild(new TiXmlDeclaration("1.0", "ISO-8859-1", ""));
    TiXmlElement* level = new TiXmlElement("level");
    document.LinkEndChild(level);
    level->LinkEndChild(ValueElement("name", names[index].c_str()));
    // The cast to int makes the text a number instead of a character; the theme below needs it as
    // well.
    level->LinkEndChild(
        ValueElement("levelGroup", core::String(static_cast<int>(levelGroups[index])).c_str()));

    const LevelTimes& levelTimes = times[index];
    // The order gold, silver, bronze, record must stay, because AppendLevel assigns these children
    // by position and ignores their names.
    TiXmlElement* timesElement = new TiXmlElement("times");
    timesElement->LinkEndChild(ValueElement("gold", core::String(levelTimes.gold).c_str()));
    timesElement->LinkEndChild(ValueElement("silver", core::String(levelTimes.silver).c_str()));
    timesElement->LinkEndChild(ValueElement("bronze", core::String(levelTimes.bronze).c_str()));
    timesElement->LinkEndChild(ValueElement("record", core::String(levelTimes.record).c_str()));
    level->LinkEndChild(timesElement);

    TiXmlElement* bones = new TiXmlElement("bones");
    const core::Vector<bool>& collected = goldenBones[index].collected;
    for (int i = 0; i < collected.size; ++i)
        bones->LinkEndChild(ValueElement("bone", collected[i] ? "true" : "false"));
    level->LinkEndChild(bones);

    level->LinkEndChild(
        LightElement("primarylight", primaryLightColors[index], primaryLightDirections[index]));
    level->LinkEndChild(
        LightElement("secondarylight", secondaryLightColors[index], secondaryLightDirections[index]));
    level->LinkEndChild(ValueElement("theme", core::String(static_cast<int>(themes[index])).c_str()));
    level->LinkEndChild(ValueElement("unlocked", unlocked[index] ? "true" : "false"));

    if (index >= MAX_LEVELS)
        return;
    // Hints have to be the last children: on reading, every element after the first tutorial is
    // taken for a hint, so anything linked behind them would come back as one.
    const core::Vector<core::Ref<Tutorial>>& hints = tutorials[index];
    for (int i = 0; i < hints.size; ++i) {
        std::string text;
        const core::Vector<core::Ref<Text>>& lines = hints[i]->lines;
        for (int j = 0; j < lines.size; ++j) {
            // The slash goes only between lines, undoing the split in ReadHint: "Jump" and "now"
            // become "Jump/now".
            if (j > 0)
                text += '/';
            text += lines[j]->text.c_str();
        }
        TiXmlElement* tutorial = new TiXmlElement("tutorial");
        tutorial->SetAttribute("text", text.c_str());
        tutorial->SetAttribute("position", core::String(hints[i]->position).c_str());
        tutorial->SetAttribute("end", core::String(hints[i]->end).c_str());
        level->LinkEndChild(tutorial);
    }
}

void LevelInfo::Save(int index, bool reset) {
    if (!Has(index))
        return;
    if (!saveDisabled) {
        // The reset changes the lists first, so the document built below already holds the cleared
        // progress.
        if (reset) {
            times[index].record = 0;
            core::Vector<bool>& collected = goldenBones[index].collected;
            for (int i = 0; i < collected.size; ++i)
                collected[i] = false;
            unlocked[index] = index == 0 || index == 1 || index == LAST_FINAL_LEVEL;
        }
        TiXmlDocument document;
        BuildDocument(index, document);
        core::String name = LevelFile(index + 1, ".xml");
        // A failed save keeps the old file (the save replaces it in one step), and
        // play goes on. The file system's exception has logged itself.
        bool saved = false;
        try {
            saved = core::saveXmlDocument(document, name.c_str());
        } catch (const core::IOException&) {
        }
        if (!saved)
            core::Debug::log(1, "Level progress not saved to %s\n", name.c_str());
    }
    // The rules are left out after a reset because they could undo it: index 2, reset while 0 and
    // 1 are still open with records, would be unlocked again at once.
    if (reset)
        return;
    // Runs even when saving is disabled or the write failed, so new levels still open in memory
    // for this run.
    ApplyUnlockRules();
}

bool LevelInfo::Open(int index) {
    if (!Has(index) || unlocked[index])
        return false;
    // The flag must be set before Save, which runs the rules and may come back here for the same
    // index. The second call then finds the level open and returns; in the other order the calls
    // would not end.
    unlocked[index] = true;
    Save(index, false);
    return true;
}

void LevelInfo::ApplyUnlockRules() {
    // Runs of three: the first two finished and open the third, and, up to index
    // 14, the first two of the next run.
    for (int g = 0; g <= 5; ++g) {
        // For g = 1 these are 3, 4 and 5: once 3 and 4 are open and have records, 5 opens, and 6
        // and 7 follow. The last run, 15 to 17, opens only its own third level.
        int first = 3 * g, second = 3 * g + 1, third = 3 * g + 2;
        if (!Has(third) || unlocked[third])
            continue;
        if (times[first].record == 0 || times[second].record == 0 || !unlocked[first] || !unlocked[second])
            continue;
        // Set before Save for the same reason as in Open. The notices are raised only in this
        // loop; levels unlocked through Open raise none.
        unlocked[third] = true;
        levelUnlockedNotice = true;
        Save(third, false);
        if (third <= 14) {
            groupUnlockedNotice = true;
            for (int next = third + 1; next <= third + 2; ++next)
                if (Has(next))
                    unlocked[next] = true;
            // A second loop, so that both flags are set before the first Save runs the rules
            // again. Save ignores an index that does not exist.
            for (int next = third + 1; next <= third + 2; ++next)
                Save(next, false);
        }
    }

    UnlockBonusLevels();

    // Needs only the three records and, unlike the runs above, does not look at the unlocked flags
    // of 15 to 17.
    if (Has(18) && times[15].record != 0 && times[16].record != 0 && times[17].record != 0)
        Open(18);

    // A second way to index 22, besides the 15 golden bones counted in UnlockBonusLevels: the
    // first bone of index 18 is enough.
    if (Has(22) && goldenBones[18].collected.size > 0 && goldenBones[18].collected[0])
        Open(22);
}

void LevelInfo::UnlockBonusLevels() {
    // Counts levels, not bones: a level with three collected flags adds 1, and one whose first
    // flag is false adds nothing.
    int count = 0;
    for (int i = 0; Has(i); ++i) {
        const core::Vector<bool>& collected = goldenBones[i].collected;
        if (collected.size > 0 && collected[0])
            ++count;
    }
    // The thresholds are cumulative. With a count of 16, indexes 20, 21 and 22 all open; the Save
    // inside the first Open already reaches the others through the rules, and the calls below then
    // return false. Open also ignores indexes without a level.
    if (count >= 5)
        Open(20);
    if (count >= 10)
        Open(21);
    if (count >= 15)
        Open(22);
    if (count >= 23)
        Open(23);
}
