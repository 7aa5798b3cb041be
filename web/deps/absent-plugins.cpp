// FreeImage's formats the web engine leaves out (OpenEXR, JPEG 2000, camera raw, JPEG XR need
// libraries not built for it). Each still takes its place in FreeImage's plugin list, so every
// other format keeps its FREE_IMAGE_FORMAT number, and its name and file name extensions
// (FreeImage's lookups by name read them); with no validate or load function none of them is
// ever recognised by content or read.
#include "FreeImage.h"
#include "Plugin.h"

namespace {
const char* ExrName() { return "EXR"; }
const char* J2kName() { return "J2K"; }
const char* Jp2Name() { return "JP2"; }
const char* RawName() { return "RAW"; }
const char* JxrName() { return "JXR"; }
const char* ExrExtensions() { return "exr"; }
const char* J2kExtensions() { return "j2k,j2c"; }
const char* Jp2Extensions() { return "jp2"; }
const char* RawExtensions() {
  return "3fr,arw,cr2,cr3,crw,dcr,dng,erf,kdc,mrw,nef,nrw,orf,pef,raf,raw,rw2,sr2,srf,srw,x3f";
}
const char* JxrExtensions() { return "jxr,wdp,hdp"; }
const char* NoDescription() { return ""; }
}  // namespace

void DLL_CALLCONV InitEXR(Plugin* plugin, int) {
  plugin->format_proc = ExrName;
  plugin->extension_proc = ExrExtensions;
  plugin->description_proc = NoDescription;
}
void DLL_CALLCONV InitJ2K(Plugin* plugin, int) {
  plugin->format_proc = J2kName;
  plugin->extension_proc = J2kExtensions;
  plugin->description_proc = NoDescription;
}
void DLL_CALLCONV InitJP2(Plugin* plugin, int) {
  plugin->format_proc = Jp2Name;
  plugin->extension_proc = Jp2Extensions;
  plugin->description_proc = NoDescription;
}
void DLL_CALLCONV InitRAW(Plugin* plugin, int) {
  plugin->format_proc = RawName;
  plugin->extension_proc = RawExtensions;
  plugin->description_proc = NoDescription;
}
void DLL_CALLCONV InitJXR(Plugin* plugin, int) {
  plugin->format_proc = JxrName;
  plugin->extension_proc = JxrExtensions;
  plugin->description_proc = NoDescription;
}
