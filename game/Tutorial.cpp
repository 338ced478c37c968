#include "Tutorial.h"

// The lines go with their vector, whose destructor never throws.
Tutorial::~Tutorial() {}
