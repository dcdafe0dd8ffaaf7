// A library named like the logging module that lacks its entry point.
extern "C" __attribute__((visibility("default"))) int NotCreateWin() {
    return 0;
}
