#pragma once

namespace platform::page {

/// Confines this process for good to what laying out a page needs, before it reads anything from
/// outside: it gains no privilege, creates, writes and removes no file, opens files only to read
/// them, starts no program, opens no socket, and traces and signals no other process. It may read,
/// and write to, the descriptors it has, and start threads. Any other system call ends the process.
///
/// Throws `std::runtime_error` if the kernel refuses; the process must then not go on.
void confine();

/// Whether this kernel lets `confine` also limit what may be read to the folders that laying out
/// needs. Where it does not, the process may still read any file its user may.
bool canConfineReading();

}  // namespace platform::page
