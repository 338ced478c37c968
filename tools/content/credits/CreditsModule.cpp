/*
 * Turns the text of credits/credits.txt into a sheet of placed lines, paints them on one canvas
 * and writes that out as a PNG.
 */
#include "CreditsModule.h"

#include "ContentOutput.h"
#include "CreditsSheet.h"
#include "menu/MenuCanvas.h"

namespace {

CreditsModule instance;

} // namespace

CreditsModule::CreditsModule() : ContentModule("credits") {}

void CreditsModule::make(ContentOutput& out) {
    const CreditsSheet sheet = CreditsSheet::parse(out.readData("credits/credits.txt"));
    MenuCanvas c(CreditsSheet::WIDTH, CreditsSheet::HEIGHT);
    sheet.draw(c);
    out.writeMedia("Logos/credits.png", c.png(true));
}
