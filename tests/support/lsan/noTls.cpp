// Linked into the suites that start the system's OpenGL and sound libraries.
// At exit LeakSanitizer's thread tracer can fault while it reads the
// thread-local storage of the threads those libraries leave behind (the
// software rasterizer's workers among them), which fails a passing test; so
// thread-local storage is left out of the scan here, and what those
// libraries keep only from there is named as theirs.
extern "C" const char* __lsan_default_options()
{
    return "use_tls=0";
}

extern "C" const char* testMain_ExtraLeakSuppressions()
{
    return "leak:libSDL2-2.0.so\nleak:libopenal.so\n";
}
