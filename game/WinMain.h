#pragma once

namespace framework {
class Framework;
struct Settings;
} // namespace framework

// Splits the line in place at spaces into at most maxWords words: every space becomes
// a NUL byte, two spaces in a row give an empty word, a trailing space gives none.
// Returns the count of words recorded.
int SplitCommandLine(char* line, char** words, int maxWords);

// Completes the settings and builds the framework, the renderer and the application.
framework::Framework* movra3DMain(framework::Settings& settings);

// The process entry: splits the command line (changed in place), starts the game and
// runs its loop. 0 after a normal end; 1 when the memory manager fails; 2 when any other
// error escapes the start or the loop (it is logged with its message).
int WinMain(void* instance, void* previousInstance, char* commandLine, int showCommand);
