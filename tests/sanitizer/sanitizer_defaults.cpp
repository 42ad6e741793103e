// Default run-time options of the sanitizer build, linked into every
// executable. The environment (ASAN_OPTIONS, UBSAN_OPTIONS, LSAN_OPTIONS)
// is read after these and wins.

#define DQ_SANITIZER_HOOK extern "C" __attribute__((visibility("default"), used))

DQ_SANITIZER_HOOK const char *__asan_default_options()
{
    // Leaks are checked at exit and fail the run like any other report; a
    // program ended through app::end() leaves by _Exit and skips that check.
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
