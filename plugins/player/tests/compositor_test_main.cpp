// The compositor tests' main(), shared with the scene tests.
#include "../scene/tests/scene_test_main.cpp"
