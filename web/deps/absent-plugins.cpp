// FreeImage's formats the web engine leaves out (OpenEXR, JPEG 2000, camera raw, JPEG XR need
// libraries not built for it). Each still takes its place in FreeImage's plugin list, so every
// other format keeps its FREE_IMAGE_FORMAT number; with no validate or load function none of
// them is ever recognised.
#include "FreeImage.h"
#include "Plugin.h"

namespace {
const char* ExrName() { return "EXR"; }
const char* J2kName() { return "J2K"; }
const char* Jp2Name() { return "JP2"; }
const char* RawName() { return "RAW"; }
const char* JxrName() { return "JXR"; }
}  // namespace

void DLL_CALLCONV InitEXR(Plugin* plugin, int) { plugin->format_proc = ExrName; }
void DLL_CALLCONV InitJ2K(Plugin* plugin, int) { plugin->format_proc = J2kName; }
void DLL_CALLCONV InitJP2(Plugin* plugin, int) { plugin->format_proc = Jp2Name; }
void DLL_CALLCONV InitRAW(Plugin* plugin, int) { plugin->format_proc = RawName; }
void DLL_CALLCONV InitJXR(Plugin* plugin, int) { plugin->format_proc = JxrName; }
