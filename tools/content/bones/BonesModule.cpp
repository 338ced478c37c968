/*
 * Hands the freshly drawn sprite sheet to the output under a fixed media path.
 */
#include "BonesModule.h"

#include "BoneSheet.h"
#include "ContentOutput.h"

namespace {

BonesModule instance;

} // namespace

BonesModule::BonesModule() : ContentModule("bones") {}

void BonesModule::make(ContentOutput& out) {
    out.writeMedia("Misc/bones.png", BoneSheet::draw());
}
