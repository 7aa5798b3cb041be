// The web engine's memory file system has no pipes of the kernel's: the value the command line
// compares a pipe's file system with, so that the code reads the same.
#pragma once
#define PIPEFS_MAGIC 0x50495045
