// A shared library that no program links: the loader tests open it at run time and can be sure
// it was not in the process before they did.
extern "C" __attribute__((visibility("default"))) int vgaintro_loadable_answer() { return 42; }
