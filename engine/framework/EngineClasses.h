#pragma once

namespace framework {

struct Settings;

// The engine start: random seed, clock, engine globals, input state, debug log, optional
// console, memory manager and display list. Null settings mean the engine defaults.
// Throws core::MemoryManagerException when the pool cannot be made; what was started by
// then stays, for deInitEngineClasses.
void initEngineClasses(const Settings* settings);

// The engine stop, in reverse; also undoes a start that failed part-way. Nothing may
// allocate, free or log afterwards.
void deInitEngineClasses();

} // namespace framework
