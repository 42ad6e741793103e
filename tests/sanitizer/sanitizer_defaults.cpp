// Default run-time options of the sanitizer build, linked into every
// executable. The environment (ASAN_OPTIONS, UBSAN_OPTIONS, LSAN_OPTIONS)
// is read after these and wins.

#include <dlfcn.h>

#define DQ_SANITIZER_HOOK extern "C" __attribute__((visibility("default"), used))

// The video output's EGL loads Mesa's software driver and unloads it again at
// eglTerminate; the few blocks the driver keeps for the process lifetime are
// then reported from an unmapped module, whose frames no suppression can
// name. Keeping the two libraries mapped lets lsan.supp name them.
__attribute__((constructor)) static void keepGlDriversMapped()
{
#if defined(__x86_64__)
    const char *driver = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";
#elif defined(__aarch64__)
    const char *driver = "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so";
#else
    const char *driver = nullptr;
#endif
    dlopen("libEGL_mesa.so.0", RTLD_LAZY | RTLD_NODELETE);
    if (driver)
        dlopen(driver, RTLD_LAZY | RTLD_NODELETE);
}

DQ_SANITIZER_HOOK const char *__asan_default_options()
{
    // Leaks are checked at exit and fail the run like any other report; a
    // program ended through app::end() runs the same check before its _Exit.
    return "halt_on_error=1:detect_leaks=1:check_initialization_order=1:"
           "detect_stack_use_after_return=1:strict_init_order=1";
}

DQ_SANITIZER_HOOK const char *__ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

DQ_SANITIZER_HOOK const char *__lsan_default_options()
{
    return "suppressions=\"" DQ_LSAN_SUPPRESSIONS "\":print_suppressions=0";
}
