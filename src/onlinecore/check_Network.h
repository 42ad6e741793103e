#pragma once

// True when the system reports a network connection. The [network] assume
// setting of dqPlayer.ini can answer instead: "online" or "offline"
// (for machines whose connection the system cannot report); "auto" asks.
bool check_Online();
