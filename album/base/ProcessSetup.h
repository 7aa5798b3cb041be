// What a program of ours sets up for its whole process before it does any work.
#pragma once

namespace album {

// A reader gone from the other end of a pipe (SIGPIPE) or a file-size limit (SIGXFSZ) ends a
// writing program by default, leaving its work half done. After this call they are write
// errors like any other, reported, with the temporary file removed.
void TakeWriteSignalsAsErrors();

// A standard stream the caller closed (2>&-) would be the number the next opened file gets,
// and messages would be written into the album: each closed one is opened on /dev/null.
void OpenClosedStandardStreams();

}  // namespace album
