#pragma once

// The built-in skin applied to every window.
void skin_Set_All();
