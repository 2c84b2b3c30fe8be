#pragma once
#include <cstddef>
#include <cstdio>
#include <exception>

namespace glimt {

// Runs `read`, a step of a C codec's reading callback that takes bytes from a ByteSource (which
// may throw), so that nothing thrown crosses the codec: a failure to read is written into
// `failure` and marked in `readFailed` (no fault of the file's), and false is returned, as it is
// when `read` itself refuses.
template <std::size_t N, class Read>
bool ReadForCodec(char (&failure)[N], bool& readFailed, Read&& read) noexcept
{
    try {
        return read();
    } catch (const std::exception& e) {
        std::snprintf(failure, N, "%s", e.what());
    } catch (...) {
        std::snprintf(failure, N, "the file cannot be read");
    }
    readFailed = true;
    return false;
}

} // namespace glimt
