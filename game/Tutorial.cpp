#include "Tutorial.h"

Tutorial::~Tutorial() {
    lines.clear();
}
