#pragma once

// The desktop lyrics' public texts (no-lyrics message, seek text, loading
// message) in the current language `now_Language`; any code outside 0-3
// sets nothing.
void language_Set_lrcForm();
