#pragma once

// Registers the shell's own pictures (the launch picture, the sign-in panel) with the named
// pictures. Call before the first lookup of one of them.
void initShellPictures();
