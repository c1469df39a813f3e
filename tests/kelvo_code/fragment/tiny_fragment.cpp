// A tiny plug-in library for the loader tests.
extern "C" {
__attribute__((visibility("default"))) int Answer_() { return 42; }
__attribute__((visibility("default"))) const char *TransList_() { return "Cut;Dissolve"; }
}
