#pragma once
// Stacks of a test process that dies of a fault. CI runs each binary on a clean clone
// once, so a crash seen there (a whole-binary run's segmentation fault, say) must be
// readable from the log alone.

namespace testsupport {

// From now on a fatal signal (segmentation fault, bus error, illegal instruction,
// arithmetic error, abort) first prints the stacks to standard error: every thread's,
// through gdb attached from a child process when gdb is installed, else the faulting
// thread's frames from glibc's backtrace. The process then dies of that signal as it
// would have. CORVANE_TEST_CRASH_REPORT=0 leaves the signals alone.
void reportCrashes();

}  // namespace testsupport
