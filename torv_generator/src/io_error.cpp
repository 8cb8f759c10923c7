/*
 * Renders an operating-system error number as the text that Rust's Debug gives for the same
 * io::Error. os_error_debug joins the number, a kind name looked up by error_kind, and the
 * system's message for that number. The result depends on the number passed in and not on errno,
 * so a caller has to read errno before another call can change it.
 */
#include "io_error.hpp"

#include <cerrno>
#include <string_view>
#include <system_error>

#include <rust_syntax/debug_str.hpp>

namespace torv_generator {

namespace {

// Rust's io::ErrorKind of an error number, as its standard library sorts them on Linux.
std::string_view error_kind(int code) {
    // EWOULDBLOCK and ENOTSUP have no cases because on Linux they equal EAGAIN and EOPNOTSUPP; a
    // second label with the same value would not compile.
    switch (code) {
        case EPERM:
        case EACCES: return "PermissionDenied";
        case ENOENT: return "NotFound";
        case EINTR: return "Interrupted";
        case E2BIG: return "ArgumentListTooLong";
        case EAGAIN: return "WouldBlock";
        case ENOMEM: return "OutOfMemory";
        case EBUSY: return "ResourceBusy";
        case EEXIST: return "AlreadyExists";
        case EXDEV: return "CrossesDevices";
        case ENOTDIR: return "NotADirectory";
        case EISDIR: return "IsADirectory";
        case EINVAL: return "InvalidInput";
        case ETXTBSY: return "ExecutableFileBusy";
        case EFBIG: return "FileTooLarge";
        case ENOSPC: return "StorageFull";
        case ESPIPE: return "NotSeekable";
        case EROFS: return "ReadOnlyFilesystem";
        case EMLINK: return "TooManyLinks";
        case EPIPE: return "BrokenPipe";
        case EDEADLK: return "Deadlock";
        case ENAMETOOLONG: return "InvalidFilename";
        case ENOSYS:
        case EOPNOTSUPP: return "Unsupported";
        case ENOTEMPTY: return "DirectoryNotEmpty";
        case ELOOP: return "FilesystemLoop";
        case EADDRINUSE: return "AddrInUse";
        case EADDRNOTAVAIL: return "AddrNotAvailable";
        case ENETDOWN: return "NetworkDown";
        case ENETUNREACH: return "NetworkUnreachable";
        case ECONNABORTED: return "ConnectionAborted";
        case ECONNRESET: return "ConnectionReset";
        case ENOTCONN: return "NotConnected";
        case ETIMEDOUT: return "TimedOut";
        case ECONNREFUSED: return "ConnectionRefused";
        case EHOSTUNREACH: return "HostUnreachable";
        case EINPROGRESS: return "InProgress";
        case ESTALE: return "StaleNetworkFileHandle";
        case EDQUOT: return "QuotaExceeded";
        // Numbers without a kind of their own, such as EIO, end here, so an unknown code still
        // gives a complete text.
        default: return "Uncategorized";
    }
}

}  // namespace

std::string os_error_debug(int code) {
    // debug_str adds the quotes around the message. EACCES, which is 13 on Linux, gives `Os {
    // code: 13, kind: PermissionDenied, message: "Permission denied" }`.
    return "Os { code: " + std::to_string(code) + ", kind: " + std::string(error_kind(code)) +
           ", message: " + rust_syntax::debug_str(std::system_category().message(code)) + " }";
}

}  // namespace torv_generator
