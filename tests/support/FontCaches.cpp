// The font libraries keep caches until the process ends (the text fields' shared Pango context
// holds them), so the leak check ignores allocations made inside those libraries. Linked into
// every test binary that lays out text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
