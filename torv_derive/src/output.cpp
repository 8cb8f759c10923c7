/*
 * Builds the plain C outputs that cross the library boundary, from given text or from the
 * exception being handled; their buffers come from malloc because torv_derive_free releases them
 * with free.
 */
#include "output.hpp"

#include <cstdlib>
#include <cstring>
#include <exception>

#include <torv/panic.hpp>

namespace c_entry {

torv_derive_output output(bool failed, std::string_view text, std::string_view more) noexcept {
    const std::size_t length = text.size() + more.size();
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr) return {1, nullptr, 0};
    // An empty view may hold a null pointer, which memcpy must not be given.
    if (!text.empty()) std::memcpy(copy, text.data(), text.size());
    if (!more.empty()) std::memcpy(copy + text.size(), more.data(), more.size());
    copy[length] = '\0';
    return {failed ? 1 : 0, copy, length};
}

torv_derive_output current_failure() noexcept {
    try {
        // Rethrows the exception being handled; a call outside any handler would end the process.
        throw;
    } catch (const torv::Panic& panic) {
        return output(true, panic.message());
    } catch (const std::exception& exception) {
        return output(true, "internal error: ", exception.what());
    } catch (...) {
        return output(true, "internal error: unknown exception");
    }
}

}  // namespace c_entry
