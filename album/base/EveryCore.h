// How many conversions run at once when nobody says otherwise.
#pragma once

namespace album {

// One conversion per core this process may run on (a process pinned to one core runs one:
// more would only take turns on it, each with a picture reader of its own).
unsigned EveryCore();

}  // namespace album
