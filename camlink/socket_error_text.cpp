/*
 * Turns a Windows Sockets error number into an English sentence for the user. A linear search runs
 * through a constant table closed by a row with code -1, and the first match gives its sentence
 * directly; a number without a row is printed into a buffer the caller supplies. Nothing is
 * allocated and no writable state is shared, so several threads may call at once as long as each
 * brings its own buffer.
 */
#include "camlink/socket_error_text.h"

#include <cstdio>

namespace lumo {

namespace {

// One row of the table. Rows are found by comparing Code and not by position, so gaps such as the
// one between 10071 and 10091 do no harm, and a new row may go anywhere before the closing one. If
// two rows had the same code, the first would win; different codes may share a sentence, as 10102
// and 10110 do.
struct SocketErrorEntry {
    // -1 is reserved for the closing row: a real entry with that code would end the search early
    // and hide every row behind it.
    int Code;
    // A string literal, which lives as long as the program; null only in the closing row, whose
    // text is never returned.
    const char* Text;
};

// Fixed English sentences: the user sees the same words whatever the system's language.
constexpr SocketErrorEntry SocketErrorTable[] = {
    {0, "No error"},
    {10004, "A blocking operation was interrupted by a call to WSACancelBlockingCall"},
    {10009, "The file handle supplied is not valid"},
    {10013, "An attempt was made to access a socket in a way forbidden by its access permissions"},
    {10014, "The system detected an invalid pointer address in attempting to use a pointer "
            "argument in a call"},
    {10022, "An invalid argument was supplied"},
    {10024, "Too many open sockets"},
    {10035, "A non-blocking socket operation could not be completed immediately"},
    {10036, "A blocking operation is currently executing"},
    {10037, "An operation was attempted on a non-blocking socket that already had an operation in "
            "progress"},
    {10038, "An operation was attempted on something that is not a socket"},
    {10039, "A required address was omitted from an operation on a socket"},
    {10040, "A message sent on a datagram socket was larger than the internal message buffer or "
            "some other network limit, or the buffer used to receive a datagram into was smaller "
            "than the datagram itself"},
    {10041, "A protocol was specified in the socket function call that does not support the "
            "semantics of the socket type requested"},
    {10042, "An unknown, invalid, or unsupported option or level was specified in a getsockopt or "
            "setsockopt call"},
    {10043, "The requested protocol has not been configured into the system, or no implementation "
            "for it exists"},
    {10044, "The support for the specified socket type does not exist in this address family"},
    {10045, "The attempted operation is not supported for the type of object referenced"},
    {10046, "The protocol family has not been configured into the system or no implementation for "
            "it exists"},
    {10047, "An address incompatible with the requested protocol was used"},
    {10048,
     "Only one usage of each socket address (protocol/network address/port) is normally permitted"},
    {10049, "The requested address is not valid in its context"},
    {10050, "A socket operation encountered a dead network"},
    {10051, "A socket operation was attempted to an unreachable network"},
    {10052, "The connection has been broken due to keep-alive activity detecting a failure while "
            "the operation was in progress"},
    {10053, "An established connection was aborted by the software in your host machine"},
    {10054, "An existing connection was forcibly closed by the remote host"},
    {10055, "An operation on a socket could not be performed because the system lacked sufficient "
            "buffer space or because a queue was full"},
    {10056, "A connect request was made on an already connected socket"},
    {10057, "A request to send or receive data was disallowed because the socket is not connected "
            "and (when sending on a datagram socket using a sendto call) no address was supplied"},
    {10058, "A request to send or receive data was disallowed because the socket had already been "
            "shut down in that direction with a previous shutdown call"},
    {10059, "Too many references to some kernel object"},
    {10060, "A connection attempt failed because the connected party did not properly respond "
            "after a period of time, or established connection failed because connected host has "
            "failed to respond"},
    {10061, "No connection could be made because the target machine actively refused it"},
    {10062, "Cannot translate name"},
    {10063, "Name component or name was too long"},
    {10064, "A socket operation failed because the destination host was down"},
    {10065, "A socket operation was attempted to an unreachable host"},
    {10066, "Cannot remove a directory that is not empty"},
    {10067, "A Windows Sockets implementation may have a limit on the number of applications that "
            "may use it simultaneously"},
    {10068, "Ran out of quota"},
    {10069, "Ran out of disk quota"},
    {10070, "File handle reference is no longer available"},
    {10071, "Item is not available locally"},
    {10091, "WSAStartup cannot function at this time because the underlying system it uses to "
            "provide network services is currently unavailable"},
    {10092, "The Windows Sockets version requested is not supported"},
    {10093, "Either the application has not called WSAStartup, or WSAStartup failed"},
    {10101, "Returned by WSARecv or WSARecvFrom to indicate the remote party has initiated a "
            "graceful shutdown sequence"},
    {10102, "No more results can be returned by WSALookupServiceNext"},
    {10103, "A call to WSALookupServiceEnd was made while this call was still processing. The call "
            "has been canceled"},
    {10104, "The procedure call table is invalid"},
    {10105, "The requested service provider is invalid"},
    {10106, "The requested service provider could not be loaded or initialized"},
    {10107, "A system call that should never fail has failed"},
    {10108, "No such service is known. The service cannot be found in the specified name space"},
    {10109, "The specified class was not found"},
    {10110, "No more results can be returned by WSALookupServiceNext"},
    {10111, "A call to WSALookupServiceEnd was made while this call was still processing. The call "
            "has been canceled"},
    {10112, "A database query failed because it was actively refused"},
    {11001, "No such host is known"},
    {11002, "This is usually a temporary error during hostname resolution and means that the local "
            "server did not receive a response from an authoritative server"},
    {11003, "A non-recoverable error occurred during a database lookup"},
    {11004, "The requested name is valid and was found in the database, but it does not have the "
            "correct associated data being resolved for"},
    {-1, nullptr},
};

} // namespace

// The result has one of two lifetimes. For 10061 it points at the table's own sentence, valid for
// good, and fallback is left unwritten; for 12345, which has no row, it is fallback itself and
// lasts only as long as that buffer. Callers should therefore use the returned pointer and not
// read fallback directly.
const char* SocketErrorText(int code, char* fallback, size_t size) {
    // The end test comes before the comparison, so a code of -1 never matches the closing row and
    // its null text; it falls through and gives "Unknown socket error: -1".
    for (const SocketErrorEntry* entry = SocketErrorTable; entry->Code != -1; ++entry) {
        if (entry->Code == code)
            return entry->Text;
    }
    // snprintf cuts the text to size and terminates it, provided size is at least 1. The longest
    // result, for -2147483648, is 22 characters of wording plus 11 for the number, so 34 bytes
    // with the terminator.
    std::snprintf(fallback, size, "Unknown socket error: %d", code);
    // A later unknown code formatted into the same buffer overwrites this text, so a caller that
    // keeps the pointer sees the words change.
    return fallback;
}

} // namespace lumo
