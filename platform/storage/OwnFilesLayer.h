#pragma once

namespace platform {

/// The name of a file layer of SQLite's (a VFS) over the system's own, through which a connection
/// opens, looks at and deletes only its database and that database's side files: its journal, its
/// WAL and the WAL's index, and files of its own without a name. A hot journal may name another
/// file, a super-journal, which SQLite would read and then delete; the game never writes one, and
/// so this layer refuses to touch any file that its databases do not own, whatever a side file
/// says. Registered on first use.
const char* ownFilesLayer();

}  // namespace platform
