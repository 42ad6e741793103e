#pragma once

// The toolkit's own texts (the Yes/No/OK/Cancel of message boxes, the font,
// colour and folder pickers) follow the interface language: the toolkit's
// translation for language `code` (0 Chinese, 1 English, 2 French,
// 3 Japanese) replaces the one installed before. A code outside them, or a
// machine without the toolkit's translations, leaves the texts as they are.
// Returns whether the language's translation is in place.
bool qtTexts_Apply(int code);
