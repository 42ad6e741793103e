#pragma once

// Windows virtual-key codes of Qt keys, for the key handlers that were
// designed around them (Enter 13, Esc 27, Del 46, A 65, F2 113 ...).
namespace virtualKey {

// The virtual-key code of a Qt key (Qt::Key); 0 for keys without one.
// Return and the keypad's Enter both give 13.
int of(int qtKey);

} // namespace virtualKey
