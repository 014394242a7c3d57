// A small library for the module tests: one routine and one value of its own.
#define SAMPLE_EXPORT __attribute__((visibility("default")))

extern "C" {
SAMPLE_EXPORT int SampleAnswer() { return 42; }
SAMPLE_EXPORT int gSampleValue = 7;
}
