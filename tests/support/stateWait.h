#pragma once
// How long a test waits for a state it brought about (a window shown or
// active, a signal, a count reached) before it fails. Qt Test's own default
// (5 s) is too short on a slow, loaded two-core machine, the sanitizer build
// slower still; a wait this long fails under its own name and line, well
// before the test's limit (180 s) ends the run (a failed QTRY_* waits twice
// as long again to tell a slow state from a missing one).
inline constexpr int stateWait = 20000;
