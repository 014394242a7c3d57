#include <benchmark/benchmark.h>

#include "platform/win/windows.h"

namespace {

LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND BenchWindow() {
  static HWND window = [] {
    WNDCLASS window_class{};
    window_class.lpfnWndProc = Procedure;
    window_class.lpszClassName = "BenchWindow";
    RegisterClass(&window_class);
    return CreateWindow("BenchWindow", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }();
  return window;
}

// Every notification of the measurement takes one post and one peek.
void BM_PostThenPeek(benchmark::State& state) {
  const HWND window = BenchWindow();
  MSG msg;
  for (auto _ : state) {
    PostMessage(window, WM_USER, 1, 2);
    PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);
    benchmark::DoNotOptimize(msg);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostThenPeek);

// A burst of posts drained by one pump, with dispatch to the procedure.
void BM_PostBurstThenPump(benchmark::State& state) {
  const HWND window = BenchWindow();
  const int burst = static_cast<int>(state.range(0));
  MSG msg;
  for (auto _ : state) {
    for (int i = 0; i < burst; ++i) PostMessage(window, WM_USER, static_cast<WPARAM>(i), 0);
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  }
  state.SetItemsProcessed(state.iterations() * burst);
}
BENCHMARK(BM_PostBurstThenPump)->Arg(16)->Arg(1024);

// The idle case: an empty queue looked at again and again.
void BM_PeekEmptyQueue(benchmark::State& state) {
  BenchWindow();
  MSG msg;
  for (auto _ : state) benchmark::DoNotOptimize(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}
BENCHMARK(BM_PeekEmptyQueue);

}  // namespace
