#pragma once

// The engine's news reaching the windows and the windows' answers to the
// engine's questions (engine/playerEvents.h), wired in one place.
namespace engineLinks {
// Connects once; a second call changes nothing.
void install();
} // namespace engineLinks
