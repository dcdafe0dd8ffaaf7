// A module for the module handle tests: loaded by name, it only has to be there.
extern "C" int ProbeModule_Answer() {
    return 42;
}
