/*
 * Places a grass tuft and picks its look through std::rand.
 */
#include "Grass.h"

#include <cstdlib>

Grass::Grass(const slm::mat4& grassMatrix) : matrix(grassMatrix), variant(std::rand() % 4) {}

Grass::~Grass() {}
