// A small library for the module tests: one routine and one value of its own.
#define SAMPLE_EXPORT __attribute__((visibility("default")))

extern "C" {
SAMPLE_EXPORT int SampleAnswer() { return 42; }
SAMPLE_EXPORT int gSampleValue = 7;
}

// Imported by ordinal: 7 is SampleAnswer; 9 names a routine of its own.
namespace {
int Nine() { return 9; }
struct Ordinal {
  unsigned short ordinal;
  void (*proc)();
};
}  // namespace
extern "C" SAMPLE_EXPORT const Ordinal WinLayerOrdinals[] = {
    {7, reinterpret_cast<void (*)()>(&SampleAnswer)},
    {9, reinterpret_cast<void (*)()>(&Nine)},
    {0, nullptr},
};
