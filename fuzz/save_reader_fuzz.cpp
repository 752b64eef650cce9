// Any bytes at all go to the reader. Beyond not crashing, hanging or leaking, a
// stream it accepts must survive a write and a second read unchanged, and a
// refusal must come with a one-line message.

#include <cstdlib>

#include "persistence/stream/save_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto first = save_stream::read_save({data, size});
    if (!first) {
        if (first.error.empty() || first.error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    const auto bytes = save_stream::write_save(*first.save);
    const auto second = save_stream::read_save(bytes);
    if (!second) std::abort();
    // Compared as bytes, so that NaN payloads and signed zeros count too.
    if (save_stream::write_save(*second.save) != bytes) std::abort();
    return 0;
}
