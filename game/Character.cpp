/*
 * Stores the given code and rectangle as they come, without range checks.
 */
#include "Character.h"

Character::Character(unsigned char charCode, int charX, int charY, int charWidth, int charHeight)
    : code(charCode), x(charX), y(charY), width(charWidth), height(charHeight) {}
