// What the engine tests share, in one include: a private working folder, files as bytes,
// generated viewers, pictures and albums, recording stand-ins for the person and the progress
// window, a picture list session, and child processes.
#pragma once

#include "support/AlbumBytes.h"
#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/ListSession.h"
#include "support/RecordingProgress.h"
#include "support/ScriptedPrompter.h"
#include "support/TemporaryFolder.h"
#include "support/TestPictures.h"
#include "support/ViewerBytes.h"
