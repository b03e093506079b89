// Linked into every test program. GL and X11 drivers that SDL and Mesa load at run time are
// unloaded again when the window system shuts down; the memory those drivers keep for the life
// of the process then points into unmapped code, and the leak checker can no longer tell it
// from ours (its stack shows "<unknown module>", which no suppression can name). Keeping every
// module mapped until the process ends lets the suppressions file name them.
extern "C" int dlclose(void*) { return 0; }
