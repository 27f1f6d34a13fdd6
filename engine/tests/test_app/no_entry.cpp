// An app library that lacks the entry export.
extern "C" __attribute__((visibility("default"))) int engine_test_app_present() { return 1; }
