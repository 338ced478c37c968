#pragma once

#include "Text.h"
#include "core/Object.h"
#include "core/Ref.h"
#include "core/TypeName.h"
#include "core/Vector.h"

// One hint of a level: its lines of screen text, shown while the dog's track
// position lies strictly between position and end.
class Tutorial : public core::Object {
public:
    Tutorial() : position(0), end(0) {}
    // Releases the lines.
    ~Tutorial() override;

    core::Vector<core::Ref<Text>> lines;
    int position;
    int end;

private:
    Tutorial(const Tutorial&) = delete;
    Tutorial& operator=(const Tutorial&) = delete;
};

MOVRA_TYPE_NAME(Tutorial, "class Tutorial")
