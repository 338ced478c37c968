#pragma once

#include "Button.h"
#include "Camera.h"
#include "GameState.h"
#include "Input.h"
#include "Text.h"
#include "core/Ref.h"
#include "core/String.h"
#include "core/Vector.h"
#include "render/Sprite3D.h"
#include "screens/MessageTimer.h"

// The level selection: the levels of the current group as a column of icon buttons, the
// selected level's theme picture, its record and medal times, BACK (to the map) and PLAY.
// A locked level says what unlocks it; newly opened levels and groups are announced.
class Levelselect : public GameState {
public:
    // What the message shows.
    enum {
        MESSAGE_NONE = 0,
        MESSAGE_LEVEL_UNLOCKED = 1,
        MESSAGE_GROUP_UNLOCKED = 2,
        MESSAGE_COLLECT_5 = 3,
        MESSAGE_COLLECT_10 = 4,
        MESSAGE_COLLECT_15 = 5,
        MESSAGE_COMPLETE_MORE = 6,
        MESSAGE_COLLECT_23 = 7
    };
    // The levelGroup of the bonus levels, which golden bones unlock.
    enum { BONUS_LEVEL_GROUP = 6 };

    // Sprite colours of the level buttons, 0xRRGGBBAA.
    enum : unsigned int { SELECTED_COLOR = 0xFFFFFFFFu, UNSELECTED_COLOR = 0xAAAAAADDu };

    Levelselect();
    ~Levelselect() override;

    void Update(float milliseconds, float seconds) override;
    void Render() override;
    void Load() override;
    // Rebuilds the buttons for the current group; the selection stays within a group and
    // goes back to the first button in another.
    void Enter() override;

    // Appends a button for each level of the current group, in level order (a locked
    // level is a LOCK button), lays them out in a column at the left edge, then appends
    // BACK and PLAY. Each call counts its own buttons, so the level icons' crops stay on
    // the atlas.
    void GetLevels();

    // The message a press on the LOCK button at list position p of a level in the group
    // gives; the current one when the rule names none.
    static int LockMessage(int levelGroup, int position, int current);
    // Line 0 or 1 of a message; null for id 0 and ids outside the table.
    static const char* MessageLine(int id, int line);
    // m:ss:hh, minutes, seconds and hundredths of the milliseconds.
    static core::String FormatTime(int milliseconds);

    core::Ref<MessageTimer> message;
    int messageId;
    // The 0-based group whose buttons were built last.
    int shownGroup;
    core::Ref<Camera> camera;
    core::Ref<Input> input;
    core::Ref<render::Sprite3D> themePicture;
    core::Ref<render::Sprite3D> goldenBonePicture;
    core::Ref<render::Sprite3D> medalIcon;
    core::Ref<Text> infoText;
    // The level buttons, then BACK, then PLAY.
    core::Vector<core::Ref<Button>> buttons;
    int selected;

private:
    Levelselect(const Levelselect&) = delete;
    Levelselect& operator=(const Levelselect&) = delete;

    void UseScreenCamera();
    // The catalogue index of the selected button's level, or -1 when it names none.
    int SelectedLevel() const;
    // Centres the picture on the screen point.
    static void DrawPicture(render::Sprite3D* picture, float x, float y);
    // The record line and its medal, then the three medal times of the level.
    void DrawTimes(int level);
    void DrawMessage();
};
