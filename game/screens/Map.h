#pragma once

#include "Button.h"
#include "Camera.h"
#include "GameState.h"
#include "Input.h"
#include "Sprite.h"
#include "Text.h"
#include "core/Ref.h"
#include "core/Vector.h"
#include "render/Sprite3D.h"
#include "screens/MessageTimer.h"

// The map of the level groups: a picture button for each of the four groups, FINAL and
// BONUS, each group's medal score, the number of golden bones collected, and BACK. An
// open group leads to the level selection; a closed one shows a message.
class Map : public GameState {
public:
    // Button b stands for levelGroup b + 1: the four groups, FINAL (5), BONUS (6) and
    // BACK (7, which holds no level).
    enum { GROUP_BUTTONS = 6, BUTTON_COUNT = 7 };
    // Sprite colours, 0xRRGGBBAA.
    enum : unsigned int { OPEN_COLOR = 0xFFFFFFFFu, CLOSED_COLOR = 0x888888AAu };

    Map();
    ~Map() override;

    void Update(float milliseconds, float seconds) override;
    void Render() override;
    void Load() override;
    void Enter() override;

    // Scores each button's group (3 for a record below gold, 2 below silver, 1 below
    // bronze) and closes it when exactly four of its levels are locked.
    void RefreshGroups();
    // Levels whose first golden bone is collected.
    static int GoldenBoneLevels();

    core::Ref<MessageTimer> message;
    core::Ref<Camera> camera;
    core::Ref<Input> input;
    core::Ref<render::Sprite3D> mapPicture;
    core::Vector<core::Ref<Button>> buttons;
    core::Ref<Text> scoreText;
    core::Ref<Sprite> lockIcon;

private:
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;

    void UseScreenCamera();
};
