#pragma once

// Registers the shell's pictures (link icon, portraits, logo) once; the resources live in a
// static library, so nothing would pull them into the program otherwise.
void initWindowResources();
