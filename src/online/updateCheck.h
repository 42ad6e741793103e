#pragma once

// The update check. With showMessages False (start-up) a missing network
// connection and an up-to-date version stay silent; when the update
// description cannot be had the check returns without a message and the
// caller carries on. Its status texts go to the splash window's status line.
void check_Update(bool showMessages);
