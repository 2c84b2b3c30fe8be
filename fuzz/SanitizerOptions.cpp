// Sanitizer defaults of the fuzz targets; ASAN_OPTIONS given at run time still win.
//
// Each allocation records where it was made, found by following frame pointers. Qt and the
// system's image libraries are built without them, so the walk reads stray stack words as
// return addresses once it passes through their frames: almost every allocation made there
// records a stack never seen before. The table of stacks then grows by kilobytes an input,
// its lookups slow the run down, and a run of a few minutes passes the memory limit. The
// first two frames (the allocating call and its caller) are reliable, so only those are kept.
// To see the whole allocation stack of a finding, run its input again with
//     ASAN_OPTIONS=malloc_context_size=30:fast_unwind_on_malloc=0
extern "C" const char* __asan_default_options()
{
    return "malloc_context_size=2";
}
