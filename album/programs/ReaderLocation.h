// Where the picture reader program (zelvik-decode) is.
#pragma once

#include <filesystem>
#include <string>

namespace album {

// $ZELVIK_DECODER, else beside this program, else in its installed folder relative to this
// program's folder (and, for tests, beside the build tree's programs). Never a bare name that
// a search in the working folder or PATH would complete: empty when none of these holds it.
std::filesystem::path PictureReaderProgram();

// What to say when PictureReaderProgram() found nothing.
std::string ReaderMissingText();

}  // namespace album
