// What every fuzz target shares besides its input reader (fuzz_input.h).
//
// Each target defines LLVMFuzzerTestOneInput (the libFuzzer entry point) and
// may define BeamFuzzMakeSeeds, which writes the target's seed corpus; the
// plain program (replay_main.cpp) runs it for `<target> --make-seeds FOLDER`.
// A target that needs the layer's per-user state calls ScratchHome() first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Writes the seed inputs into `folder` with WriteSeed.
void BeamFuzzMakeSeeds(const std::filesystem::path& folder);

namespace fuzz_kit {

// A private folder made once per process (under $TMPDIR; a tmpfs such as
// /dev/shm makes file-heavy targets faster), set as WIN_LAYER_HOME and removed
// at exit, so a fuzz run neither reads nor leaves the user's own state.
const std::filesystem::path& ScratchHome();

// Writes one seed file, named after what it holds.
void WriteSeed(const std::filesystem::path& folder, std::string_view name, std::string_view bytes);

// Stops the run at once as a finding, with `what` on stderr: for a broken
// invariant that no sanitizer would see (lost data, a result that lies).
[[noreturn]] void Fail(std::string_view what);

}  // namespace fuzz_kit
